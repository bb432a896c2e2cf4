/*
 * Fills combo boxes from database tables along two paths: fillPlain adds bare texts, addKeyedRows
 * adds texts with a record key. The public fill routines differ mainly in the filter, the query
 * used and where the caption item goes. Table reads pass through eachRow, which opens a query,
 * visits its rows and closes it. The queries belong to F_DataModule, so a fill replaces whatever
 * result the query held before. fillSettlementCombo reads no table and adds fixed choices.
 */
#include "coreui/combos.h"

#include "core/datamodule.h"

#include <functional>

namespace {

// Runs the statement on a work query, hands every row to the visitor and
// closes the query again.
void eachRow(db::Dataset& query, const QString& sql, const std::function<void(db::Dataset&)>& visit)
{
    openQuery(query, sql);
    // An empty result runs no visit, so the combo keeps just the blank or caption items added
    // around this call.
    for (query.first(); !query.eof(); query.next())
        visit(query);
    query.close();
}

// One query serves nearly all fills here. A visitor must not start another fill on it, because
// that would replace the rows still being walked.
db::Dataset& workQuery() { return F_DataModule->QueryTmp; }

// The blank item comes before the caption, so with both present the first record has index 2, and
// with neither it has index 0. A blankFlag other than "1" adds no blank item.
void fillPlain(QComboBox* combo, const QString& table, const QString& displayColumn,
               const QString& orderColumn, const QString& blankFlag, const QString& caption)
{
    combo->clear();
    if (blankFlag == QLatin1String("1"))
        combo->addItem(QString());
    if (!caption.isEmpty())
        combo->addItem(caption);
    eachRow(workQuery(), QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + orderColumn,
            [&](db::Dataset& q) { combo->addItem(q.fieldByName(displayColumn).asString().trimmed()); });
}

// Appends without clearing, which lets callers put the "all" item before or after the rows. Unlike
// fillPlain it does not trim the display text.
void addKeyedRows(QComboBox* combo, db::Dataset& query, const QString& sql, const QString& displayColumn,
                  const QString& keyColumn)
{
    eachRow(query, sql, [&](db::Dataset& q) {
        keyedcombo::addItem(combo, q.fieldByName(displayColumn).asString(), q.fieldByName(keyColumn).asString());
    });
}

// The filter must bring its own "where": table t, filter "where u_jy=0" and order id give "select
// * from t where u_jy=0 order by id". An empty filter leaves two spaces there, which SQL accepts.
QString selectWhere(const QString& table, const QString& filter, const QString& orderColumn)
{
    return QStringLiteral("select * from ") + table + QLatin1Char(' ') + filter + QStringLiteral(" order by ") +
           orderColumn;
}

}  // namespace

void fillCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
               const QString& orderColumn, const QString& blankFlag, const QString& caption)
{
    fillPlain(combo, table, displayColumn, orderColumn, blankFlag, caption);
}

void fillCxCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                 const QString& orderColumn, const QString& blankFlag, const QString& caption)
{
    fillPlain(combo, table, displayColumn, orderColumn, blankFlag, caption);
}

void fillAccountSetCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                         const QString& keyColumn, const QString& orderColumn)
{
    combo->clear();
    // Uses QueryTmpZT instead of the common work query. zt_default is the leading sort column;
    // orderColumn orders the sets that are equal in it.
    addKeyedRows(combo, F_DataModule->QueryTmpZT,
                 QStringLiteral("select * from ") + table + QStringLiteral(" where zt_forbid=0 order by zt_default,") +
                     orderColumn,
                 displayColumn, keyColumn);
}

void fillKeyedCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                    const QString& keyColumn, const QString& orderColumn, const QString& caption)
{
    combo->clear();
    if (!caption.isEmpty())
        keyedcombo::addItem(combo, caption, keyedcombo::allKey);
    addKeyedRows(combo, workQuery(),
                 QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + orderColumn,
                 displayColumn, keyColumn);
}

void fillKeyedComboWhere(QComboBox* combo, const QString& table, const QString& displayColumn,
                         const QString& keyColumn, const QString& orderColumn,
                         const QString& filter, const QString& caption)
{
    combo->clear();
    addKeyedRows(combo, workQuery(), selectWhere(table, filter, orderColumn), displayColumn, keyColumn);
    // Coming after the rows, the caption leaves index 0 to the first record when there is one.
    if (!caption.isEmpty() && !filter.isEmpty())
        keyedcombo::addItem(combo, caption, keyedcombo::allKey);
}

void fillKeyedComboWhereFirst(QComboBox* combo, const QString& table, const QString& displayColumn,
                              const QString& keyColumn, const QString& orderColumn,
                              const QString& filter, const QString& caption)
{
    combo->clear();
    if (!caption.isEmpty())
        keyedcombo::addItem(combo, caption, keyedcombo::allKey);
    addKeyedRows(combo, workQuery(), selectWhere(table, filter, orderColumn), displayColumn, keyColumn);
}

void fillKeyedStdCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                       const QString& keyColumn, const QString& orderColumn)
{
    // The empty caption suppresses the "all" item, so the combo offers records alone.
    fillKeyedCombo(combo, table, displayColumn, keyColumn, orderColumn, QString());
}

void fillWarehouseCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                        const QString& keyColumn, const QString& orderColumn,
                        const QString& filter, const QString& caption)
{
    const QString all = QStringLiteral("所有仓库");
    combo->clear();
    if (caption == all)
        keyedcombo::addItem(combo, all, keyedcombo::allKey);
    addKeyedRows(combo, workQuery(), selectWhere(table, filter, orderColumn), displayColumn, keyColumn);
}

QString getComboKey(const QComboBox* combo, int index) { return keyedcombo::key(combo, index); }
QString getCxComboKey(const QComboBox* combo, int index) { return keyedcombo::key(combo, index); }

// Item order is part of the stored data: since heads keep the index, swapping the two items would
// change the meaning of saved documents. Keys run one ahead of the index, so they must not be
// stored in its place. A kind other than "cg" or "xs" gets the first item alone.
void fillSettlementCombo(QComboBox* combo, const QString& kind)
{
    combo->clear();
    keyedcombo::addItem(combo, QStringLiteral("按实付款结算"), QStringLiteral("1"));
    if (kind == QLatin1String("cg"))
        keyedcombo::addItem(combo, QStringLiteral("余款记入应付帐"), QStringLiteral("2"));
    else if (kind == QLatin1String("xs"))
        keyedcombo::addItem(combo, QStringLiteral("余款记入应收帐"), QStringLiteral("2"));
}
