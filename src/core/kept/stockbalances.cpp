#include "core/kept/stockbalances.h"

#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace stockbalances {

namespace {

// The last row of each goods/warehouse pair of the ledger rows meeting a
// condition (alias a) by the ledger's index: the latest date (no date is
// the earliest), then the highest id.
QString lastRows(const QString& where)
{
    return QStringLiteral("select p.g_sn as g_sn,p.ck_sn as ck_sn,x.gl_kdrq as sb_lastrq,x.id as sb_lastid,x.gl_kc as "
                          "sb_kc from (select distinct a.g_sn,a.ck_sn from jxc_goodslist a where %1 and a.g_sn is not "
                          "null and a.ck_sn is not null) p,jxc_goodslist x where x.id=(select y.id from jxc_goodslist "
                          "y where y.g_sn=p.g_sn and y.ck_sn=p.ck_sn order by y.gl_kdrq desc,y.id desc limit 1)")
        .arg(where);
}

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
    // the codes lastRows' steps cover
    const QString goodsCodes = QStringLiteral("+g_sn>='' and +g_sn<char(1114111)");
    std::vector<Pair> undated;   // few: undated rows are a ledger's oddity
    {
        // down the dates' index, the codes' range not taken for a pass
        // down the stock index
        PreparedStmt rows(QStringLiteral("select g_sn,ck_sn,id from jxc_goodslist where gl_kdrq is null and %1 and "
                                         "ck_sn is not null order by g_sn,ck_sn,id")
                              .arg(goodsCodes)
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
                          .arg(goodsCodes)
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
        .select = lastRows,
        .columns = {QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("sb_lastrq"),
                    QStringLiteral("sb_lastid"), QStringLiteral("sb_kc")},
        .keyColumns = 2,
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (!t.ledgerOrRunning() || t.goods.isNull() || t.warehouse.isNull())
                return {};
            return {{t.goods, t.warehouse}};
        },
        .sourceOfKey = QStringLiteral("a.g_sn=:k1 and a.ck_sn=:k2"),
        .rowsOfKey = QStringLiteral("g_sn=:k1 and ck_sn=:k2"),
        // each pair's last row found by one step down the ledger's index,
        // its other rows unread
        .fillOfKeys = QStringLiteral("select x.g_sn as g_sn,x.ck_sn as ck_sn,x.gl_kdrq as sb_lastrq,x.id as sb_lastid,"
                                     "x.gl_kc as sb_kc from keep_keys(:keys) k cross join jxc_goodslist x where "
                                     "x.id=(select y.id from jxc_goodslist y where y.g_sn=k.k1 and "
                                     "y.ck_sn=k.k2 order by y.gl_kdrq desc,y.id desc limit 1)"),
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_stockbalance"));
}

}  // namespace stockbalances
