#include "core/kept/goodsparties.h"

#include "core/kept/declarations.h"
#include "core/kept/docfigures.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace goodsparties {

namespace {

struct SetDef {
    Set set;
    QStringList kinds;
    QString party;   // the ledger column that names a group
};

const QList<SetDef>& sets()
{
    static const QList<SetDef> s{
        {Set::SalesByCode, {QStringLiteral("xs"), QStringLiteral("xt")}, QStringLiteral("ghs_sn")},
        {Set::IssuesByName,
         {QStringLiteral("xs"), QStringLiteral("xt"), QStringLiteral("ly"), QStringLiteral("lt")},
         QStringLiteral("ghs_name")},
    };
    return s;
}

// Whether a ledger row (alias "new", "old" or "a") is one of the set's:
// its kind tested with "=" each, which a trigger does not build anew at
// every firing as it would a list.
QString kindOf(const SetDef& s, const QString& row)
{
    QStringList is;
    for (const QString& k : s.kinds)
        is << QStringLiteral("%1.gl_flag='%2'").arg(row, k);
    return QLatin1Char('(') + is.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString counted(const SetDef& s, const QString& row)
{
    return QStringLiteral("%1.g_sn is not null and %1.gl_kdrq is not null and ").arg(row) + kindOf(s, row);
}

QStringList pairColumns()
{
    return {QStringLiteral("gp_set"), QStringLiteral("g_sn"), QStringLiteral("gp_party"), QStringLiteral("gp_null"),
            QStringLiteral("gp_rows")};
}

// Its goods and party as a group's first row writes them ('' for no party).
struct Named {
    QByteArray goods, party;
    qint64 rows = 0;
};

// A pair of one goods and set as its rows count it: its rows by month.
struct PairCount : Named {
    bool none = false;   // no party
    std::map<QByteArray, Named> months;   // as the key compares them
};

// Each goods' pairs of a set, by the party as the key compares it.
using Pairs = std::map<QByteArray, PairCount>;

// The ledger's rows of either set goods by goods down the pairs index,
// which holds every column read: each goods' pairs of each set (and, by
// month, their months) handed over whole with the goods' code as
// compared. Grouping and windows over the rows of a thousand goods at a
// time sorted them twice.
void forEachGoods(db::Connection& c, const keptfigures::Progress& progress, bool byMonth,
                  const std::function<void(const QByteArray& goodsKey, const Pairs* ofSet)>& take)
{
    const qint64 goodsCount = c.queryNative(QStringLiteral("select count(*) from jxc_goods")).rows.value(0).value(0)
                                  .toLongLong();
    QStringList columns{QStringLiteral("a.g_sn"), QStringLiteral("substr(a.gl_kdrq,1,7)")}, either;
    for (const SetDef& s : sets()) {
        columns << QStringLiteral("a.") + s.party << kindOf(s, QStringLiteral("a"));
        either << kindOf(s, QStringLiteral("a"));
    }
    PreparedStmt rows(QStringLiteral("select %1 from jxc_goodslist a where a.g_sn is not null and a.gl_kdrq is not "
                                     "null and (%2) order by a.g_sn")
                          .arg(columns.join(QLatin1Char(',')), either.join(QStringLiteral(" or ")))
                          .toUtf8(),
                      c);
    QByteArray goodsKey, key;
    std::vector<QByteArray> lastText(size_t(2 + 2 * sets().size()));
    bool started = false;
    std::vector<Pairs> ofSet(size_t(sets().size()));
    qint64 done = 0;
    const auto hand = [&] {
        if (started)
            take(goodsKey, ofSet.data());
        for (Pairs& p : ofSet)
            p.clear();
        if (progress && ++done % 2048 == 0)
            progress(int(std::min(done, goodsCount)), int(std::max<qint64>(goodsCount, 1)));
    };
    while (rows.step()) {
        foldInto(key, rows.rawText(0), rows.bytes(0));
        if (!started || key != goodsKey) {
            hand();
            started = true;
            goodsKey = key;
        }
        // a text as read, shared with the last one read alike: most groups
        // of a goods name it and its party as the last did
        const auto text = [&rows](int column, QByteArray& last) -> const QByteArray& {
            const auto* p = reinterpret_cast<const char*>(rows.rawText(column));
            const int n = rows.bytes(column);
            if (last.isNull() || last.size() != n || (n > 0 && std::memcmp(last.constData(), p, size_t(n)) != 0))
                last = QByteArray(p, n);
            return last;
        };
        const QByteArray& month = text(1, lastText[1]);
        for (size_t s = 0; s < ofSet.size(); ++s) {
            const int party = 2 + 2 * int(s);
            if (rows.int64(party + 1) == 0)
                continue;
            const bool none = rows.isNull(party);
            foldInto(key, rows.rawText(party), rows.bytes(party));
            key += none ? "\0\1" : "\0\0";
            const auto [at, first] = ofSet[s].try_emplace(key);
            PairCount& pair = at->second;
            const auto name = [&](Named& group) {
                if (group.rows++ == 0) {
                    group.goods = text(0, lastText[0]);
                    group.party = text(party, lastText[size_t(party)]);
                }
            };
            if (first)
                pair.none = none;
            name(pair);
            if (byMonth)
                name(pair.months[month]);
        }
    }
    hand();
    if (progress)
        progress(int(goodsCount), int(std::max<qint64>(goodsCount, 1)));
}

// The pairs' counts: each goods' pairs of a set in key order.
void fillPairs(db::Connection& c, const keptfigures::Progress& progress)
{
    keptfigures::RowWriter write(c, QStringLiteral("jxc_goodsparties"), pairColumns(),
                                 QStringLiteral("?1,?2,?3,?4,?5"));
    forEachGoods(c, progress, false, [&](const QByteArray&, const Pairs* ofSet) {
        for (qsizetype s = 0; s < sets().size(); ++s)
            for (const auto& [key, pair] : ofSet[s]) {
                write.bind(1, qint64(sets()[s].set));
                write.bind(2, pair.goods);
                write.bind(3, pair.party);
                write.bind(4, qint64(pair.none ? 1 : 0));
                write.bind(5, pair.rows);
                write.next();
            }
    });
    write.finish();
}

// The pairs' months, each with the pair's month before ('' for its
// first). Written some goods at a time in key order: the months lead the
// key, and rows written goods by goods went all over the table.
void fillMonths(db::Connection& c, const keptfigures::Progress& progress)
{
    struct Row {
        qint64 set;
        QByteArray month, goodsKey, partyKey;
        QByteArray goods, party, before;
        bool none;
        qint64 rows;
    };
    std::vector<Row> rows;
    keptfigures::RowWriter write(c, QStringLiteral("jxc_goodspartymonth"),
                                 {QStringLiteral("gp_set"), QStringLiteral("gp_month"), QStringLiteral("g_sn"),
                                  QStringLiteral("gp_party"), QStringLiteral("gp_null"), QStringLiteral("gp_rows"),
                                  QStringLiteral("gp_prev")},
                                 QStringLiteral("?1,?2,?3,?4,?5,?6,?7"));
    const auto flush = [&] {
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.set, a.month, a.goodsKey, a.partyKey) < std::tie(b.set, b.month, b.goodsKey, b.partyKey);
        });
        for (const Row& r : rows) {
            write.bind(1, r.set);
            write.bind(2, r.month);
            write.bind(3, r.goods);
            write.bind(4, r.party);
            write.bind(5, qint64(r.none ? 1 : 0));
            write.bind(6, r.rows);
            write.bind(7, r.before);
            write.next();
        }
        rows.clear();
    };
    forEachGoods(c, progress, true, [&](const QByteArray& goodsKey, const Pairs* ofSet) {
        for (qsizetype s = 0; s < sets().size(); ++s)
            for (const auto& [key, pair] : ofSet[s]) {
                QByteArray before("");
                for (const auto& [month, group] : pair.months) {
                    rows.push_back({qint64(sets()[s].set), month, goodsKey, key, group.goods, group.party, before,
                                    pair.none, group.rows});
                    before = month;
                }
            }
        if (rows.size() >= 100000)
            flush();
    });
    flush();
    write.finish();
}

QString groupRows(const QString& where)
{
    return QStringLiteral("select a.gp_set as gp_set,a.g_sn as g_sn,count(*) as gp_groups from jxc_goodsparties a "
                          "where %1 group by 1,2")
        .arg(where);
}

QStringList groupColumns()
{
    return {QStringLiteral("gp_set"), QStringLiteral("g_sn"), QStringLiteral("gp_groups")};
}

// A ledger row's (new or old) count in its pairs, or in its pair's month,
// handed to the program: each set's share, 1 in (sign 1) or out (-1).
QString pairShares(const QString& row, int sign, bool byMonth)
{
    QString sql;
    for (const SetDef& s : sets())
        sql += (byMonth ? QStringLiteral("select keep_add('jxc_goodspartymonth',5,%1,substr(%2.gl_kdrq,1,7),%2.g_sn,"
                                         "coalesce(%2.%3,''),%2.%3 is null,%4) where %5;")
                        : QStringLiteral("select keep_add('jxc_goodsparties',4,%1,%2.g_sn,coalesce(%2.%3,''),%2.%3 "
                                         "is null,%4) where %5;"))
                   .arg(int(s.set))
                   .arg(row, s.party)
                   .arg(sign)
                   .arg(counted(s, row));
    return sql;
}

// The ledger's triggers that hand a written row's shares over: of the
// pairs (named jxc_goodsparties_...) or of their months.
QStringList pairTriggers(bool byMonth)
{
    QStringList kinds;
    for (const SetDef& s : sets())
        kinds << kindOf(s, QStringLiteral("%1"));
    const QString either = kinds.join(QStringLiteral(" or "));
    const QString o = QStringLiteral("old"), n = QStringLiteral("new");
    const QString name = byMonth ? QStringLiteral("jxc_goodspartymonth") : QStringLiteral("jxc_goodsparties");
    return {QStringLiteral("create trigger %1_ins after insert on jxc_goodslist when %2 begin %3 end")
                .arg(name, QString(either).replace(QLatin1String("%1"), n), pairShares(n, 1, byMonth)),
            QStringLiteral("create trigger %1_del after delete on jxc_goodslist when %2 begin %3 end")
                .arg(name, QString(either).replace(QLatin1String("%1"), o), pairShares(o, -1, byMonth)),
            QStringLiteral("create trigger %1_upd after update of g_sn,gl_kdrq,gl_flag,ghs_sn,ghs_name on "
                           "jxc_goodslist when (%2 or %3) and (old.g_sn is not new.g_sn or old.gl_kdrq is not "
                           "new.gl_kdrq or old.gl_flag is not new.gl_flag or old.ghs_sn is not new.ghs_sn or "
                           "old.ghs_name is not new.ghs_name) begin %4 %5 end")
                .arg(name, QString(either).replace(QLatin1String("%1"), o),
                     QString(either).replace(QLatin1String("%1"), n), pairShares(o, -1, byMonth),
                     pairShares(n, 1, byMonth))};
}

// A pair's month rows each name the pair's month before: a month row
// appearing is the month before of the pair's next, one going hands its
// own month before to the next. The pair's rows, alias y, of a row r.
QString samePair(const QString& r)
{
    return QStringLiteral("y.gp_set=%1.gp_set and y.g_sn=%1.g_sn and y.gp_party=%1.gp_party and "
                          "y.gp_null=%1.gp_null")
        .arg(r);
}

QStringList monthTriggers()
{
    const QString next = QStringLiteral("update jxc_goodspartymonth set gp_prev=%1 where gp_set=%3.gp_set and "
                                        "g_sn=%3.g_sn and gp_party=%3.gp_party and gp_null=%3.gp_null and gp_month="
                                        "(select min(y.gp_month) from jxc_goodspartymonth y where %2 and "
                                        "y.gp_month>%3.gp_month);");
    return pairTriggers(true) +
           QStringList{QStringLiteral("create trigger jxc_goodspartymonth_came after insert on jxc_goodspartymonth "
                                      "begin %1 end")
                           .arg(next.arg(QStringLiteral("new.gp_month"), samePair(QStringLiteral("new")),
                                         QStringLiteral("new"))),
                       QStringLiteral("create trigger jxc_goodspartymonth_went after delete on jxc_goodspartymonth "
                                      "begin %1 end")
                           .arg(next.arg(QStringLiteral("old.gp_prev"), samePair(QStringLiteral("old")),
                                         QStringLiteral("old")))};
}

}  // namespace

// Kept by triggers of its own on the ledger, which hand each row's count
// to the program.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsparties"),
        .create = {QStringLiteral(
            "create table jxc_goodsparties (gp_set int not null,g_sn text collate nocase not null,gp_party text "
            "collate nocase not null,gp_null int not null,gp_rows int not null,primary key (g_sn,gp_set,gp_party,"
            "gp_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .sums = {{.table = QStringLiteral("jxc_goodsparties"), .columns = pairColumns(), .keyColumns = 4}},
        .triggers = pairTriggers(false),
        .fill = fillPairs,
    };
    return t;
}

// The same pairs month by month, the month first: a period's whole months
// are one stretch of the key, and its pairs are counted once each by the
// rows whose month before lies before it. Kept like the pairs, by the
// counts the ledger's triggers hand over; a month row appearing takes the
// pair's month before it, and its own triggers keep the next one's
// (refilling a pair's months from the ledger cost a posting more than any
// other kept table).
const keptfigures::KeptTable& monthsDeclaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodspartymonth"),
        .create = {QStringLiteral(
            "create table jxc_goodspartymonth (gp_set int not null,gp_month text not null,g_sn text collate nocase not "
            "null,gp_party text collate nocase not null,gp_null int not null,gp_rows int not null,gp_prev text not "
            "null,primary key (gp_set,gp_month,g_sn,gp_party,gp_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .sums = {{.table = QStringLiteral("jxc_goodspartymonth"),
                  .columns = {QStringLiteral("gp_set"), QStringLiteral("gp_month"), QStringLiteral("g_sn"),
                              QStringLiteral("gp_party"), QStringLiteral("gp_null"), QStringLiteral("gp_rows")},
                  .keyColumns = 5,
                  .firstWritten = {QStringLiteral("gp_prev=coalesce((select max(y.gp_month) from jxc_goodspartymonth "
                                                  "y where y.gp_set=?1 and y.g_sn=?3 and y.gp_party=?4 and "
                                                  "y.gp_null=?5 and y.gp_month<?2),'')")}}},
        .triggers = monthTriggers(),
        .fill = fillMonths,
        .indexes = {QStringLiteral("create index if not exists ix_goodspartymonth_goods on jxc_goodspartymonth "
                                   "(g_sn,gp_set,gp_party,gp_null,gp_month)")},
    };
    return t;
}

const keptfigures::KeptTable& groupsDeclaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsgroups"),
        .create = {QStringLiteral("create table jxc_goodsgroups (gp_set int not null,g_sn text collate nocase not "
                                  "null,gp_groups int not null,primary key (g_sn,gp_set)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .from = {QStringLiteral("jxc_goodsparties")},
        .select = groupRows,
        .columns = groupColumns(),
        .keyColumns = 2,
        // a goods' groups change only where a pair appears or goes, which
        // the pairs' own writing tells: counting every written goods'
        // pairs again cost more than the pairs' writing
        .sums = {{.table = QStringLiteral("jxc_goodsgroups"),
                  .columns = groupColumns(),
                  .keyColumns = 2,
                  .countsRowsOf = QStringLiteral("jxc_goodsparties")}},
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsgroups"));
}

QString groups(Set set, const QString& goodsAlias)
{
    return QStringLiteral("coalesce((select gp.gp_groups from jxc_goodsgroups gp where gp.gp_set=%1 and "
                          "gp.g_sn=%2.g_sn),0)")
        .arg(int(set))
        .arg(goodsAlias);
}

bool monthsKept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodspartymonth")) && docfigures::kept();
}

QString periodGroups(Set set)
{
    const SetDef& s = *std::find_if(sets().begin(), sets().end(), [set](const SetDef& d) { return d.set == set; });
    const QString out = QStringLiteral("(select o.g_sn from jxc_docfigures_goods o where not exists (select 1 from "
                                       "jxc_goods d,jxc_goodsclass c where d.g_sn=o.g_sn and c.gc_sn=d.gc_sn))");
    // the period's ends as goodsmonths::periodValues gives them; a constant
    // test skips an empty end before any row is read
    const QString ledger = QStringLiteral("select a.g_sn collate nocase as g_sn,coalesce(a.%1,'') collate nocase as "
                                          "gp_party,a.%1 is null as gp_null from jxc_goodslist a where %2 and %3")
                               .arg(s.party, counted(s, QStringLiteral("a")));
    // the whole months' pairs, each once by its first month in them, and
    // the ends' pairs none of those months holds
    return QStringLiteral("((select count(*) from jxc_goodspartymonth m where m.gp_set=%1 and m.gp_month>=:m1 and "
                          "m.gp_month<=:m2 and m.gp_prev<:m1 and m.g_sn not in %2)+(select count(*) from (%3 union %4) "
                          "p where p.g_sn not in %2 and not exists (select 1 from jxc_goodspartymonth m where "
                          "m.gp_set=%1 and m.g_sn=p.g_sn and m.gp_party=p.gp_party and m.gp_null=p.gp_null and "
                          "m.gp_month>=:m1 and m.gp_month<=:m2)))")
        .arg(QString::number(int(set)), out,
             ledger.arg(QStringLiteral(":d1<:e1 and a.gl_kdrq>=:d1 and a.gl_kdrq<:e1 and a.gl_kdrq<=:d2")),
             ledger.arg(QStringLiteral(":e2<=:d2 and a.gl_kdrq>=:e2 and a.gl_kdrq<=:d2")));
}

QString periodHoldsAll()
{
    return QStringLiteral("(not exists (select 1 from jxc_goodslist p where p.gl_kdrq<:d1) and not exists (select 1 "
                          "from jxc_goodslist p where p.gl_kdrq>:d2))");
}

}  // namespace goodsparties
