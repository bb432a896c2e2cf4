#include "core/kept/salesmonths.h"

#include "core/kept/declarations.h"
#include "core/kept/keptfigures.h"
#include "core/kept/stockmonths.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace salesmonths {

namespace {

// The two heads whose code a sale or return row takes its salesman from.
const char* const kHeads[] = {"jxc_lsxsd", "jxc_xsthd"};

const QString kColumns = QStringLiteral("sm_month,ck_sn,u_sn,sm_tclb,sm_tc,sm_rows,sm_sl,sm_zje,sm_lr");
// its sums, each counted in millionths (ExactSum) in a column of its name
// and "_m" after the table's others
const QStringList kExact{QStringLiteral("sm_sl"), QStringLiteral("sm_zje"), QStringLiteral("sm_lr")};
const QString kCounts = QStringLiteral("sm_sl_m,sm_zje_m,sm_lr_m");

// Hands the shares a select's rows give (values in kColumns' order, then
// the rest of the select: from, where, group by) to the program. The
// warehouse and salesman go in capitals (upper() folds ASCII letters
// alone, as the key compares them): a group is named alike whichever of
// its rows came first or went, as a fill names it.
QString share(const QString& values, const QString& rest)
{
    return QStringLiteral("select keep_add('jxc_salesmonth',5,%1) %2;").arg(values, rest);
}

// A kind of rule that pays: by quantity, by amount, by profit. Compared
// one by one: a list after IN is built into a table at every firing.
QString paysRule(const QString& goods)
{
    return QStringLiteral("(%1.g_tclb=1 or %1.g_tclb=2 or %1.g_tclb=3)").arg(goods);
}

QString saleRow(const QString& row)
{
    return QStringLiteral("(%1.gl_flag='xs' or %1.gl_flag='xt') and %1.ck_sn is not null and %1.gl_kdrq is not null")
        .arg(row);
}

// The share of one ledger row (new or old), added (sign 1) or taken
// back (-1): once for every head of its number and goods of its code, as
// the performance joins them.
QString rowShare(const QString& row, int sign)
{
    const QString s = QString::number(sign);
    QString sql;
    for (const char* head : kHeads)
        sql += share(QStringLiteral("substr(%1.gl_kdrq,1,7),upper(%1.ck_sn),upper(h.u_sn),z.g_tclb,coalesce(z.g_tc,0),%2,"
                                    "%2*coalesce(%1.gl_sl,0),%2*coalesce(%1.gl_zje,0),%2*coalesce(%1.gl_lr,0)")
                         .arg(row, s),
                     QStringLiteral("from %2 h,jxc_goods z where h.gl_djh=%1.gl_djh and h.u_sn is not null and "
                                    "z.g_sn=%1.g_sn and %3 and %4")
                         .arg(row, QLatin1String(head), paysRule(QStringLiteral("z")), saleRow(row)));
    return sql;
}

// A row whose keys stay and whose figures change: its old figures taken
// out and its new ones put in, the count unchanged (each figure a share of
// its own, as the sums are counted exactly a figure at a time).
QString rowChange()
{
    QString sql;
    for (const char* head : kHeads)
        for (const auto& [row, sign] : {std::pair{"old", "-"}, std::pair{"new", ""}})
            sql += share(QStringLiteral("substr(new.gl_kdrq,1,7),upper(new.ck_sn),upper(h.u_sn),z.g_tclb,coalesce(z.g_tc,0),0,"
                                        "%1coalesce(%2.gl_sl,0),%1coalesce(%2.gl_zje,0),%1coalesce(%2.gl_lr,0)")
                             .arg(QLatin1String(sign), QLatin1String(row)),
                         QStringLiteral("from %1 h,jxc_goods z where h.gl_djh=new.gl_djh and h.u_sn is not null and "
                                        "z.g_sn=new.g_sn and %2 and %3")
                             .arg(QLatin1String(head), paysRule(QStringLiteral("z")), saleRow(QStringLiteral("new"))));
    return sql;
}

// The share of every row of one goods (new or old) under its rule, a row
// at a time.
QString goodsShare(const QString& goods, int sign)
{
    const QString s = QString::number(sign);
    QString sql;
    for (const char* head : kHeads)
        sql += share(QStringLiteral("substr(x.gl_kdrq,1,7),upper(x.ck_sn),upper(h.u_sn),%1.g_tclb,coalesce(%1.g_tc,0),%2,"
                                    "%2*coalesce(x.gl_sl,0),%2*coalesce(x.gl_zje,0),%2*coalesce(x.gl_lr,0)")
                         .arg(goods, s),
                     QStringLiteral("from jxc_goodslist x,%1 h where %2 and x.g_sn=%3.g_sn and %4 and "
                                    "h.gl_djh=x.gl_djh and h.u_sn is not null")
                         .arg(QLatin1String(head), paysRule(goods), goods, saleRow(QStringLiteral("x"))));
    return sql;
}

// The share of every row of one document, by its head (new or old), a row
// at a time.
QString headShare(const QString& head, int sign)
{
    const QString s = QString::number(sign);
    return share(QStringLiteral("substr(x.gl_kdrq,1,7),upper(x.ck_sn),upper(%1.u_sn),z.g_tclb,coalesce(z.g_tc,0),%2,"
                                "%2*coalesce(x.gl_sl,0),%2*coalesce(x.gl_zje,0),%2*coalesce(x.gl_lr,0)")
                     .arg(head, s),
                 QStringLiteral("from jxc_goodslist x,jxc_goods z where %1.u_sn is not null and x.gl_djh=%1.gl_djh "
                                "and %2 and z.g_sn=x.g_sn and %3")
                     .arg(head, saleRow(QStringLiteral("x")), paysRule(QStringLiteral("z"))));
}

struct Trigger {
    QString name, sql;
};

QList<Trigger> triggers()
{
    const auto sale = [](const QString& row) {
        return QStringLiteral("(%1.gl_flag='xs' or %1.gl_flag='xt')").arg(row);
    };
    const QString moved = QStringLiteral(
        "old.gl_flag is not new.gl_flag or old.gl_djh is not new.gl_djh or old.g_sn is not new.g_sn or old.ck_sn is "
        "not new.ck_sn or old.gl_kdrq is not new.gl_kdrq");
    const QString figures = QStringLiteral(
        "old.gl_sl is not new.gl_sl or old.gl_zje is not new.gl_zje or old.gl_lr is not new.gl_lr");
    // (the update triggers name id as the noting triggers do: see there)
    QList<Trigger> t{
        {QStringLiteral("jxc_salesmonth_ins"),
         QStringLiteral("create trigger jxc_salesmonth_ins after insert on jxc_goodslist when %1 begin %2 end")
             .arg(sale(QStringLiteral("new")), rowShare(QStringLiteral("new"), 1))},
        {QStringLiteral("jxc_salesmonth_del"),
         QStringLiteral("create trigger jxc_salesmonth_del after delete on jxc_goodslist when %1 begin %2 end")
             .arg(sale(QStringLiteral("old")), rowShare(QStringLiteral("old"), -1))},
        {QStringLiteral("jxc_salesmonth_move"),
         QStringLiteral("create trigger jxc_salesmonth_move after update of gl_flag,gl_djh,g_sn,ck_sn,gl_kdrq on "
                        "jxc_goodslist when (%1 or %2) and (%3) begin %4 %5 end")
             .arg(sale(QStringLiteral("old")), sale(QStringLiteral("new")), moved, rowShare(QStringLiteral("old"), -1),
                  rowShare(QStringLiteral("new"), 1))},
        // a walk's new cost changes a sale's margin only
        {QStringLiteral("jxc_salesmonth_figures"),
         QStringLiteral("create trigger jxc_salesmonth_figures after update of gl_sl,gl_zje,gl_lr on jxc_goodslist "
                        "when %1 and not (%2) and (%3) begin %4 end")
             .arg(sale(QStringLiteral("new")), moved, figures, rowChange())},
        // a rule changed moves the goods' rows from the old rule to the new
        {QStringLiteral("jxc_salesmonth_goods_ins"),
         QStringLiteral("create trigger jxc_salesmonth_goods_ins after insert on jxc_goods when %1 begin %2 end")
             .arg(paysRule(QStringLiteral("new")), goodsShare(QStringLiteral("new"), 1))},
        {QStringLiteral("jxc_salesmonth_goods_del"),
         QStringLiteral("create trigger jxc_salesmonth_goods_del after delete on jxc_goods when %1 begin %2 end")
             .arg(paysRule(QStringLiteral("old")), goodsShare(QStringLiteral("old"), -1))},
        {QStringLiteral("jxc_salesmonth_goods_upd"),
         QStringLiteral("create trigger jxc_salesmonth_goods_upd after update of id,g_sn,g_tclb,g_tc on jxc_goods when "
                        "(%1 or %2) and (old.g_sn is not new.g_sn or old.g_tclb is not new.g_tclb or old.g_tc is not "
                        "new.g_tc) begin %3 %4 end")
             .arg(paysRule(QStringLiteral("old")), paysRule(QStringLiteral("new")), goodsShare(QStringLiteral("old"), -1),
                  goodsShare(QStringLiteral("new"), 1))},
    };
    for (const char* h : kHeads) {
        const QString head = QLatin1String(h), name = QStringLiteral("jxc_salesmonth_") + head.mid(4);
        t << Trigger{name + QStringLiteral("_ins"),
                     QStringLiteral("create trigger %1_ins after insert on %2 begin %3 end")
                         .arg(name, head, headShare(QStringLiteral("new"), 1))}
          << Trigger{name + QStringLiteral("_del"),
                     QStringLiteral("create trigger %1_del after delete on %2 begin %3 end")
                         .arg(name, head, headShare(QStringLiteral("old"), -1))}
          << Trigger{name + QStringLiteral("_upd"),
                     QStringLiteral("create trigger %1_upd after update of id,gl_djh,u_sn on %2 when old.gl_djh is not "
                                    "new.gl_djh or old.u_sn is not new.u_sn begin %3 %4 end")
                         .arg(name, head, headShare(QStringLiteral("old"), -1), headShare(QStringLiteral("new"), 1))};
    }
    return t;
}

// A commission rule that pays, as fill's join reads it: g_tclb and
// coalesce(g_tc,0).
struct Rule {
    qint64 kind = 0;
    double rate = 0;
};

// The shares of a month's sale rows added up in memory as they come one
// after another down the ledger's date index, instead of joined to their
// heads and goods, sorted and grouped a month at a time (the months' list
// alone read the whole ledger). As fill's statement gives them: a row's
// share counts once for every head of its number and goods of its code
// whose rule pays, a month's sales' heads' shares before its returns'
// heads' (their union's order), each group named by its codes in
// capitals and adding up its sums in the order total() does. A month with a
// code holding a NUL (compared only up to it) or no text, or goods of
// such codes, gives up: fill's statement fills it.
class MonthShares {
public:
    explicit MonthShares(db::Connection& c)
    {
        // the salesmen of each number's heads, per head table, each
        // number's in the order of the heads' number index (by id): looked
        // up a document at a time they took a third of the fill
        std::string number;
        for (int head = 0; head < 2; ++head) {
            PreparedStmt heads(QStringLiteral("select gl_djh,u_sn from %1 not indexed where gl_djh is not null and "
                                              "u_sn is not null")
                                   .arg(QLatin1String(kHeads[head]))
                                   .toUtf8(),
                               c);
            while (heads.step()) {
                if (!keptfigures::plainText(heads.value(0)) || !keptfigures::plainText(heads.value(1))) {
                    m_oddHeads = true;
                    continue;
                }
                foldInto(number, heads.value(0));
                m_headsOf[number][head].push_back(text(heads.value(1)));
            }
        }
        // the goods whose rule pays, each code's in the order of the goods
        // index (by id)
        PreparedStmt goods(QStringLiteral("select g_sn,g_tclb,coalesce(g_tc,0) from jxc_goods not indexed where %1")
                               .arg(paysRule(QStringLiteral("jxc_goods")))
                               .toUtf8(),
                           c);
        std::string code;
        while (goods.step()) {
            if (!keptfigures::plainText(goods.value(0)) || sqlite3_value_type(goods.value(1)) != SQLITE_INTEGER ||
                !isNumber(goods.value(2))) {
                m_oddGoods = true;
                continue;
            }
            foldInto(code, goods.value(0));
            m_rules[code].push_back({goods.int64(1), goods.num(2)});
        }
    }

    // the sale rows' columns read, in add's order
    static QString columnsRead()
    {
        return QStringLiteral("x.gl_djh,x.g_sn,x.ck_sn,substr(x.gl_kdrq,1,7),x.gl_sl,x.gl_zje,x.gl_lr");
    }

    // a sale row read; false: give up
    bool add(const PreparedStmt& r)
    {
        if (m_oddGoods || m_oddHeads || !keptfigures::plainText(r.value(2)) || !keptfigures::plainText(r.value(3)) || !headsOf(r.value(0)))
            return false;
        if ((*m_salesmen)[0].empty() && (*m_salesmen)[1].empty())
            return true;
        sqlite3_value* goods = r.value(1);
        if (sqlite3_value_type(goods) != SQLITE_TEXT)
            return sqlite3_value_type(goods) == SQLITE_NULL;
        if (!keptfigures::plainText(goods))
            return false;
        foldInto(m_code, goods);
        const auto rules = m_rules.find(m_code);
        if (rules == m_rules.end())
            return true;
        Share s;
        s.month = text(r.value(3));
        s.warehouse = text(r.value(2));
        for (int i = 0; i < 3; ++i) {
            s.isNull[i] = sqlite3_value_type(r.value(4 + i)) == SQLITE_NULL;
            s.sums[i] = s.isNull[i] ? 0 : sqlite3_value_double(r.value(4 + i));
        }
        for (int head = 0; head < 2; ++head)
            for (const std::string& salesman : (*m_salesmen)[head])
                for (const Rule& rule : rules->second) {
                    s.salesman = salesman;
                    s.rule = rule;
                    if (head == 0)
                        addShare(s);
                    else
                        m_returns.push_back(s);
                }
        return true;
    }

    // the month's rows handed to the writer in the table's key order (which
    // rounds their sums as fill's statement does); they are forgotten
    void write(keptfigures::RowWriter& w)
    {
        for (const Share& s : m_returns)
            addShare(s);
        for (const Group* g : keptfigures::inKeyOrder(m_groups)) {
            w.bind(1, QByteArrayView(g->first.month));
            w.bind(2, inCapitals(QByteArrayView(g->first.warehouse)));
            w.bind(3, inCapitals(QByteArrayView(g->first.salesman)));
            w.bind(4, g->first.rule.kind);
            w.bind(5, g->first.rule.rate);
            w.bind(6, g->rows);
            for (int i = 0; i < 3; ++i) {
                w.bind(7 + i, g->sums[i].plain);
                if (g->sums[i].lost)
                    w.bindNull(10 + i);
                else
                    w.bind(10 + i, g->sums[i].millionths);
            }
            w.next();
        }
        clear();
    }

    void clear()
    {
        m_groups.clear();
        m_index.clear();
        m_returns.clear();
    }

private:
    struct Share {
        std::string month, warehouse, salesman;
        Rule rule;
        bool isNull[3] = {};
        double sums[3] = {};
    };
    struct Group {
        std::string key;
        Share first;
        qint64 rows = 0;
        keptfigures::ExactSum sums[3];
    };

    static bool isNumber(sqlite3_value* v)
    {
        return sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT;
    }
    static std::string text(sqlite3_value* v)
    {
        return {reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))};
    }
    static void foldInto(std::string& out, sqlite3_value* v)
    {
        out = text(v);
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch + ('a' - 'A'));
    }

    // the salesmen of the heads of a number, per head table (a document's
    // rows come one after another)
    bool headsOf(sqlite3_value* number)
    {
        const int type = sqlite3_value_type(number);
        m_numberRead = m_numberRead && type != SQLITE_NULL;
        if (type == SQLITE_NULL) {
            m_salesmen = &m_none;
            return true;
        }
        if (!keptfigures::plainText(number))
            return false;
        const QByteArrayView bytes(sqlite3_value_text(number), sqlite3_value_bytes(number));
        if (m_numberRead && bytes == QByteArrayView(m_number))
            return true;
        m_numberRead = true;
        m_number = bytes.toByteArray();
        foldInto(m_code, number);
        const auto it = m_headsOf.find(m_code);
        m_salesmen = it == m_headsOf.end() ? &m_none : &it->second;
        return true;
    }

    void addShare(const Share& s)
    {
        m_key = s.month;
        m_key += '\0';
        m_key += s.warehouse;
        m_key += '\0';
        m_key += s.salesman;
        m_key += '\0';
        for (size_t i = s.month.size() + 1; i < m_key.size(); ++i)
            if (m_key[i] >= 'A' && m_key[i] <= 'Z')
                m_key[i] = char(m_key[i] + ('a' - 'A'));
        // the kind and rate in order as numbers, byte by byte (a rate of 0
        // whatever its sign)
        const double rate = s.rule.rate == 0 ? 0.0 : s.rule.rate;
        quint64 bits;
        std::memcpy(&bits, &rate, sizeof bits);
        bits = (bits >> 63) ? ~bits : bits ^ (quint64(1) << 63);
        for (const quint64 v : {quint64(s.rule.kind) ^ (quint64(1) << 63), bits})
            for (int b = 7; b >= 0; --b)
                m_key += char((v >> (8 * b)) & 0xff);
        const auto [at, fresh] = m_index.try_emplace(m_key, uint32_t(m_groups.size()));
        if (fresh) {
            Group& g = m_groups.emplace_back();
            g.key = m_key;
            g.first = s;
        }
        Group& g = m_groups[at->second];
        ++g.rows;
        for (int i = 0; i < 3; ++i)
            if (!s.isNull[i])
                g.sums[i].add(s.sums[i]);
    }

    using Salesmen = std::array<std::vector<std::string>, 2>;
    std::unordered_map<std::string, Salesmen> m_headsOf;
    const Salesmen m_none;
    const Salesmen* m_salesmen = &m_none;
    bool m_oddHeads = false;
    QByteArray m_number;   // the last row's
    std::unordered_map<std::string, std::vector<Rule>> m_rules;
    bool m_oddGoods = false;
    bool m_numberRead = false;
    std::string m_code, m_key;
    std::vector<Share> m_returns;
    std::vector<Group> m_groups;
    std::unordered_map<std::string, uint32_t> m_index;
};

// The sale rows in one pass down the ledger's date index, newest first,
// each month's shares added up as its rows come and written as it ends; a
// month given up is filled by its join, each sale row meeting its head
// before its goods, so that a book without heads of a kind looks up no
// goods for it.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    QStringList joins;
    for (const char* head : kHeads)
        joins << QStringLiteral("select substr(x.gl_kdrq,1,7) as m,x.ck_sn as ck,h.u_sn as u,z.g_tclb as tclb,"
                                "coalesce(z.g_tc,0) as tc,x.gl_sl as sl,x.gl_zje as zje,x.gl_lr as lr from "
                                "jxc_goodslist x cross join %1 h cross join jxc_goods z where %2 and %3 and h.gl_djh=x.gl_djh and h.u_sn is "
                                "not null and z.g_sn=x.g_sn and %4")
                     .arg(QLatin1String(head), stockmonths::monthSlice(QStringLiteral("x.gl_kdrq")),
                          saleRow(QStringLiteral("x")), paysRule(QStringLiteral("z")));
    // grouped as the key compares the codes and named by them in capitals;
    // min() names a group whose codes are alike in capitals only by
    // holding a NUL, up to which the key compares them, and groups the
    // table takes for one anyway add up
    // (a count of millionths past 64 bits is lost, as ExactSum loses it)
    QStringList figures, counts, sets;
    for (const QString& f : kExact) {
        const QString v = f.mid(3), m = f.mid(3) + QStringLiteral("_m");
        figures << keptfigures::exactValue(v, m);
        counts << m;
        const QString sum = QStringLiteral("case when abs(%1_m+excluded.%1_m)<9e18 then %1_m+excluded.%1_m end").arg(f);
        sets << QStringLiteral("%1_m=%2,%1=%3").arg(f, sum, keptfigures::exactValue(QStringLiteral("%1+excluded.%1").arg(f), sum));
    }
    const QString byMonth = QStringLiteral("insert into jxc_salesmonth (%1,%2) select m,wh,salesman,tclb,tc,n,%3,%4 from (select m,"
                                         "min(upper(ck)) as wh,min(upper(u)) as salesman,tclb,tc,count(*) as n,total(sl) as sl,"
                                         "total(zje) as zje,total(lr) as lr,keep_exact(sl) as sl_m,keep_exact(zje) as "
                                         "zje_m,keep_exact(lr) as lr_m from (%5) where 1 group by m,ck,u,tclb,tc) where "
                                         "true on conflict (sm_month,ck_sn,u_sn,sm_tclb,sm_tc) do update set "
                                         "sm_rows=sm_rows+excluded.sm_rows,%6")
                              .arg(kColumns, kCounts, figures.join(QLatin1Char(',')), counts.join(QLatin1Char(',')),
                                   joins.join(QStringLiteral(" union all ")), sets.join(QLatin1Char(',')));
    keptfigures::RowWriter write(c, QStringLiteral("jxc_salesmonth"), (kColumns + QLatin1Char(',') + kCounts).split(QLatin1Char(',')),
                                 QStringLiteral("?1,?2,?3,?4,?5,?6,%1,%2,%3,?10,?11,?12")
                                     .arg(keptfigures::exactValue(7, 10), keptfigures::exactValue(8, 11),
                                          keptfigures::exactValue(9, 12)));
    MonthShares month(c);
    keptfigures::fillByMonth(c,
                             {.rows = QStringLiteral("select %1 from jxc_goodslist x where %2 order by x.gl_kdrq desc")
                                          .arg(MonthShares::columnsRead(), saleRow(QStringLiteral("x"))),
                              .monthColumn = 3,
                              .add = [&](const PreparedStmt& r) { return month.add(r); },
                              .write = [&] { month.write(write); },
                              .forget = [&] { month.clear(); },
                              .byMonth = byMonth},
                             progress);
    write.finish();
}

}  // namespace

// Kept by triggers of its own, which hand their shares to the program: a
// sale's share depends on its head's salesman and its goods' rule as well
// as on the ledger row.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t = [] {
        keptfigures::KeptTable d{
            .name = QStringLiteral("jxc_salesmonth"),
            .create = {QStringLiteral(
                "create table jxc_salesmonth (sm_month text not null,ck_sn text collate nocase not null,u_sn text "
                "collate nocase not null,sm_tclb int not null,sm_tc real not null,sm_rows int not null,sm_sl real,"
                "sm_zje real,sm_lr real,sm_sl_m int,sm_zje_m int,sm_lr_m int,primary key (sm_month,ck_sn,u_sn,"
                "sm_tclb,sm_tc)) without rowid")},
            .reads = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods"), QStringLiteral("jxc_lsxsd"),
                      QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_lsxssp")},
            // a posting's own salesman's month past 1e9 is still added to
            .sums = {{.table = QStringLiteral("jxc_salesmonth"), .columns = kColumns.split(QLatin1Char(',')),
                      .keyColumns = 5, .exact = kExact}},
            .fill = fill,
            // an approved sale's gift lines, which the performance takes off
            // again (few of a book's lines; the index holds only them)
            .indexes = {QStringLiteral("create index if not exists ix_lsxssp_gift on jxc_lsxssp (gl_djh) where "
                                       "t_zp='(赠品)'")},
        };
        for (const Trigger& trigger : triggers())
            d.triggers << trigger.sql;
        return d;
    }();
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_salesmonth"));
}

QVariantMap periodValues(const QString& from, const QString& to)
{
    const QDate d1 = QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate d2 = QDate::fromString(to.left(10), QStringLiteral("yyyy-MM-dd"));
    // the first day of the first whole month, the day after the last one
    const QDate first = !d1.isValid() ? QDate() : d1.day() == 1 ? d1 : QDate(d1.year(), d1.month(), 1).addMonths(1);
    const QDate after = !d2.isValid() ? QDate() : QDate(d2.year(), d2.month(), 1).addMonths(d2.addDays(1).day() == 1);
    const QString day = QStringLiteral("yyyy-MM-dd"), month = QStringLiteral("yyyy-MM");
    if (!first.isValid() || !after.isValid() || first >= after)
        return {{QStringLiteral("sm1"), QString()}, {QStringLiteral("sm2"), QString()},
                {QStringLiteral("se1"), from}, {QStringLiteral("se2"), from}};
    // past the last date a book can hold: the text of year 10000 would
    // sort before every month and date of the book
    const bool pastAll = after.year() > 9999;
    return {{QStringLiteral("sm1"), first.toString(month)},
            {QStringLiteral("sm2"), pastAll ? QStringLiteral("9999-99") : after.toString(month)},
            {QStringLiteral("se1"), first.toString(day)},
            {QStringLiteral("se2"), pastAll ? QStringLiteral("9999-99") : after.toString(day)}};
}

}  // namespace salesmonths
