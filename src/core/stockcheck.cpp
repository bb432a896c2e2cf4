#include "core/stockcheck.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"

namespace {
struct CheckKind {
    const char* kind;
    const char* table;
    const char* qty;
    const char* ask;
    const char* refuse;
};
const char* const kOutAsk = "”：出库将会出现负库存，是否继续？";
const char* const kOutNo = "”：不能出库！";
const char* const kRetAsk = "”：退货将会出现负库存，是否继续？";
const char* const kRetNo = "”：不能退货！";
const CheckKind kKinds[] = {
    {"CJ", "jxc_jhsp", "jh_sl", kOutAsk, kOutNo},
    {"CT", "jxc_thsp", "th_sl", kRetAsk, kRetNo},
    {"XS", "jxc_lsxssp", "ls_sl", "”：销售将会出现负库存，是否继续？", "”：不能销售！"},
    {"XT", "jxc_xsthsp", "th_sl", kOutAsk, kOutNo},
    {"LY", "jxc_bmlysp", "ly_sl", "”：领用将会出现负库存，是否继续？", "”：不能领用！"},
    {"LT", "jxc_bmlysp", "ly_sl", kOutAsk, kOutNo},
    {"SC", "jxc_scrksp", "sc_sl", kOutAsk, kOutNo},
    {"ST", "jxc_scrksp", "sc_sl", kRetAsk, kRetNo},
};
}  // namespace

QString checkStockForDoc(const QString& number, const QString& warehouse, const QString& kind)
{
    for (const CheckKind& k : kKinds) {
        if (kind != QLatin1String(k.kind))
            continue;
        db::Params p;
        p.named = {{QStringLiteral("n"), number}, {QStringLiteral("c"), warehouse}};
        const db::Result r = accountDb().queryNative(
            QStringLiteral("select a.g_sn from (select g_sn,sum(%1) as sl from %2 where gl_djh=:n "
                           "and g_sn<>'00000000' group by g_sn) a "
                           "where round(a.sl,6)>round(coalesce((select sum(b.kc_sl) from jxc_kcsp b "
                           "where b.g_sn=a.g_sn and b.ck_sn=:c),0),6) order by a.g_sn limit 1")
                .arg(QString::fromUtf8(k.qty), QString::fromUtf8(k.table)),
            p);
        if (r.rows.isEmpty())
            return {};
        return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + r.rows[0][0].toString() +
               QString::fromUtf8(isTrue(sysParams.cs_kc) ? k.ask : k.refuse);
    }
    return {};
}
