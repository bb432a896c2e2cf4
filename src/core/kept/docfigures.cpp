#include "core/kept/docfigures.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/kept/keptfigures.h"
#include "core/kept/stockmonths.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace docfigures {

namespace {

// The kept sums, named as the ledger's columns they add up.
const char* const kSums[] = {"gl_sl", "gl_zje", "gl_zcb", "gl_lr"};

// The key a ledger row (alias "new", "old" or "a") is kept under, in the
// table's column order. A NULL code becomes '' and is told apart by
// df_null: 1 number, 2 party, 4 handler, 8 warehouse (the highest, so that
// "has a warehouse" is df_null<8).
QStringList keyOf(const QString& row)
{
    return {QStringLiteral("%1.gl_flag").arg(row),
            QStringLiteral("%1.gl_kdrq").arg(row),
            QStringLiteral("coalesce(%1.gl_djh,'')").arg(row),
            QStringLiteral("coalesce(%1.ck_sn,'')").arg(row),
            QStringLiteral("coalesce(%1.ghs_sn,'')").arg(row),
            QStringLiteral("coalesce(%1.u_name,'')").arg(row),
            QStringLiteral("coalesce(%1.g_sn='00000000',0)").arg(row),
            QStringLiteral("case when %1.gl_sl>0 then 1 when %1.gl_sl<0 then -1 else 0 end").arg(row),
            QStringLiteral("(%1.gl_djh is null)+2*(%1.ghs_sn is null)+4*(%1.u_name is null)+8*(%1.ck_sn is null)")
                .arg(row)};
}

const char* const kKeyColumns[] = {"gl_flag", "gl_kdrq", "gl_djh", "ck_sn", "ghs_sn",
                                   "u_name",  "df_money", "df_sign", "df_null"};

QStringList columns()
{
    QStringList c;
    for (const char* k : kKeyColumns)
        c << QLatin1String(k);
    c << QStringLiteral("df_rows");
    for (const char* s : kSums)
        c << QLatin1String(s);
    return c;
}

// The figures of the ledger rows meeting a condition (alias a); the groups
// compare codes without case, as the key does.
QString figureRows(const QString& where)
{
    QStringList key = keyOf(QStringLiteral("a")), sums, groups;
    for (qsizetype i = 0; i < key.size(); ++i) {
        key[i] = QStringLiteral("%1 collate nocase as %2").arg(key[i], QLatin1String(kKeyColumns[i]));
        groups << QString::number(i + 1);
    }
    for (const char* s : kSums)
        sums << QStringLiteral("round(total(a.%1),6) as %1").arg(QLatin1String(s));
    return QStringLiteral("select %1,count(*) as df_rows,%2 from jxc_goodslist a where %3 and a.gl_flag is not null "
                          "and a.gl_kdrq is not null group by %4")
        .arg(key.join(QLatin1Char(',')), sums.join(QLatin1Char(',')), where, groups.join(QLatin1Char(',')));
}

// The ledger's goods, one step each down its goods index.
QString ledgerGoods(const QString& where)
{
    return QStringLiteral("select distinct a.g_sn as g_sn from jxc_goodslist a where %1 and a.g_sn is not null")
        .arg(where);
}

// Of those, the ones that the lists' joins leave out now.
QString unlistedGoods(const QString& where)
{
    return QStringLiteral("select g_sn from (%1) x where not exists (select 1 from jxc_goods d,jxc_goodsclass c "
                          "where d.g_sn=x.g_sn and c.gc_sn=d.gc_sn)")
        .arg(ledgerGoods(where));
}

// A month's figures added up in memory from its rows, which come one
// after another down the ledger's date index, instead of sorted by the
// whole key (the sort and the key's expressions took most of the fill).
// The rows' key is keyOf's, worked out here; as figureRows, a group takes
// its codes from its first row and adds up its sums in the order total()
// does (a date's rows by id). A month with a code holding a NUL (compared
// only up to it) or one that is no text gives up: figureRows fills it.
class MonthFigures {
public:
    // the ledger's columns read: gl_flag, gl_kdrq, gl_djh, ck_sn, ghs_sn,
    // u_name (the key's texts), g_sn, then the sums' columns
    static constexpr int kRead = 7 + int(std::size(kSums));
    static QString columnsRead()
    {
        QString read = QStringLiteral("a.gl_flag,a.gl_kdrq,a.gl_djh,a.ck_sn,a.ghs_sn,a.u_name,a.g_sn");
        for (const char* s : kSums)
            read += QStringLiteral(",a.%1").arg(QLatin1String(s));
        return read;
    }

    // a row read; false: give up
    bool add(sqlite3_value** row)
    {
        // df_null's bit of each text, as keyOf gives them
        static constexpr int kNullBit[kTexts] = {0, 0, 1, 8, 2, 4};
        qint64 numbers[kNumbers] = {0, 0, 0};
        for (int i = 0; i < kTexts; ++i) {
            sqlite3_value* v = row[i];
            const int type = sqlite3_value_type(v);
            if (type == SQLITE_NULL) {
                m_text[i] = "";
                m_bytes[i] = 0;
                numbers[2] |= kNullBit[i];
                continue;
            }
            if (type != SQLITE_TEXT)
                return false;
            m_text[i] = reinterpret_cast<const char*>(sqlite3_value_text(v));
            m_bytes[i] = sqlite3_value_bytes(v);
        }
        // the money row: g_sn='00000000' (digits: alike with or without case)
        sqlite3_value* goods = row[kTexts];
        numbers[0] = sqlite3_value_type(goods) == SQLITE_TEXT && sqlite3_value_bytes(goods) == 8 &&
                     std::memcmp(sqlite3_value_text(goods), "00000000", 8) == 0;
        // the sign of gl_sl: a text or blob compares above any number
        sqlite3_value* quantity = row[kTexts + 1];
        switch (sqlite3_value_type(quantity)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double q = sqlite3_value_double(quantity);
            numbers[1] = q > 0 ? 1 : q < 0 ? -1 : 0;
            break;
        }
        default: numbers[1] = 1;
        }
        if (!sameAsLast(numbers) && !startGroup(numbers))
            return false;
        Group& g = m_groups[size_t(m_last)];
        ++g.rows;
        for (int s = 0; s < int(std::size(kSums)); ++s) {
            sqlite3_value* v = row[kTexts + 1 + s];
            if (sqlite3_value_type(v) != SQLITE_NULL)
                g.sums[s] += sqlite3_value_double(v);
        }
        return true;
    }

    // the groups of the months handed to the writer together in the table's
    // key order (which rounds their sums as figureRows does); the months
    // are forgotten
    static void write(const std::vector<MonthFigures*>& months, keptfigures::RowWriter& w)
    {
        struct Placed {
            std::string_view key;
            const char* raw;
            const Group* group;
        };
        std::vector<Placed> order;
        for (const MonthFigures* m : months)
            for (const Group& g : m->m_groups)
                order.push_back({m->keyOf(g), m->m_store.data() + g.raw, &g});
        std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.key < b.key; });
        for (const Placed& at : order) {
            const char* p = at.raw;
            for (int i = 0; i < kTexts; ++i) {
                const size_t n = std::strlen(p);
                w.bind(i + 1, QByteArrayView(p, qsizetype(n)));
                p += n + 1;
            }
            const Group& g = *at.group;
            for (int i = 0; i < kNumbers; ++i)
                w.bind(kTexts + i + 1, g.numbers[i]);
            w.bind(kTexts + kNumbers + 1, g.rows);
            for (int s = 0; s < int(std::size(kSums)); ++s)
                w.bind(kTexts + kNumbers + 2 + s, g.sums[s]);
            w.next();
        }
        for (MonthFigures* m : months)
            m->clear();
    }

    size_t groups() const { return m_groups.size(); }

    void clear()
    {
        m_groups = {};
        m_slots = {};
        m_store = {};
        m_last = -1;
    }

private:
    static constexpr int kTexts = 6, kNumbers = 3;
    // a month too large for memory is left to figureRows
    static constexpr size_t kMostGroups = 200000;
    // A group's texts lie in the month's m_store, found by a table of its
    // own: a string and a map's node for each group took a third of the
    // adding up.
    struct Group {
        quint32 key = 0, keyBytes = 0;   // the texts folded, each ended by a NUL, then the numbers
        quint32 raw = 0;                 // the texts as the group's first row has them, each ended by a NUL
        quint32 hash = 0;
        qint64 numbers[kNumbers] = {};
        qint64 rows = 0;
        double sums[std::size(kSums)] = {};
    };

    std::string_view keyOf(const Group& g) const { return {m_store.data() + g.key, g.keyBytes}; }

    // a document's rows come one after another (a text alike holds no NUL
    // either)
    bool sameAsLast(const qint64* numbers) const
    {
        if (m_last < 0 || !std::equal(numbers, numbers + kNumbers, m_groups[size_t(m_last)].numbers))
            return false;
        const char* p = m_store.data() + m_groups[size_t(m_last)].raw;
        for (int i = 0; i < kTexts; ++i) {
            if (std::memcmp(p, m_text[i], size_t(m_bytes[i])) != 0 || p[m_bytes[i]] != '\0')
                return false;
            p += m_bytes[i] + 1;
        }
        return true;
    }

    bool startGroup(const qint64* numbers)
    {
        for (int i = 0; i < kTexts; ++i)
            if (std::memchr(m_text[i], 0, size_t(m_bytes[i])))
                return false;
        m_key.clear();
        for (int i = 0; i < kTexts; ++i) {
            m_key.append(m_text[i], size_t(m_bytes[i]));
            m_key += '\0';
        }
        for (char& ch : m_key)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch + ('a' - 'A'));
        for (int i = 0; i < kNumbers; ++i) {
            // in order as numbers, byte by byte
            const quint64 v = quint64(numbers[i]) ^ (quint64(1) << 63);
            for (int b = 7; b >= 0; --b)
                m_key += char((v >> (8 * b)) & 0xff);
        }
        const quint32 hash = quint32(std::hash<std::string_view>()(m_key));
        if (2 * (m_groups.size() + 1) > m_slots.size()) {
            m_slots.assign(std::max<size_t>(1024, 2 * m_slots.size()), -1);
            for (size_t i = 0; i < m_groups.size(); ++i)
                m_slots[slotOf(m_groups[i].hash, [](qint32) { return false; })] = qint32(i);
        }
        const size_t slot =
            slotOf(hash, [&](qint32 i) { return m_groups[size_t(i)].hash == hash && keyOf(m_groups[size_t(i)]) == m_key; });
        if (m_slots[slot] < 0) {
            if (m_groups.size() >= kMostGroups)
                return false;
            Group& g = m_groups.emplace_back();
            g.hash = hash;
            g.key = quint32(m_store.size());
            g.keyBytes = quint32(m_key.size());
            m_store += m_key;
            g.raw = quint32(m_store.size());
            for (int i = 0; i < kTexts; ++i) {
                m_store.append(m_text[i], size_t(m_bytes[i]));
                m_store += '\0';
            }
            std::copy(numbers, numbers + kNumbers, g.numbers);
            m_slots[slot] = qint32(m_groups.size() - 1);
        }
        m_last = m_slots[slot];
        return true;
    }

    // the slot of a hash holding a group `same` takes, or the first empty
    template <class Same>
    size_t slotOf(quint32 hash, const Same& same) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask)
            if (m_slots[at] < 0 || same(m_slots[at]))
                return at;
    }

    std::vector<Group> m_groups;
    std::vector<qint32> m_slots;   // groups by their key's hash, -1 for none
    std::string m_store;           // the groups' texts
    std::string m_key;
    qint64 m_last = -1;
    const char* m_text[kTexts] = {};
    int m_bytes[kTexts] = {};
};

// Whether the ledger's id is its rowid, so that its table order is the
// order of ids in which a date's rows come down the date index.
bool idIsRowid(db::Connection& c)
{
    return c.queryNative(QStringLiteral(
                             "select (select count(*) from pragma_table_info('jxc_goodslist') where pk>0)=1 and "
                             "(select upper(type) from pragma_table_info('jxc_goodslist') where pk=1 and name='id' "
                             "collate nocase)='INTEGER' and not exists (select 1 from "
                             "pragma_index_list('jxc_goodslist') where origin='pk')"))
               .rows.value(0)
               .value(0)
               .toBool();
}

// The figures of one month (its dates' months alike but for case) as the
// ledger's rows come in table order: its last row (the highest id among
// its rows) is known beforehand, from the date index alone, so that the
// month is done once the rows read pass it.
struct Month {
    qint64 last = std::numeric_limits<qint64>::max();   // not known yet: not done before the end
    MonthFigures figures;
    QList<QByteArray> stored;   // its months as stored, for figureRows
    bool givenUp = false, done = false, written = false;
};

// The months held at once: past this many groups the months' last rows
// are read and those done are written together once they hold as many
// (a smaller ledger's are written together at the end); months not done
// holding more than twice as many give up the largest of them.
constexpr size_t kHeldGroups = 100000;

// The ledger read in its table's order, each row's figures added up in its
// month, the months done held and written together in the table's key
// order. Down the date index, newest first, each row was looked up in the
// table apart, and each month's rows went in among those of the months
// written before it, at every kind: together a third of the fill. A month
// given up is filled by figureRows. A ledger whose ids are not its rowids
// is read down the date index a month at a time.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    // the sums rounded by SQLite as figureRows rounds them
    QStringList values;
    for (int i = 1; i <= int(columns().size()); ++i)
        values << (i > int(columns().size() - std::size(kSums)) ? QStringLiteral("round(?%1,6)") : QStringLiteral("?%1"))
                      .arg(i);
    keptfigures::RowWriter write(c, QStringLiteral("jxc_docfigures"), columns(), values.join(QLatin1Char(',')));
    const QString byMonth = QStringLiteral("insert into jxc_docfigures (%1) select %1 from (%2) where true")
                                .arg(columns().join(QLatin1Char(',')),
                                     figureRows(stockmonths::monthSlice(QStringLiteral("a.gl_kdrq"))));
    if (!idIsRowid(c)) {
        MonthFigures month;
        keptfigures::fillByMonth(
            c,
            {.rows = QStringLiteral("select %1,substr(a.gl_kdrq,1,7) from jxc_goodslist a where a.gl_flag is not "
                                    "null and a.gl_kdrq is not null order by a.gl_kdrq desc")
                         .arg(MonthFigures::columnsRead()),
             .monthColumn = MonthFigures::kRead,
             .add =
                 [&](const PreparedStmt& r) {
                     sqlite3_value* row[MonthFigures::kRead];
                     for (int i = 0; i < MonthFigures::kRead; ++i)
                         row[i] = r.value(i);
                     return month.add(row);
                 },
             .write = [&] { MonthFigures::write({&month}, write); },
             .forget = [&] { month.clear(); },
             .byMonth = byMonth},
            progress);
        write.finish();
        return;
    }
    const qint64 total =
        c.queryNative(QStringLiteral("select count(*) from jxc_goodslist")).rows.value(0).value(0).toLongLong();
    std::unordered_map<std::string, Month> months;
    QByteArray key;
    std::vector<Month*> byLast;   // in the order they are done, once their last rows are known
    size_t nextDone = 0;
    bool lastKnown = false;
    std::vector<MonthFigures*> done;
    size_t doneGroups = 0, openGroups = 0;
    const auto giveUp = [&](Month& m) {
        openGroups -= m.done ? 0 : m.figures.groups();
        m.figures.clear();
        m.givenUp = true;
    };
    // each month's last row, a step down the date index per date
    const auto readLast = [&] {
        for (auto& [k, m] : months)
            m.last = 0;
        PreparedStmt dates("select substr(gl_kdrq,1,7),max(id) from jxc_goodslist where gl_flag is not null and "
                           "gl_kdrq is not null group by gl_kdrq",
                           c);
        while (dates.step()) {
            foldInto(key, dates.rawText(0), dates.bytes(0));
            Month& m = months[key.toStdString()];
            m.last = std::max(m.last, dates.int64(1));
        }
        for (auto& [k, m] : months)
            byLast.push_back(&m);
        std::sort(byLast.begin(), byLast.end(), [](const Month* a, const Month* b) { return a->last < b->last; });
        lastKnown = true;
    };
    PreparedStmt rows(QStringLiteral("select keep_take(?1,%1,substr(a.gl_kdrq,1,7),a.id) from jxc_goodslist a not "
                                     "indexed where a.gl_flag is not null and a.gl_kdrq is not null")
                          .arg(MonthFigures::columnsRead())
                          .toUtf8(),
                      c);
    QByteArray lastMonth;
    Month* month = nullptr;
    const auto take = [&](sqlite3_value** row) {
        const auto* m = static_cast<const unsigned char*>(sqlite3_value_text(row[MonthFigures::kRead]));
        const int bytes = sqlite3_value_bytes(row[MonthFigures::kRead]);
        const qint64 id = sqlite3_value_int64(row[MonthFigures::kRead + 1]);
        if (!month || QByteArrayView(m, bytes) != QByteArrayView(lastMonth)) {
            lastMonth = QByteArray(reinterpret_cast<const char*>(m), bytes);
            foldInto(key, m, bytes);
            const auto [at, fresh] = months.try_emplace(key.toStdString());
            month = &at->second;
            // a month the date index did not give: there is none
            if (fresh && lastKnown)
                giveUp(*month);
            if (!month->stored.contains(lastMonth))
                month->stored << lastMonth;
        }
        if (!month->givenUp && id > month->last)
            giveUp(*month);
        if (!month->givenUp) {
            const size_t before = month->figures.groups();
            if (month->figures.add(row))
                openGroups += month->figures.groups() - before;
            else
                giveUp(*month);
        }
        for (; nextDone < byLast.size() && byLast[nextDone]->last <= id; ++nextDone) {
            Month& d = *byLast[nextDone];
            d.done = true;
            if (!d.givenUp) {
                openGroups -= d.figures.groups();
                doneGroups += d.figures.groups();
                done.push_back(&d.figures);
                d.written = true;
            }
        }
        if (openGroups > 2 * kHeldGroups) {
            Month* largest = nullptr;
            for (auto& [k, o] : months)
                if (!o.done && !o.givenUp && (!largest || o.figures.groups() > largest->figures.groups()))
                    largest = &o;
            giveUp(*largest);
        }
        return true;
    };
    // read and written between the rows, outside the statement's step
    qint64 read = 0;
    keptfigures::takeRows(rows, take, [&] {
        if (!lastKnown && openGroups >= kHeldGroups)
            readLast();
        if (doneGroups >= kHeldGroups) {
            MonthFigures::write(done, write);
            done.clear();
            doneGroups = 0;
        }
        if (++read % 8192 == 0 && progress)
            progress(int(std::min(read, total) * 1000 / std::max<qint64>(total, 1)), 1000);
    });
    for (auto& [k, m] : months)
        if (!m.done && !m.givenUp)
            done.push_back(&m.figures);
    MonthFigures::write(done, write);
    write.finish();
    for (auto& [k, m] : months) {
        if (!m.givenUp)
            continue;
        for (const QByteArray& stored : std::as_const(m.stored)) {
            const db::Params p = db::Params::of({{QStringLiteral("m"), QString::fromUtf8(stored)}});
            // a month written before a row of it came: the ledger changed under the fill
            if (m.written)
                c.execNative(QStringLiteral("delete from jxc_docfigures where %1")
                                 .arg(stockmonths::monthSlice(QStringLiteral("gl_kdrq"))),
                             p);
            c.execNative(byMonth, p);
        }
    }
    if (progress)
        progress(1000, 1000);
}

// The ledger's goods the lists' joins leave out, its goods looked up among
// the listed goods held in memory (codes folded) instead of in the goods
// and classes one by one, which took most of the fill. Codes holding a
// NUL or no text leave it to unlistedGoods.
void fillGoods(db::Connection& c, const keptfigures::Progress& progress)
{
    std::string code;   // a code read, folded
    const auto fold = [&code](sqlite3_value* v) -> const std::string& {
        code.assign(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
        for (char& ch : code)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch + ('a' - 'A'));
        return code;
    };
    std::unordered_set<std::string> classes, listed;
    QList<QByteArray> out;
    const auto read = [&] {
        PreparedStmt classRows("select gc_sn from jxc_goodsclass where gc_sn is not null", c);
        while (classRows.step()) {
            if (!keptfigures::plainText(classRows.value(0)))
                return false;
            classes.insert(fold(classRows.value(0)));
        }
        PreparedStmt goodsRows("select g_sn,gc_sn from jxc_goods where g_sn is not null and gc_sn is not null", c);
        while (goodsRows.step()) {
            if (!keptfigures::plainText(goodsRows.value(0)) || !keptfigures::plainText(goodsRows.value(1)))
                return false;
            if (classes.count(fold(goodsRows.value(1))))
                listed.insert(fold(goodsRows.value(0)));
        }
        PreparedStmt goods(ledgerGoods(QStringLiteral("1")).toUtf8(), c);
        while (goods.step()) {
            sqlite3_value* g = goods.value(0);
            if (!keptfigures::plainText(g))
                return false;
            if (!listed.count(fold(g)))
                out << QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(g)), sqlite3_value_bytes(g));
        }
        return true;
    };
    if (progress)
        progress(0, 1);
    if (read()) {
        keptfigures::RowWriter write(c, QStringLiteral("jxc_docfigures_goods"), {QStringLiteral("g_sn")},
                                     QStringLiteral("?1"));
        for (const QByteArray& g : std::as_const(out)) {
            write.bind(1, g);
            write.next();
        }
        write.finish();
    } else {
        keptfigures::fillBySelect(c, goodsDeclaration(), {});
    }
    if (progress)
        progress(1, 1);
}

}  // namespace

const keptfigures::KeptTable& declaration()
{
    // led by the kind, then the date: a period of one kind is one range
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_docfigures"),
        .create = {QStringLiteral(
            "create table jxc_docfigures (gl_flag text collate nocase not null,gl_kdrq text collate nocase not null,"
            "gl_djh text collate nocase not null,ck_sn text collate nocase not null,ghs_sn text collate nocase not "
            "null,u_name text collate nocase not null,df_money int not null,df_sign int not null,df_null int not "
            "null,df_rows int not null,gl_sl real,gl_zje real,gl_zcb real,gl_lr real,primary key (gl_flag,gl_kdrq,"
            "gl_djh,ck_sn,ghs_sn,u_name,df_money,df_sign,df_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .select = figureRows,
        .columns = columns(),
        .keyColumns = int(std::size(kKeyColumns)),
        // a document's rows of one kind and date, found by the number index
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (!t.ledger() || t.kind.isNull() || t.date.isNull())
                return {};
            return {{t.kind, t.date, t.number}};
        },
        .sourceOfKey = QStringLiteral("a.gl_djh is :k3 and a.gl_flag=:k1 and a.gl_kdrq=:k2"),
        .rowsOfKey = QStringLiteral("gl_flag=:k1 and gl_kdrq=:k2 and gl_djh=coalesce(:k3,'') and "
                                    "(df_null&1)=(:k3 is null)"),
        .fill = fill,
    };
    return t;
}

const keptfigures::KeptTable& goodsDeclaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_docfigures_goods"),
        .create = {QStringLiteral("create table jxc_docfigures_goods (g_sn text collate nocase not null primary key) "
                                  "without rowid")},
        .reads = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass")},
        .select = unlistedGoods,
        .columns = {QStringLiteral("g_sn")},
        .keyColumns = 1,
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (t.goods.isNull() || t.source == keptfigures::Touched::Source::Running)
                return {};
            return {{t.goods}};
        },
        .sourceOfKey = QStringLiteral("a.g_sn=:k1"),
        .rowsOfKey = QStringLiteral("g_sn=:k1"),
        // a goods listed (codes compare without case) is passed over
        // before the ledger is looked at; one step down the goods index
        // for each of the others
        .fillOfKeys = QStringLiteral("select g_sn from (select (select a.g_sn from jxc_goodslist a where "
                                     "a.g_sn=k.k1 limit 1) as g_sn from keep_keys(:keys) k where not exists "
                                     "(select 1 from jxc_goods d,jxc_goodsclass c where d.g_sn=k.k1 and "
                                     "c.gc_sn=d.gc_sn)) x where g_sn is not null"),
        .fill = fillGoods,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_docfigures")) &&
           keptfigures::isKept(QStringLiteral("jxc_docfigures_goods"));
}

QString latestDate(const QString& kind)
{
    if (!kept())
        return QStringLiteral(":d2");
    return QStringLiteral("(select max(gl_kdrq) from jxc_docfigures where gl_flag='%1' and gl_kdrq>=:d1 and "
                          "gl_kdrq<=:d2)")
        .arg(kind);
}

std::pair<QString, QString> sumNamed(const QString& sum)
{
    const QString column = sum.section(QStringLiteral(" as "), 0, 0).trimmed();
    return {column, sum.contains(QStringLiteral(" as ")) ? sum.section(QStringLiteral(" as "), 1).trimmed() : column};
}

QString totalsSql(const QString& where, const QStringList& sums, Goods goods, const QString& figures)
{
    QStringList kept{QStringLiteral("a.df_rows as df_rows")}, taken{QStringLiteral("-1 as df_rows")};
    for (const QString& s : sums) {
        const auto [column, name] = sumNamed(s);
        kept << QStringLiteral("a.%1 as %2").arg(column, name);
        taken << QStringLiteral("-coalesce(a.%1,0) as %2").arg(column, name);
    }
    // Listed and Known: of the goods kept as candidates, those the list's
    // joins leave out now; the ledger's rows of those (and of no goods) are
    // taken back from the figures. A book normally has none.
    QString with, out = QStringLiteral("0");
    if (goods == Goods::Listed || goods == Goods::Known) {
        const QString joins = goods == Goods::Listed
                                  ? QStringLiteral(",jxc_goodsclass c where d.g_sn=o.g_sn and c.gc_sn=d.gc_sn")
                                  : QStringLiteral(" where d.g_sn=o.g_sn");
        with = QStringLiteral("with df_out(g_sn) as (select o.g_sn from jxc_docfigures_goods o where not exists "
                              "(select 1 from jxc_goods d%1)) ")
                   .arg(joins);
        out = QStringLiteral("x.g_sn is null or x.g_sn in (select g_sn from df_out)");
    } else if (goods == Goods::Named) {
        out = QStringLiteral("x.g_sn is null and coalesce(x.g_name,x.g_jm,x.gg_name) is null");
    }
    const QString read = figures.isEmpty()
                             ? QStringLiteral("select %1 from jxc_docfigures a cross join jxc_ckxx b where "
                                              "a.ck_sn=b.ck_sn and a.df_null<8 %2")
                                   .arg(kept.join(QLatin1Char(',')), where)
                             : figures;
    return with + read +
           QStringLiteral(" union all select %1 from (select x.*,case when x.g_sn='00000000' then 1 else 0 end as "
                          "df_money,case when x.gl_sl>0 then 1 when x.gl_sl<0 then -1 else 0 end as df_sign from "
                          "jxc_goodslist x where %3) a cross join jxc_ckxx b where a.ck_sn=b.ck_sn %2")
               .arg(taken.join(QLatin1Char(',')), where, out);
}

}  // namespace docfigures
