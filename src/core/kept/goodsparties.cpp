#include "core/kept/goodsparties.h"

#include "core/kept/declarations.h"
#include "core/kept/docfigures.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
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

QStringList monthColumns()
{
    return {QStringLiteral("gp_set"), QStringLiteral("gp_month"), QStringLiteral("g_sn"), QStringLiteral("gp_party"),
            QStringLiteral("gp_null"), QStringLiteral("gp_rows")};
}

// The pair's month a counted ledger row (alias row) falls in, in the
// months' key order: the set, the month, the goods, the party ('' for
// none) and whether it has none. A group whose texts differ only in case
// is named by them in capitals (upper() folds ASCII letters alone, as the
// key compares them): the same name whichever of its rows came first or
// went, so that a write keeps what a fill makes without reading the
// group's other rows.
QStringList monthKey(const SetDef& s, const QString& row)
{
    return {QString::number(int(s.set)), QStringLiteral("substr(%1.gl_kdrq,1,7)").arg(row),
            QStringLiteral("upper(%1.g_sn)").arg(row), QStringLiteral("upper(coalesce(%1.%2,''))").arg(row, s.party),
            QStringLiteral("%1.%2 is null").arg(row, s.party)};
}

// The pairs' months of the ledger's rows (alias a) meeting a condition,
// each with the pair's month before ('' for its first). Grouped as the key
// compares; min() names a group whose texts are alike in capitals only by
// holding a NUL, up to which the key compares them.
QString monthRows(const QString& where)
{
    const QStringList names = monthColumns();
    QStringList bySet;
    for (const SetDef& s : sets()) {
        const QStringList k = monthKey(s, QStringLiteral("a"));
        bySet << QStringLiteral("select %1 as gp_set,%2 as gp_month,min(%3) as g_sn,min(%4) as gp_party,%5 as gp_null,"
                                "count(*) as gp_rows from jxc_goodslist a where %6 and %7 group by %3 collate nocase,"
                                "%4 collate nocase,5,2")
                     .arg(k[0], k[1], k[2], k[3], k[4], counted(s, QStringLiteral("a")), where);
    }
    return QStringLiteral("select %1,lag(gp_month,1,'') over (partition by gp_set,g_sn collate nocase,gp_party collate "
                          "nocase,gp_null order by gp_month) as gp_prev from (%2)")
        .arg(names.join(QLatin1Char(',')), bySet.join(QStringLiteral(" union all ")));
}

// The pairs as their months (alias a) add up, named as their months are,
// down the months' goods index.
QString pairRows(const QString& where)
{
    return QStringLiteral("select a.gp_set as gp_set,a.g_sn as g_sn,a.gp_party as gp_party,a.gp_null as gp_null,"
                          "sum(a.gp_rows) as gp_rows from jxc_goodspartymonth a where %1 group by a.g_sn,a.gp_set,"
                          "a.gp_party,a.gp_null")
        .arg(where);
}

// A stretch of a buffer's bytes.
struct Span {
    quint32 at = 0, size = 0;
};

// A text kept in a buffer, shared with the last one kept alike (most rows
// of a goods name its party as the last did); an empty one takes no place.
Span keep(QByteArray& buffer, QByteArrayView t, Span& last)
{
    if (t.isEmpty())
        return Span{};
    if (QByteArrayView(buffer.constData() + last.at, qsizetype(last.size)) == t)
        return last;
    last = Span{quint32(buffer.size()), quint32(t.size())};
    buffer.append(t);
    return last;
}

// A pair's month: its party as named ('' for none), its count of rows.
struct Month {
    int set = 0;   // in sets()
    bool none = false;   // no party
    Span party, month;
    qint64 rows = 0;
};

// One goods, as named, and its pairs' months: by set, party, whether it
// has none, month; their texts in the goods' buffer.
struct Goods {
    QByteArray text;
    Span code;
    std::vector<Month> months;
    QByteArrayView view(Span s) const { return {text.constData() + s.at, qsizetype(s.size)}; }
};

int compared(QByteArrayView a, QByteArrayView b)
{
    return std::string_view(a.data(), size_t(a.size())).compare(std::string_view(b.data(), size_t(b.size())));
}

// The ledger's rows of either set goods by goods down the pairs index,
// which holds every column read: each goods' pairs' months handed over
// whole. A goods' rows are counted sorted, its texts in one buffer: a map
// of months cost an allocation for each, and the kinds tested in the
// statement cost more than the reading. Goods and parties are held as
// monthKey names them. False, handing no more, at a code or month holding
// a NUL or of no text, which monthRows groups otherwise.
bool forEachGoods(db::Connection& c, const keptfigures::Progress& progress, const std::function<void(const Goods&)>& take)
{
    const qint64 goodsCount = c.queryNative(QStringLiteral("select count(*) from jxc_goods")).rows.value(0).value(0)
                                  .toLongLong();
    QStringList columns{QStringLiteral("a.g_sn"), QStringLiteral("a.gl_flag")}, either;
    for (const SetDef& s : sets()) {
        columns << QStringLiteral("a.") + s.party;
        either << kindOf(s, QStringLiteral("a"));
    }
    const int monthColumn = int(columns.size());
    columns << QStringLiteral("substr(a.gl_kdrq,1,7)");
    PreparedStmt rows(QStringLiteral("select %1 from jxc_goodslist a where a.g_sn is not null and a.gl_kdrq is not "
                                     "null and (%2) order by a.g_sn")
                          .arg(columns.join(QLatin1Char(',')), either.join(QStringLiteral(" or ")))
                          .toUtf8(),
                      c);
    // A ledger row's count in one pair's month.
    struct Share {
        int set;
        bool none;
        Span key, month;
    };
    std::vector<Share> shares;
    Goods goods;
    QByteArray goodsKey;
    bool started = false;
    qint64 done = 0;
    // a text as read, kept in the goods' buffer
    const auto text = [&](int column, Span& last) {
        return keep(goods.text, QByteArrayView(rows.rawText(column), rows.bytes(column)), last);
    };
    // a text as its group is named, its ASCII letters in capitals
    const auto named = [&](QByteArrayView t) {
        const Span key{quint32(goods.text.size()), quint32(t.size())};
        appendInCapitals(goods.text, t);
        return key;
    };
    // each set's kinds as compared
    std::vector<std::vector<QByteArray>> kinds;
    for (const SetDef& s : sets()) {
        kinds.emplace_back();
        for (const QString& k : s.kinds)
            kinds.back().push_back(k.toLatin1().toLower());
    }
    const auto hand = [&] {
        if (started) {
            std::sort(shares.begin(), shares.end(), [&](const Share& a, const Share& b) {
                if (a.set != b.set)
                    return a.set < b.set;
                if (const int k = compared(goods.view(a.key), goods.view(b.key)); k != 0)
                    return k < 0;
                if (a.none != b.none)
                    return b.none;
                return compared(goods.view(a.month), goods.view(b.month)) < 0;
            });
            goods.months.clear();
            for (size_t i = 0; i < shares.size();) {
                const Share& first = shares[i];
                size_t next = i + 1;
                while (next < shares.size() && shares[next].set == first.set && shares[next].none == first.none &&
                       compared(goods.view(shares[next].key), goods.view(first.key)) == 0 &&
                       compared(goods.view(shares[next].month), goods.view(first.month)) == 0)
                    ++next;
                goods.months.push_back(Month{first.set, first.none, first.key, first.month, qint64(next - i)});
                i = next;
            }
            take(goods);
        }
        shares.clear();
        goods.text.resize(0);
        if (progress && ++done % 2048 == 0)
            progress(int(std::min(done, goodsCount)), int(std::max<qint64>(goodsCount, 1)));
    };
    Span lastMonth;
    std::vector<Span> lastParty(size_t(sets().size())), lastKey(size_t(sets().size()));
    while (rows.step()) {
        if (!keptfigures::plainText(rows.value(0)) || !keptfigures::plainText(rows.value(monthColumn)))
            return false;
        const unsigned char* code = rows.rawText(0);
        if (!started || !sameFolded(code, rows.bytes(0), goodsKey)) {
            hand();
            started = true;
            foldInto(goodsKey, code, rows.bytes(0));
            goods.code = named(goodsKey);
            lastMonth = Span{};
            std::fill(lastParty.begin(), lastParty.end(), Span{});
            std::fill(lastKey.begin(), lastKey.end(), Span{});
        }
        const unsigned char* kind = rows.rawText(1);
        const int kindBytes = rows.bytes(1);
        const Span month = text(monthColumn, lastMonth);
        for (size_t s = 0; s < kinds.size(); ++s) {
            if (std::none_of(kinds[s].begin(), kinds[s].end(),
                             [&](const QByteArray& k) { return sameFolded(kind, kindBytes, k); }))
                continue;
            const int column = 2 + int(s);
            const bool none = rows.isNull(column);
            if (!none && !keptfigures::plainText(rows.value(column)))
                return false;
            // the party named again only where its text is not the last one's
            const quint32 lastAt = lastParty[s].at;
            const Span party = text(column, lastParty[s]);
            if (party.size == 0)
                lastKey[s] = Span{};
            else if (party.at != lastAt || lastKey[s].size == 0)
                lastKey[s] = named(QByteArrayView(rows.rawText(column), rows.bytes(column)));
            shares.push_back(Share{int(s), none, lastKey[s], month});
        }
    }
    hand();
    if (progress)
        progress(int(goodsCount), int(std::max<qint64>(goodsCount, 1)));
    return true;
}

// The pairs' months as monthRows gives them, about three times as fast at
// a million ledger rows: the statement sorts the rows by SQL expressions
// twice. Written many goods at a time in key order: the months lead the
// key, and rows written goods by goods went all over the table. The goods
// come in key order, so a stable sort by set and month alone puts them
// near enough in key order. A text the pass cannot group as the key does
// leaves the table to the statement.
void fillMonths(db::Connection& c, const keptfigures::Progress& progress)
{
    // a set's month, and its rows' place in the key
    struct Bucket {
        qint64 set;
        QByteArray month;
    };
    struct Row {
        quint32 bucket, before;   // before: the bucket of the month before, 0 for none, else + 1
        Span goods, party;
        bool none;
        qint64 rows;
    };
    // about 20 MB of rows, almost all of the benchmark's 300,000-row book at once
    constexpr size_t kRowsAtOnce = size_t(1) << 19;
    std::vector<Bucket> buckets;
    std::unordered_map<std::string, quint32> bucketOf;
    std::string bucketKey;
    std::vector<Row> rows;
    QByteArray text;
    Span lastGoods, lastParty;
    keptfigures::RowWriter write(c, QStringLiteral("jxc_goodspartymonth"), monthColumns() << QStringLiteral("gp_prev"),
                                 QStringLiteral("?1,?2,?3,?4,?5,?6,?7"));
    const auto view = [&text](Span s) { return QByteArrayView(text.constData() + s.at, qsizetype(s.size)); };
    const auto flush = [&] {
        std::vector<quint32> rank(buckets.size()), place(buckets.size() + 1, 0), order(rows.size());
        std::vector<quint32> byKey(buckets.size());
        for (quint32 b = 0; b < byKey.size(); ++b)
            byKey[b] = b;
        std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) {
            return std::tie(buckets[a].set, buckets[a].month) < std::tie(buckets[b].set, buckets[b].month);
        });
        for (quint32 r = 0; r < byKey.size(); ++r)
            rank[byKey[r]] = r;
        for (const Row& r : rows)
            ++place[rank[r.bucket] + 1];
        for (size_t b = 1; b < place.size(); ++b)
            place[b] += place[b - 1];
        for (quint32 i = 0; i < rows.size(); ++i)
            order[place[rank[rows[i].bucket]]++] = i;
        for (const quint32 i : order) {
            const Row& r = rows[i];
            write.bind(1, buckets[r.bucket].set);
            write.bind(2, buckets[r.bucket].month);
            write.bind(3, view(r.goods));
            write.bind(4, view(r.party));
            write.bind(5, qint64(r.none ? 1 : 0));
            write.bind(6, r.rows);
            write.bind(7, r.before == 0 ? QByteArrayView() : QByteArrayView(buckets[r.before - 1].month));
            write.next();
        }
        rows.clear();
        text.clear();
        lastGoods = lastParty = Span{};
    };
    const bool whole = forEachGoods(c, progress, [&](const Goods& g) {
        quint32 before = 0;
        for (size_t m = 0; m < g.months.size(); ++m) {
            const Month& month = g.months[m];
            // a pair's first month has none before it
            if (m > 0 && (month.set != g.months[m - 1].set || month.none != g.months[m - 1].none ||
                          compared(g.view(month.party), g.view(g.months[m - 1].party)) != 0))
                before = 0;
            bucketKey.assign(1, char(month.set));
            bucketKey.append(g.view(month.month).data(), size_t(month.month.size));
            const auto [at, added] = bucketOf.try_emplace(bucketKey, quint32(buckets.size()));
            if (added)
                buckets.push_back({qint64(sets()[month.set].set), g.view(month.month).toByteArray()});
            rows.push_back(Row{at->second, before, keep(text, g.view(g.code), lastGoods),
                               keep(text, g.view(month.party), lastParty), month.none, month.rows});
            before = at->second + 1;
        }
        if (rows.size() >= kRowsAtOnce)
            flush();
    });
    if (whole) {
        flush();
        write.finish();
        return;
    }
    c.execNative(QStringLiteral("delete from jxc_goodspartymonth"));
    keptfigures::fillBySelect(c, monthsDeclaration(), progress);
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

// A ledger row's (new or old) count in its pair's month, handed to the
// program: each set's share, 1 in (sign 1) or out (-1). The pairs take
// theirs from these, the month left out.
QString monthShares(const QString& row, int sign)
{
    QString sql;
    for (const SetDef& s : sets())
        sql += QStringLiteral("select keep_add('jxc_goodspartymonth',5,%1,%2) where %3;")
                   .arg(monthKey(s, row).join(QLatin1Char(',')))
                   .arg(sign)
                   .arg(counted(s, row));
    return sql;
}

// The ledger's triggers that hand a written row's shares over.
QStringList shareTriggers()
{
    QStringList kinds;
    for (const SetDef& s : sets())
        kinds << kindOf(s, QStringLiteral("%1"));
    const QString either = kinds.join(QStringLiteral(" or "));
    const QString o = QStringLiteral("old"), n = QStringLiteral("new");
    return {QStringLiteral("create trigger jxc_goodspartymonth_ins after insert on jxc_goodslist when %1 begin %2 end")
                .arg(QString(either).replace(QLatin1String("%1"), n), monthShares(n, 1)),
            QStringLiteral("create trigger jxc_goodspartymonth_del after delete on jxc_goodslist when %1 begin %2 end")
                .arg(QString(either).replace(QLatin1String("%1"), o), monthShares(o, -1)),
            QStringLiteral("create trigger jxc_goodspartymonth_upd after update of g_sn,gl_kdrq,gl_flag,ghs_sn,ghs_name "
                           "on jxc_goodslist when (%1 or %2) and (old.g_sn is not new.g_sn or old.gl_kdrq is not "
                           "new.gl_kdrq or old.gl_flag is not new.gl_flag or old.ghs_sn is not new.ghs_sn or "
                           "old.ghs_name is not new.ghs_name) begin %3 %4 end")
                .arg(QString(either).replace(QLatin1String("%1"), o),
                     QString(either).replace(QLatin1String("%1"), n), monthShares(o, -1), monthShares(n, 1))};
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
    return shareTriggers() +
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

// Kept by the counts the ledger's triggers hand to its months, the month
// left out: a pair's count is its months' counts added up, and triggers
// of its own cost a posting as much again. Filled by adding its months up.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsparties"),
        .create = {QStringLiteral(
            "create table jxc_goodsparties (gp_set int not null,g_sn text collate nocase not null,gp_party text "
            "collate nocase not null,gp_null int not null,gp_rows int not null,primary key (g_sn,gp_set,gp_party,"
            "gp_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .from = {QStringLiteral("jxc_goodspartymonth")},
        .select = pairRows,
        .columns = pairColumns(),
        .keyColumns = 4,
        .sums = {{.table = QStringLiteral("jxc_goodsparties"),
                  .columns = pairColumns(),
                  .keyColumns = 4,
                  .sharesOf = QStringLiteral("jxc_goodspartymonth")}},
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
        .select = monthRows,
        .columns = monthColumns() << QStringLiteral("gp_prev"),
        .keyColumns = 5,
        .sums = {{.table = QStringLiteral("jxc_goodspartymonth"),
                  .columns = monthColumns(),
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
