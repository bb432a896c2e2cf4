/*
 * Sums a document's lines per goods, compares each sum with the goods' stock in one warehouse, and
 * answers with a message naming the lowest goods code that falls short, or an empty text.
 */
#include "core/stockcheck.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/oplog.h"

QString checkStockForDoc(const QString& number, const QString& warehouse, const QString& kind)
{
    const DocKindDef* k = dockinds::find(kind);
    if (!k || k->stockAsk.isEmpty())
        return {};
    db::Params p;
    p.named = {{QStringLiteral("n"), number}, {QStringLiteral("c"), warehouse}};
    // Both sides are rounded to six decimals, so a sum of 0.1 and 0.2 is not short against a stock
    // of 0.3.
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select a.g_sn from (select g_sn,sum(%1) as sl from %2 where gl_djh=:n "
                       "and g_sn<>'00000000' group by g_sn) a "
                       "where round(a.sl,6)>round(coalesce((select sum(b.kc_sl) from jxc_kcsp b "
                       "where b.g_sn=a.g_sn and b.ck_sn=:c),0),6) order by a.g_sn limit 1")
            .arg(k->lineQty, k->lineTable),
        p);
    if (r.rows.isEmpty())
        return {};
    return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + r.rows[0][0].toString() +
           (isTrue(sysParams.cs_kc) ? k->stockAsk : k->stockRefuse);
}
