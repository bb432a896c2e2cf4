#include "core/schema.h"

#include "core/datamodule.h"
#include "core/loginstate.h"

namespace {

// Every table of a book but its basic information, in the order they are
// made again.
const char* const kBusinessTables[] = {
    "jxc_importchk", "jxc_importdata", "jxc_goodslist", "jxc_jhsp",    "jxc_jhd",       "jxc_tempspxf",
    "jxc_wxfk",      "jxc_thd",        "jxc_thsp",      "jxc_log",     "jxc_lsxssp",    "jxc_lsxsd",
    "jxc_xsthsp",    "jxc_xsthd",      "jxc_dept",      "jxc_ysyfk",   "jxc_plxx",      "jxc_plxxtmp",
    "jxc_hjxx",      "jxc_scrkd",      "jxc_scrksp",    "jxc_bmlyd",   "jxc_bmlysp",    "jxc_kcpd",
    "jxc_kcpdsp",    "jxc_jxchz",      "jxc_khbj",      "jxc_txm",     "jxc_tm",        "jxc_email",
    "jxc_ysyfk_dj",  "jxc_ckxx",       "jxc_kcsp",      "jxc_user",    "jxc_kcdbd",     "jxc_dbsp",
    "jxc_bsd",       "jxc_bssp",       "jxc_byd",       "jxc_bysp",    "jxc_plan",      "jxc_planlb",
    "jxc_planpl",    "jxc_scjgd",      "jxc_scjgdlb",   "jxc_scjgdpl", "jxc_scjgdpltmp",
};

const char* const kZeroGoodsStock = "update jxc_goods set g_kc=0,ghs_sn='100001'";

}  // namespace

void clearMyTempLines()
{
    accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"),
                     db::Params::of({{"op", curAdminName}}));
}

void clearBusinessData()
{
    db::Transaction tx(accountDb());
    execSql(QString::fromLatin1(kZeroGoodsStock));
    // the ledgers go; so must the balances they summarised. The average and
    // last purchase prices stay: they cost the first sales before a receipt.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=0"));
    execSql(QStringLiteral("update jxc_khxx set kh_lwje=0"));
    for (const char* table : kBusinessTables)
        schema::createTable(QLatin1String(table));
    tx.commit();
}

void resetStockAndClear()
{
    db::Transaction tx(accountDb());
    execSql(QString::fromLatin1(kZeroGoodsStock));
    clearBusinessData();
    tx.commit();
}
