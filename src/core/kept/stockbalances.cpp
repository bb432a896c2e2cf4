#include "core/kept/stockbalances.h"

#include "core/kept/declarations.h"
#include "platform/db/connection.h"

#include <QStringList>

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

}  // namespace

const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_stockbalance"),
        .create = {QStringLiteral(
            "create table jxc_stockbalance (g_sn text collate nocase not null,ck_sn text collate nocase not null,"
            "sb_lastrq text collate nocase,sb_lastid int,sb_kc real,primary key (g_sn,ck_sn)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods")},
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
        // steps of 5,000 goods of the goods table (a ledger row of a goods
        // no longer there falls into a step all the same)
        .slices = [](db::Connection& c) {
            return keptfigures::codeRanges(c, QStringLiteral("select g_sn from jxc_goods where g_sn is not null order "
                                                             "by g_sn"),
                                           5000);
        },
        .sliceWhere = QStringLiteral("a.g_sn>=:lo and a.g_sn<:hi"),
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_stockbalance"));
}

}  // namespace stockbalances
