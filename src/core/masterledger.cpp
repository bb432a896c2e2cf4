#include "core/masterledger.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/os/clock.h"

void deletePartyBalances(const PartyKind& kind, const QString& code)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Params party = db::Params::of({{"t", kind.type}, {"c", code}});
    conn.exec(QStringLiteral("delete from jxc_ysyfk_dj where k_type=:t and k_ghskh=:c"), party);
    conn.exec(QStringLiteral("delete from jxc_ysyfk where k_type=:t and k_ghskh=:c"), party);
    t.commit();
}

void writeOpeningBalance(const PartyKind& kind, const QString& code, double amount, const QString& employeeSn,
                         const QString& note)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    deletePartyBalances(kind, code);
    const QString d = ledger::today();
    const QString no = getNewDocNoForDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), kind.docKind, d);
    conn.exec(QStringLiteral("insert into jxc_ysyfk_dj (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,"
                             "k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh,k_check,k_checker,k_chkrq) "
                             "values (:c,:op,:u,:x,0,0,0,:a,:a,:t,:k,:x,:note,1,:d,:no,1,:op,:d)"),
              db::Params::of({{"c", code}, {"op", curAdminName}, {"u", employeeSn}, {"x", kind.openingText},
                              {"a", amount}, {"t", kind.type}, {"k", kind.docKind}, {"note", note}, {"d", d},
                              {"no", no}}));
    conn.exec(QStringLiteral("insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,"
                             "k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh) select k_ghskh,a_name,u_sn,"
                             "k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,"
                             "gl_djh from jxc_ysyfk_dj where gl_djh=:no"),
              db::Params::of({{"no", no}}));
    recalcBalances(code, kind.type, QString());
    t.commit();
}

void setOpeningBalance(const PartyKind& kind, const QString& code, double amount)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Params q = db::Params::of({{"a", amount}, {"t", kind.type}, {"c", code}, {"x", kind.openingText}});
    for (const char* table : {"jxc_ysyfk", "jxc_ysyfk_dj"})
        conn.exec(QStringLiteral("update %1 set k_yfje=:a,k_ljje=:a where k_type=:t and k_ghskh=:c and k_djtxt=:x")
                      .arg(QLatin1String(table)),
                  q);
    // The opening row heads the chain; every later balance follows it.
    recalcBalances(code, kind.type, QString());
    t.commit();
}

QString openingStockDate() { return QString::number(Clock::today().year() - 5) + QStringLiteral("-01-01"); }

void writeOpeningStock(const QString& goods, const QString& warehouseSn, const QString& warehouseName,
                       const QString& handler)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Result r =
        conn.query(QStringLiteral("select g_kc,g_jj from jxc_goods where g_sn=:sn"), db::Params::of({{"sn", goods}}));
    if (r.rows.isEmpty())
        throw db::DbError(QStringLiteral("商品“%1”不存在！").arg(goods));
    ledger::moveStock(goods, warehouseSn, r.rows[0][0].toDouble(), 0, r.rows[0][1].toDouble());
    // The goods' first ledger row: its running columns are its own figures.
    const QString value = sqlRound(QStringLiteral("g_pjjj*g_kc"), totalDecimals());
    conn.exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,"
                             "gl_zje,gl_lr,gl_dzl,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,"
                             "gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,"
                             "gl_note,g_xlh) select 'qc','',:d,g_sn,g_name,g_jm,dw_name,g_pjjj,g_kc,%1,0,1,:h,:o,:w,"
                             ":wn,'','期初建账',gg_name,color_name,g_kc,'',0,g_kc,g_pjjj,%1,:o,:t,0,0,g_bz,'' "
                             "from jxc_goods where g_sn=:sn")
                  .arg(value),
              db::Params::of({{"d", openingStockDate()}, {"h", handler}, {"o", curAdminName}, {"w", warehouseSn},
                              {"wn", warehouseName}, {"t", ledger::today()}, {"sn", goods}}));
    t.commit();
}

void deleteGoodsStock(const QString& goods)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Params g = db::Params::of({{"g", goods}});
    conn.exec(QStringLiteral("delete from jxc_goodslist where g_sn=:g"), g);
    conn.exec(QStringLiteral("delete from jxc_kcsp where g_sn=:g"), g);
    t.commit();
}

void renamePartyInLedger(const PartyKind& kind, const QString& code, const QString& newName)
{
    db::Transaction t(accountDb());
    accountDb().exec(QStringLiteral("update jxc_goodslist set ghs_name=:n where ghs_sn=:c and gl_flag in (%1)")
                         .arg(kind.ledgerFlagsSql()),
                     db::Params::of({{"n", newName}, {"c", code}}));
    t.commit();
}

void renameWarehouseInLedger(const QString& code, const QString& newName)
{
    db::Transaction t(accountDb());
    accountDb().exec(QStringLiteral("update jxc_goodslist set ck_name=:n where ck_sn=:c"),
                     db::Params::of({{"n", newName}, {"c", code}}));
    t.commit();
}

void renameGoodsInLedger(const QString& goods, const GoodsTexts& before, const GoodsTexts& now)
{
    const struct {
        const char* column;
        QString GoodsTexts::* text;
    } columns[] = {{"g_name", &GoodsTexts::name},
                   {"dw_name", &GoodsTexts::unit},
                   {"gg_name", &GoodsTexts::spec},
                   {"color_name", &GoodsTexts::colour}};
    db::Transaction t(accountDb());
    for (const auto& c : columns)
        if (now.*c.text != before.*c.text)
            accountDb().exec(QStringLiteral("update jxc_goodslist set %1=:n where %1=:o and g_sn=:c")
                                 .arg(QLatin1String(c.column)),
                             db::Params::of({{"n", now.*c.text}, {"o", before.*c.text}, {"c", goods}}));
    t.commit();
}

void recodeGoodsInLedger(const QString& oldCode, const QString& newCode)
{
    db::Transaction t(accountDb());
    const db::Params m = db::Params::of({{"n", newCode}, {"o", oldCode}});
    for (const char* table : {"jxc_goodslist", "jxc_kcsp"})
        accountDb().exec(QStringLiteral("update %1 set g_sn=:n where g_sn=:o").arg(QLatin1String(table)), m);
    t.commit();
}
