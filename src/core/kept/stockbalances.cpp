#include "core/kept/stockbalances.h"

#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace stockbalances {

namespace {

// The goods codes a pair is kept of (a text: not a blob, nor a number).
const char* const kGoodsCodes = "+g_sn>='' and +g_sn<char(1114111)";

// A pair's goods and warehouse as its first row writes them, folded as
// the table compares them, and its last row.
struct Pair {
    keptfigures::HeldValue goods, warehouse;
    QByteArray goodsKey, warehouseKey;
    qint64 lastId = 0;   // of a pair of undated rows

    void start(const PreparedStmt& r)
    {
        goods.take(r.value(0));
        warehouse.take(r.value(1));
        foldInto(goodsKey, r.rawText(0), r.bytes(0));
        foldInto(warehouseKey, r.rawText(1), r.bytes(1));
    }
    bool sameAs(const PreparedStmt& r) const
    {
        return sameFolded(r.rawText(0), r.bytes(0), goodsKey) && sameFolded(r.rawText(1), r.bytes(1), warehouseKey);
    }
    // below 0 when this one comes first in the table
    int compare(const Pair& o) const
    {
        if (const int c = goodsKey.compare(o.goodsKey))
            return c;
        return warehouseKey.compare(o.warehouseKey);
    }
};

// Each pair's last row as its latest month figures' row carries it (its
// last row's date, id and balance: the latest date, then the highest id),
// in one pass over them in key order; a pair with undated rows, which no
// month row counts, from the ledger: its first row is one of them, and
// without dated rows its last row too. Down the ledger, the last rows'
// pages were read from all over the book, a pair at a time.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    std::vector<Pair> undated;   // few: undated rows are a ledger's oddity
    {
        // down the dates' index, the codes' range not taken for a pass
        // down the stock index
        PreparedStmt rows(QStringLiteral("select g_sn,ck_sn,id from jxc_goodslist where gl_kdrq is null and %1 and "
                                         "ck_sn is not null order by g_sn,ck_sn,id")
                              .arg(QLatin1String(kGoodsCodes))
                              .toUtf8(),
                          c);
        while (rows.step()) {
            if (undated.empty() || !undated.back().sameAs(rows))
                undated.emplace_back().start(rows);
            undated.back().lastId = rows.int64(2);
        }
    }
    const qint64 total = c.queryNative(QStringLiteral("select count(*) from jxc_stockmonth")).rows.value(0).value(0)
                             .toLongLong();
    // sm_nowh not taken as the key's: SQLite then sorted each goods' rows
    PreparedStmt rows(QStringLiteral("select g_sn,ck_sn,sm_lastrq,sm_lastid,sm_kc from jxc_stockmonth where "
                                     "+sm_nowh=0 and %1 order by g_sn,ck_sn,sm_nowh,sm_month")
                          .arg(QLatin1String(kGoodsCodes))
                          .toUtf8(),
                      c);
    PreparedStmt lastUndated("select gl_kdrq,id,gl_kc from jxc_goodslist where id=?1", c);
    keptfigures::RowWriter write(c, QStringLiteral("jxc_stockbalance"),
                                 {QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("sb_lastrq"),
                                  QStringLiteral("sb_lastid"), QStringLiteral("sb_kc")},
                                 QStringLiteral("?1,?2,?3,?4,?5"));
    size_t next = 0;   // the undated pairs written before it
    const auto writeUndatedBefore = [&](const Pair* pair) {
        for (; next < undated.size() && (!pair || undated[next].compare(*pair) < 0); ++next) {
            lastUndated.bind(1, undated[next].lastId);
            if (lastUndated.step()) {
                write.bind(1, undated[next].goods);
                write.bind(2, undated[next].warehouse);
                for (int i = 0; i < 3; ++i)
                    write.bind(3 + i, lastUndated.value(i));
                write.next();
            }
            lastUndated.reset();
        }
    };
    Pair pair;
    keptfigures::HeldValue last[3];   // the pair's latest month's last row: date, id, balance
    bool started = false;
    const auto pairEnds = [&] {
        writeUndatedBefore(&pair);
        const bool alsoUndated = next < undated.size() && undated[next].compare(pair) == 0;
        const Pair& first = alsoUndated ? undated[next++] : pair;
        write.bind(1, first.goods);
        write.bind(2, first.warehouse);
        for (int i = 0; i < 3; ++i)
            write.bind(3 + i, last[i]);
        write.next();
    };
    qint64 done = 0;
    while (rows.step()) {
        if (!started || !pair.sameAs(rows)) {
            if (started)
                pairEnds();
            started = true;
            pair.start(rows);
        }
        for (int i = 0; i < 3; ++i)
            last[i].take(rows.value(2 + i));
        if (progress && ++done % 8192 == 0)
            progress(int(std::min(done, total) * 1000 / std::max<qint64>(total, 1)), 1000);
    }
    if (started)
        pairEnds();
    writeUndatedBefore(nullptr);
    write.finish();
    if (progress)
        progress(1000, 1000);
}

// The noted pairs' rows kept from what the month figures' refill wrote: a
// pair's latest month row carries its last row, and the refill's latest
// row of a pair is the pair's latest when the pair's row is of no later
// month (the months before it stand, or were refilled too). A pair that
// settles not (its latest month gone, a new pair with undated rows, codes
// of another type or holding a NUL) is made as the fill makes it: from
// the month figures' latest row, else the ledger's last undated row, else
// none. Read down the ledger for every pair, their last rows took as long
// as the rest of their upkeep.
void keepNoted(db::Connection& c, const QList<QVariantList>& keys, const keptfigures::Refilled* refilled)
{
    // the noted pairs, each once, by their codes folded (TextIds)
    struct Noted {
        QVariant goods, warehouse;   // as a noted row wrote them
        bool undated = false;        // a noted row of it had no date
        // of the month rows the refill wrote of it (the place of a row's
        // first value): the earliest month's, whose codes a new row takes,
        // and the latest's
        qsizetype earliest = -1, latest = -1;
    };
    std::vector<Noted> pairs, odd;
    keptfigures::TextIds ids;
    QByteArray key, folded;
    // the pair's codes folded as the table compares them; false for a code
    // holding a NUL, which it compares only up to it, or goods past those
    // kept (kGoodsCodes: below char(1114111))
    const auto keyOf = [&key, &folded](QByteArrayView goods, QByteArrayView warehouse) {
        if (goods.contains('\0') || warehouse.contains('\0') || goods >= QByteArrayView("\xf4\x8f\xbf\xbf"))
            return false;
        foldInto(key, reinterpret_cast<const unsigned char*>(goods.data()), goods.size());
        foldInto(folded, reinterpret_cast<const unsigned char*>(warehouse.data()), warehouse.size());
        key += '\0';
        key += folded;
        return true;
    };
    for (const QVariantList& k : keys) {
        const QVariant &goods = k.value(0), &warehouse = k.value(1);
        const bool texts = goods.typeId() == QMetaType::QString && warehouse.typeId() == QMetaType::QString;
        if (!texts || !keyOf(goods.toString().toUtf8(), warehouse.toString().toUtf8())) {
            odd.push_back({goods, warehouse});
            continue;
        }
        const size_t id = size_t(ids.id(key));
        if (id == pairs.size())
            pairs.push_back({goods, warehouse});
        pairs[id].undated = pairs[id].undated || k.value(2).toBool();
    }
    const QStringList& columns = stockmonths::declaration().columns;
    const auto column = [&columns](const char* name) { return qsizetype(columns.indexOf(QLatin1String(name))); };
    const qsizetype goodsAt = column("g_sn"), warehouseAt = column("ck_sn"), nowhAt = column("sm_nowh"),
                    monthAt = column("sm_month");
    const qsizetype lastAt[] = {column("sm_lastrq"), column("sm_lastid"), column("sm_kc")};
    const std::vector<sqlite3_value*> none;
    const std::vector<sqlite3_value*>& written = refilled ? *refilled->rows : none;
    const auto value = [&written](qsizetype row, qsizetype column) { return written[size_t(row + column)]; };
    const auto text = [](sqlite3_value* v) {
        return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    };
    const size_t noted = pairs.size();
    for (qsizetype row = 0; refilled && row + refilled->width <= qsizetype(written.size()); row += refilled->width) {
        if (sqlite3_value_int64(value(row, nowhAt)) != 0 || !keptfigures::plainText(value(row, goodsAt)) ||
            !keptfigures::plainText(value(row, warehouseAt)) || sqlite3_value_type(value(row, monthAt)) != SQLITE_TEXT ||
            !keyOf(text(value(row, goodsAt)), text(value(row, warehouseAt))))
            continue;
        const size_t id = size_t(ids.id(key));
        if (id >= noted)
            continue;
        Noted& p = pairs[id];
        const QByteArrayView month = text(value(row, monthAt));
        if (p.earliest < 0 || month < text(value(p.earliest, monthAt)))
            p.earliest = row;
        if (p.latest < 0 || month > text(value(p.latest, monthAt)))
            p.latest = row;
    }
    const QByteArray changed = "(sb_lastrq is not ?3 or sb_lastid is not ?4 or sb_kc is not ?5)";
    PreparedStmt update("update jxc_stockbalance set sb_lastrq=?3,sb_lastid=?4,sb_kc=?5 where g_sn=?1 and ck_sn=?2 and " +
                            changed,
                        c);
    // a row of a month up to the refill's latest (the months the fill's
    // substr() gives, compared as the month figures' key compares them)
    PreparedStmt updateUpTo("update jxc_stockbalance set sb_lastrq=?3,sb_lastid=?4,sb_kc=?5 where g_sn=?1 and ck_sn=?2 "
                            "and (sb_lastrq is null or substr(sb_lastrq,1,7)<=?6) and " +
                                changed,
                            c);
    PreparedStmt insert("insert into jxc_stockbalance (g_sn,ck_sn,sb_lastrq,sb_lastid,sb_kc) values (?1,?2,?3,?4,?5) "
                        "on conflict (g_sn,ck_sn) do nothing",
                        c);
    const QByteArray ofPair = QByteArray("where g_sn=?1 and ck_sn=?2");
    const QByteArray ofCodes = ofPair + " and " + kGoodsCodes;
    PreparedStmt remove("delete from jxc_stockbalance " + ofPair, c);
    PreparedStmt has("select 1 from jxc_stockbalance " + ofPair, c);
    PreparedStmt latestMonth(
        "select sm_lastrq,sm_lastid,sm_kc from jxc_stockmonth " + ofCodes + " and sm_nowh=0 order by sm_month desc limit 1",
        c);
    PreparedStmt firstMonth(
        "select g_sn,ck_sn from jxc_stockmonth " + ofCodes + " and sm_nowh=0 order by sm_month limit 1", c);
    PreparedStmt lastUndated(
        "select gl_kdrq,id,gl_kc from jxc_goodslist " + ofCodes + " and gl_kdrq is null order by id desc limit 1", c);
    PreparedStmt firstUndated(
        "select g_sn,ck_sn from jxc_goodslist " + ofCodes + " and gl_kdrq is null order by id limit 1", c);
    PreparedStmt rename("update jxc_stockbalance set g_sn=?3,ck_sn=?4 " + ofPair +
                            " and (g_sn is not ?3 collate binary or ck_sn is not ?4 collate binary)",
                        c);
    // a statement run over the pair's codes and values: true with a row
    const auto run = [](PreparedStmt& st, const Noted& p, std::initializer_list<sqlite3_value*> values = {}) {
        st.reset();
        db::bindValue(st.handle(), 1, p.goods);
        db::bindValue(st.handle(), 2, p.warehouse);
        int i = 3;
        for (sqlite3_value* v : values)
            st.bind(i++, v);
        return st.step();
    };
    const auto changes = [&c] { return sqlite3_changes(c.handle()) > 0; };
    // a new pair's row, named by the codes given, unless it is there
    const auto insertPair = [&](sqlite3_value* goods, sqlite3_value* warehouse, sqlite3_value* const (&values)[3]) {
        insert.reset();
        insert.bind(1, goods);
        insert.bind(2, warehouse);
        for (int v = 0; v < 3; ++v)
            insert.bind(3 + v, values[v]);
        insert.step();
        return changes();
    };
    // the pair's row as the fill makes it
    const auto fillPair = [&](const Noted& p) {
        PreparedStmt* last = run(latestMonth, p) ? &latestMonth : run(lastUndated, p) ? &lastUndated : nullptr;
        if (!last) {
            run(remove, p);
            return;
        }
        sqlite3_value* const values[] = {last->value(0), last->value(1), last->value(2)};
        run(update, p, {values[0], values[1], values[2]});
        if (changes() || run(has, p))
            return;
        PreparedStmt* first = run(firstUndated, p) ? &firstUndated : run(firstMonth, p) ? &firstMonth : nullptr;
        if (first)
            insertPair(first->value(0), first->value(1), values);
    };
    // a kept pair named as the fill names it: the row that named it may
    // have gone, or a month's name changed with its last row
    const auto name = [&](const Noted& p) {
        PreparedStmt* first = run(firstUndated, p) ? &firstUndated : run(firstMonth, p) ? &firstMonth : nullptr;
        if (first)
            run(rename, p, {first->value(0), first->value(1)});
    };
    for (const Noted& p : pairs) {
        name(p);
        if (p.latest >= 0) {
            sqlite3_value* const values[] = {value(p.latest, lastAt[0]), value(p.latest, lastAt[1]),
                                             value(p.latest, lastAt[2])};
            run(updateUpTo, p, {values[0], values[1], values[2], value(p.latest, monthAt)});
            if (changes())
                continue;
            // a new pair's month rows are all the refill's
            if (!p.undated && insertPair(value(p.earliest, goodsAt), value(p.earliest, warehouseAt), values))
                continue;
        }
        fillPair(p);
    }
    for (const Noted& p : odd) {
        fillPair(p);
        name(p);
    }
    for (PreparedStmt* st : {&update, &updateUpTo, &insert, &remove, &has, &latestMonth, &firstMonth, &lastUndated,
                             &firstUndated, &rename})
        st->reset();
}

}  // namespace

const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_stockbalance"),
        .create = {QStringLiteral(
            "create table jxc_stockbalance (g_sn text collate nocase not null,ck_sn text collate nocase not null,"
            "sb_lastrq text collate nocase,sb_lastid int,sb_kc real,primary key (g_sn,ck_sn)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods")},
        .from = {QStringLiteral("jxc_stockmonth")},
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (!t.ledgerOrRunning() || t.goods.isNull() || t.warehouse.isNull())
                return {};
            return {{t.goods, t.warehouse, t.date.isNull()}};
        },
        .fill = fill,
        .derive = [](db::Connection& c, const QList<QVariantList>& keys) {
            return std::function<void(const keptfigures::Refilled*)>(
                [&c, keys](const keptfigures::Refilled* refilled) { keepNoted(c, keys, refilled); });
        },
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_stockbalance"));
}

}  // namespace stockbalances
