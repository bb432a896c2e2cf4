#include "core/kept/goodsmonths.h"

#include "core/dockinds.h"
#include "core/kept/declarations.h"
#include "platform/db/connection.h"

#include <QStringList>

namespace goodsmonths {

namespace {

const char* const kKinds[] = {"CJ", "CT", "XS", "XT"};

// The table's columns; its sums' counts of millionths (ExactSum) follow
// them, each named after its sum and "_m".
const QStringList kColumns{QStringLiteral("gm_kind"), QStringLiteral("g_sn"), QStringLiteral("gm_month"),
                           QStringLiteral("gm_rows"), QStringLiteral("gm_sl"), QStringLiteral("gm_zje")};
const QStringList kExact{QStringLiteral("gm_sl"), QStringLiteral("gm_zje")};

// The tables and columns of a kept kind, filled into its statements:
// %K kind, %H head, %D date, %S status, %L lines, %Q quantity, %A amount.
QString ofKind(const QString& kind, QString sql)
{
    const DocKindDef& k = dockinds::byKey(kind);
    const std::pair<const char*, QString> names[] = {{"%K", kind},         {"%H", k.headTable}, {"%D", k.headDate},
                                                     {"%S", k.headStatus}, {"%L", k.lineTable}, {"%Q", k.lineQty},
                                                     {"%A", k.lineAmount}};
    for (const auto& [name, value] : names)
        sql.replace(QLatin1String(name), value);
    return sql;
}

// The month of the approved document a line row names; NULL while the
// document is not approved.
QString approvedMonth(const QString& row)
{
    return QStringLiteral("(select substr(h.%D,1,7) from %H h where h.gl_djh=") + row +
           QStringLiteral(".gl_djh and h.%S=1 and h.%D is not null limit 1)");
}

// A line's share of its goods' month (sign 1 in, -1 out) while its
// document is approved, handed to the program. The goods go in capitals
// (upper() folds ASCII letters alone, as the key compares them): a group
// is named alike whichever of its lines came first or went, as a fill
// names it.
QString lineShare(const QString& row, int sign)
{
    const QString s = sign < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("select keep_add('jxc_goodsmonth',3,'%K',upper(%1.g_sn),m,%3,%4coalesce(%1.%Q,0),"
                          "%4coalesce(%1.%A,0)) from (select %2 as m) where m is not null and %1.g_sn is not null;")
        .arg(row, approvedMonth(row))
        .arg(sign)
        .arg(s);
}

// A document's lines, each a share of its own (its sums are counted
// exactly, a line's figure at a time, as the fill counts them), into
// (sign 1) or out of (-1) its month.
QString documentShare(const QString& row, int sign)
{
    const QString s = sign < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("select keep_add('jxc_goodsmonth',3,'%K',upper(l.g_sn),substr(%1.%D,1,7),%3,"
                          "%2coalesce(l.%Q,0),%2coalesce(l.%A,0)) from %L l where l.gl_djh=%1.gl_djh and l.g_sn is "
                          "not null and %1.%S=1 and %1.%D is not null;")
        .arg(row, s, QString::number(sign));
}

QList<std::pair<QString, QString>> triggers()
{
    QList<std::pair<QString, QString>> out;
    for (const char* kind : kKinds) {
        const QString name = QStringLiteral("jxc_goodsmonth_") + QString::fromLatin1(kind).toLower();
        const auto add = [&](const char* suffix, const QString& sql) {
            out.append({name + QLatin1String(suffix), ofKind(QString::fromLatin1(kind), sql.arg(name + QLatin1String(suffix)))});
        };
        const QString o = QStringLiteral("old"), n = QStringLiteral("new");
        // (the update triggers name id as the noting triggers do: see there)
        add("_line_ins", QStringLiteral("create trigger %1 after insert on %L begin ") + lineShare(n, 1) +
                             QStringLiteral(" end"));
        add("_line_del", QStringLiteral("create trigger %1 after delete on %L begin ") + lineShare(o, -1) +
                             QStringLiteral(" end"));
        add("_line_upd", QStringLiteral("create trigger %1 after update of id,gl_djh,g_sn,%Q,%A on %L when old.gl_djh is not "
                                        "new.gl_djh or old.g_sn is not new.g_sn or old.%Q is not new.%Q or old.%A is not "
                                        "new.%A begin ") +
                             lineShare(o, -1) + lineShare(n, 1) + QStringLiteral(" end"));
        add("_head_ins", QStringLiteral("create trigger %1 after insert on %H when new.%S=1 begin ") + documentShare(n, 1) +
                             QStringLiteral(" end"));
        add("_head_del", QStringLiteral("create trigger %1 after delete on %H when old.%S=1 begin ") + documentShare(o, -1) +
                             QStringLiteral(" end"));
        add("_head_upd", QStringLiteral("create trigger %1 after update of id,gl_djh,%S,%D on %H when (old.%S=1 or new.%S=1) "
                                        "and (old.gl_djh is not new.gl_djh or old.%S is not new.%S or substr(old.%D,1,7) "
                                        "is not substr(new.%D,1,7)) begin ") +
                             documentShare(o, -1) + documentShare(n, 1) + QStringLiteral(" end"));
    }
    return out;
}

// A kind's lines in one pass in their own order (not down their goods
// index, which SQLite took for the goods' test and which read each line
// from elsewhere in the table), each meeting its head through the heads'
// number index: a large book's lines read one by one down their number
// index took ten times as long. Grouped as the key compares the goods and
// named by them in capitals; min() names a group whose codes are alike in
// capitals only by holding a NUL, up to which the key compares them.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    for (qsizetype i = 0; i < qsizetype(std::size(kKinds)); ++i) {
        if (progress)
            progress(int(i), int(std::size(kKinds)));
        c.execNative(ofKind(QString::fromLatin1(kKinds[i]),
                            QStringLiteral("insert into jxc_goodsmonth (%1) select k,g,m,n,%2,%3,sl_m,zje_m from (select "
                                           "'%K' as k,min(upper(l.g_sn)) as g,substr(h.%D,1,7) as m,count(*) as n,"
                                           "total(l.%Q) as sl,total(l.%A) as zje,keep_exact(l.%Q) as sl_m,"
                                           "keep_exact(l.%A) as zje_m from %L l not indexed cross join %H h on "
                                           "h.gl_djh=l.gl_djh where h.%S=1 and h.%D is not null and l.g_sn is not null "
                                           "group by l.g_sn,substr(h.%D,1,7)) where true")
                                .arg((kColumns + QStringList{QStringLiteral("gm_sl_m"), QStringLiteral("gm_zje_m")}).join(QLatin1Char(',')),
                                     keptfigures::exactValue(QStringLiteral("sl"), QStringLiteral("sl_m")),
                                     keptfigures::exactValue(QStringLiteral("zje"), QStringLiteral("zje_m")))));
    }
    if (progress)
        progress(int(std::size(kKinds)), int(std::size(kKinds)));
}

}  // namespace

// Kept by triggers of its own on the documents' heads and lines, which
// hand their rows' shares to the program.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t = [] {
        keptfigures::KeptTable d{
            .name = QStringLiteral("jxc_goodsmonth"),
            .create = {QStringLiteral(
                "create table jxc_goodsmonth (gm_kind text not null,g_sn text collate nocase not null,gm_month text "
                "not null,gm_rows int not null,gm_sl real not null,gm_zje real not null,gm_sl_m int,gm_zje_m int,"
                "primary key (gm_kind,g_sn,gm_month)) without rowid")},
            // a posting's own goods' month past 1e9 is still added to
            .sums = {{.table = QStringLiteral("jxc_goodsmonth"), .columns = kColumns, .keyColumns = 3, .exact = kExact}},
            .fill = fill,
        };
        for (const char* kind : kKinds) {
            const DocKindDef& k = dockinds::byKey(QString::fromLatin1(kind));
            d.reads << k.headTable << k.lineTable;
        }
        for (const auto& trigger : triggers())
            d.triggers << trigger.second;
        return d;
    }();
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsmonth"));
}

QVariantMap periodValues(const QDate& from, const QDate& to, bool dayEnd)
{
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate toMonth(to.year(), to.month(), 1);
    // without the last day's hours its month is whole only at the end of
    // all time, where no document is dated
    const bool lastDayWhole = dayEnd || to == QDate(9999, 12, 31);
    const QDate last = lastDayWhole && to == toMonth.addMonths(1).addDays(-1) ? toMonth : toMonth.addMonths(-1);
    const QDate after = last.addMonths(1);
    // past the last date a book can hold: "yyyy-MM-dd" text of year 10000
    // would sort before it
    const QString end = after.year() > 9999 ? QStringLiteral("9999-99") : after.toString(Qt::ISODate);
    const QString e1 = first.toString(Qt::ISODate);
    return {{QStringLiteral("m1"), first.toString(QStringLiteral("yyyy-MM"))},
            {QStringLiteral("m2"), last.toString(QStringLiteral("yyyy-MM"))},
            {QStringLiteral("e1"), e1},
            {QStringLiteral("e2"), first > last ? e1 : end}};
}

namespace {

// The period's approved lines outside its whole months: dated from :d1
// before :e1 (first) or from :e2 up to :d2; a constant test skips an empty
// part before any row is read.
QString endOf(bool first, const QString& date)
{
    return first ? QStringLiteral(":d1<:e1 and %1>=:d1 and %1<:e1 and %1<=:d2").arg(date)
                 : QStringLiteral(":e2<=:d2 and %1>=:e2 and %1<=:d2").arg(date);
}

}  // namespace

QString goodsSum(const QString& kind, const QString& goodsAlias, const QString& figure)
{
    const QString line = QStringLiteral(" union all select l.%1 from %L l,%H h where l.g_sn=%2.g_sn and "
                                        "h.gl_djh=l.gl_djh and h.%S=1 and ")
                             .arg(figure == QLatin1String("sl") ? QStringLiteral("%Q") : QStringLiteral("%A"),
                                  goodsAlias);
    // the goods' lines down their goods index, not the heads of the period
    return ofKind(kind, QStringLiteral("(select sum(v) from (select m.gm_%1 as v from jxc_goodsmonth m where "
                                       "m.gm_kind='%K' and m.g_sn=%2.g_sn and m.gm_month>=:m1 and m.gm_month<=:m2")
                                .arg(figure, goodsAlias) +
                            line + endOf(true, QStringLiteral("+h.%D")) + line + endOf(false, QStringLiteral("+h.%D")) +
                            QStringLiteral("))"));
}

QString sums(const QString& kind)
{
    const QString lines = QStringLiteral(" union all select l.g_sn,sum(l.%Q),sum(l.%A) from %H h,%L l where "
                                         "l.gl_djh=h.gl_djh and h.%S=1 and %1 group by l.g_sn");
    // each part grouped on its own: the kept rows come in goods order down
    // their key, and only the goods' sums are merged
    return ofKind(kind, QStringLiteral("select g_sn,sum(sl) as sl,sum(zje) as zje from (select m.g_sn,sum(m.gm_sl) as sl,"
                                       "sum(m.gm_zje) as zje from jxc_goodsmonth m where m.gm_kind='%K' and "
                                       "m.gm_month>=:m1 and m.gm_month<=:m2 group by m.g_sn") +
                            lines.arg(endOf(true, QStringLiteral("h.%D"))) +
                            lines.arg(endOf(false, QStringLiteral("h.%D"))) + QStringLiteral(") group by g_sn"));
}

}  // namespace goodsmonths
