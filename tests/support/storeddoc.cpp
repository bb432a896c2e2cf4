/*
 * Writes a pending document directly through accountDb(), one insert for the head and one per
 * line. A Row gathers column names, placeholders and values in step, then builds its insert from
 * them. The kind row decides which columns take part, so one routine serves differing tables.
 */
#include "support/storeddoc.h"

#include "core/datamodule.h"

#include <QStringList>
#include <QVariant>

namespace {

// The columns of one insert and their bound values, a column the kind row
// leaves empty skipped.
struct Row {
    QStringList columns, names;
    db::Params values;
    void add(const QString& column, const QVariant& value)
    {
        if (column.isEmpty())
            return;
        // Numbered by the columns kept so far, so a skipped column leaves no gap: the first kept
        // gets v0, the next v1. The SQL text has the colon (":v0"), the key in values does not.
        const QString name = QStringLiteral("v%1").arg(names.size());
        columns << column;
        names << QLatin1Char(':') + name;
        values.named.insert(name, value);
    }
    void insertInto(const QString& table) const
    {
        // Table and column names cannot be bound as parameters, so they are spliced into the text.
        accountDb().execNative(QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
                               values);
    }
};

}  // namespace

void storeDocument(const DocKindDef& k, const QString& number, const StoredDoc& d)
{
    Row head;
    head.add(QStringLiteral("gl_djh"), number);
    head.add(k.headDate, d.date);
    head.add(k.headStatus, 0);
    head.add(k.headWarehouse, d.warehouse);
    head.add(QStringLiteral("u_sn"), QStringLiteral("100001"));
    head.add(QStringLiteral("a_name"), QStringLiteral("admin"));
    head.add(k.headNote, d.note);
    head.add(k.headSecondWarehouse, QStringLiteral("100002"));
    head.add(k.headParty, QStringLiteral("100001"));
    head.add(k.headDue, d.due);
    head.add(k.headPaid, d.paid);
    head.add(k.headDiscount, 0);
    head.add(k.headSettlement, 1);
    head.add(k.headKindColumn, k.headKindValue);
    head.insertInto(k.headTable);
    // Lines join their head through the same gl_djh; an empty list stores the head alone.
    for (const StoredLine& l : d.lines) {
        Row line;
        line.add(QStringLiteral("gl_djh"), number);
        line.add(QStringLiteral("g_sn"), l.goods);
        line.add(k.linePrice, l.price);
        line.add(k.lineQty, l.qty);
        line.add(k.lineAmount, l.amount);
        line.add(QStringLiteral("a_name"), QStringLiteral("admin"));
        line.add(k.lineKindColumn, k.lineKindValue);
        line.add(k.lineBookQty, l.bookQty);
        line.insertInto(k.lineTable);
    }
}
