/*
 * Writes opening balances and opening stock into the account database, and carries changed names
 * and codes into the rows that hold copies of them. A party's balance is kept in a register table
 * and a ledger table, which are written together before the balances are chained again. Opening
 * stock of a warehouse touches three places that must agree: the stock row in jxc_kcsp, the goods'
 * total in jxc_goods and a 'qc' row without a document number in jxc_goodslist. The routines that
 * answer a refusal text make their checks before the first write and commit last.
 */
#include "core/masterledger.h"

#include "core/bookvalues.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/periodclose.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/os/clock.h"

#include <QDate>

// Rows are matched by k_type as well as by code, so a supplier's balances stay when a customer
// with the same code is deleted.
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
    // The old rows go first, so that the new opening row is the only one left for the party when
    // its balances are chained below.
    deletePartyBalances(kind, code);
    const QString d = ledger::today();
    const QString no = getNewDocNoForDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), kind.docKind, d);
    // The amount goes into both k_ljje and k_yfje, while k_sfje, k_yhje and k_qcje start at 0: an
    // opening of 500 is stored as 0, 0, 0, 500, 500. The check columns are filled in the same
    // insert, with the operator as checker and today as the check date, so no separate approval
    // step follows.
    conn.exec(QStringLiteral("insert into jxc_ysyfk_dj (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,"
                             "k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh,k_check,k_checker,k_chkrq) "
                             "values (:c,:op,:u,:x,0,0,0,:a,:a,:t,:k,:x,:note,1,:d,:no,1,:op,:d)"),
              db::Params::of({{"c", code}, {"op", curAdminName}, {"u", employeeSn}, {"x", kind.openingText},
                              {"a", amount}, {"t", kind.type}, {"k", kind.docKind}, {"note", note}, {"d", d},
                              {"no", no}}));
    // The ledger row is selected from the register row by its new document number instead of being
    // built again, so the two cannot differ in figures or texts. The three check columns are not
    // copied.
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
    // The opening row is recognised by k_djtxt, which writeOpeningBalance fills from the same
    // kind.openingText. A changed opening text would therefore no longer find rows written
    // earlier. Nothing is inserted here for a party that has no opening row.
    for (const char* table : {"jxc_ysyfk", "jxc_ysyfk_dj"})
        conn.exec(QStringLiteral("update %1 set k_yfje=:a,k_ljje=:a where k_type=:t and k_ghskh=:c and k_djtxt=:x")
                      .arg(QLatin1String(table)),
                  q);
    // The opening row heads the chain; every later balance follows it.
    recalcBalances(code, kind.type, QString());
    t.commit();
}

QString openingStockDate()
{
    const QString first = QString::number(Clock::today().year() - 5) + QStringLiteral("-01-01");
    // the books up to a closing hold its carry-forward rows alone: opening
    // stock entered since starts the day after it
    const QString settled = settledThrough();
    // Both dates are yyyy-MM-dd texts, so comparing them as strings compares them as dates. A
    // closing before the default date does not move it.
    if (settled.isEmpty() || settled < first)
        return first;
    // A closing on 2025-12-31 gives 2026-01-01, so the new opening row falls outside the settled
    // days and carriedForward does not take it for a carry-forward row.
    return QDate::fromString(settled, QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

void writeOpeningStock(const QString& goods, const QString& warehouseSn, const QString& warehouseName,
                       const QString& handler)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Result r =
        conn.query(QStringLiteral("select g_kc,g_jj from jxc_goods where g_sn=:sn"), db::Params::of({{"sn", goods}}));
    // A missing goods is raised as an exception here, while openWarehouseStock answers a text.
    // Without the check the row access below would have nothing to read.
    if (r.rows.isEmpty())
        throw db::DbError(QStringLiteral("商品“%1”不存在！").arg(goods));
    // The quantity and cost come from the goods' own record, so g_kc must already hold the opening
    // quantity; this routine does not change jxc_goods.
    ledger::moveStock(goods, warehouseSn, r.rows[0][0].toDouble(), 0, r.rows[0][1].toDouble());
    // The goods' first ledger row: its running columns are its own figures.
    const QString value = sqlRound(QStringLiteral("g_pjjj*g_kc"), totalDecimals());
    // The select takes names, average cost and quantity straight from jxc_goods, and the rounding
    // expression fills both %1 places, gl_zje and gl_kczje. With g_pjjj 2.5 and g_kc 10 both get
    // 25. Being the first row, its running quantity equals its own quantity.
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

// Only the goods code is matched, so the rows of all warehouses go. The total g_kc in jxc_goods is
// not lowered here.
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
    // The list of kinds is put into the statement as text because it varies in length; name and
    // code are bound. Without that condition a customer's new name would also land on rows of a
    // supplier with the same code.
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
    // Pairs each ledger column with the member holding its text, so one loop serves all four. A
    // further copied text needs a member in GoodsTexts and a row here.
    const struct {
        const char* column;
        QString GoodsTexts::* text;
    } columns[] = {{"g_name", &GoodsTexts::name},
                   {"dw_name", &GoodsTexts::unit},
                   {"gg_name", &GoodsTexts::spec},
                   {"color_name", &GoodsTexts::colour}};
    db::Transaction t(accountDb());
    // Unchanged texts cause no statement. The old text is part of the condition: when a unit
    // changes from A to B, a ledger row saying C keeps C.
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
    // Both tables change in one transaction, since a stock row under the old code would no longer
    // match its ledger rows.
    for (const char* table : {"jxc_goodslist", "jxc_kcsp"})
        accountDb().exec(QStringLiteral("update %1 set g_sn=:n where g_sn=:o").arg(QLatin1String(table)), m);
    t.commit();
}

namespace {
// Decimals of opening amounts: the money decimals, the total's with cs_zjews.
int openingDecimals() { return isTrue(sysParams.cs_zjews) ? totalDecimals() : amountDecimals; }

// Tells whether a row exists, not whether there is stock: a row with quantity 0 counts as opened
// too.
bool hasStockRow(const QString& goods, const QString& warehouseSn)
{
    return !accountDb()
                .query(QStringLiteral("select id from jxc_kcsp where g_sn=:g and ck_sn=:w limit 1"),
                       db::Params::of({{"g", goods}, {"w", warehouseSn}}))
                .rows.isEmpty();
}

// The stock row, the goods' total and prices, and the opening ledger row.
void writeWarehouseOpening(const QString& goods, const QString& warehouseSn, double qty, double cost)
{
    db::Connection& conn = accountDb();
    // An unknown warehouse code yields an empty name through the value() defaults, not an error.
    const QString warehouseName =
        conn.query(QStringLiteral("select ck_name from jxc_ckxx where ck_sn=:w"), db::Params::of({{"w", warehouseSn}}))
            .rows.value(0)
            .value(0)
            .toString();
    // Inserted without a test for an existing row, so callers must rule that out:
    // openWarehouseStock asks hasStockRow, and the batch selects only goods without a row. The
    // callers also own the transaction.
    conn.exec(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (:q,:c,0,:g,:w)"),
              db::Params::of({{"q", qty}, {"c", cost}, {"g", goods}, {"w", warehouseSn}}));
    // The quantity is added to the total over all warehouses, but the prices are replaced, not
    // averaged. With 4 in another warehouse at 3.00, opening 10 here at 2.50 leaves g_kc 14 and
    // all three prices at 2.50.
    conn.exec(QStringLiteral("update jxc_goods set g_kc=g_kc+:q,g_jj=:c,g_scjj=:c,g_pjjj=:c where g_sn=:g"),
              db::Params::of({{"q", qty}, {"c", cost}, {"g", goods}}));
    const double value = roundTo(qty * cost, openingDecimals());
    // The running columns hold this warehouse's quantity alone, 10 in the example above, not the
    // goods' total of 14. Names are selected from jxc_goods, so a goods code that is not there
    // would insert no row.
    conn.exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,"
                             "gl_zje,gl_lr,gl_dzl,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,"
                             "gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,"
                             "gl_note) select 'qc','',:d,g_sn,g_name,g_jm,dw_name,:c,:q,:v,0,1,:h,:o,:w,:wn,'',"
                             "'期初建账',gg_name,color_name,:q,'',0,:q,:c,:v,:o,:t,0,0,g_bz from jxc_goods where g_sn=:g"),
              db::Params::of({{"d", openingStockDate()}, {"c", cost}, {"q", qty}, {"v", value},
                              {"h", getDefaultEmployeeName()}, {"o", curAdminName}, {"w", warehouseSn},
                              {"wn", warehouseName}, {"t", ledger::today()}, {"g", goods}}));
}
}  // namespace

QString openWarehouseStock(const QString& goods, const QString& warehouseSn, double qty, double cost)
{
    if (const QString why = bookvalues::signRefusal(QStringLiteral("成本价"), cost, numberinput::Sign::NotNegative);
        !why.isEmpty())
        return why;
    db::Transaction t(accountDb());
    // Checked inside the transaction, because the stock row would be inserted even for an unknown
    // goods, with no ledger row beside it.
    if (accountDb().query(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}}))
            .rows.isEmpty())
        return QStringLiteral("商品“%1”不存在！").arg(goods);
    if (hasStockRow(goods, warehouseSn))
        return QStringLiteral("该商品已经建账，不能重复建账！");
    writeWarehouseOpening(goods, warehouseSn, qty, cost);
    t.commit();
    return {};
}

namespace {
// A closing's carry-forward row is the closed books' stock, no opening: the
// words naming it ("是数据结算（结算至2025-12-31）结转的库存，") when the
// opening row of the day dated lies on or before the last settlement day;
// empty otherwise.
QString carriedForward(const QString& dated)
{
    const QString settled = settledThrough();
    // Only the first ten characters are compared, so a time after the date does not matter. With a
    // settlement on 2025-12-31, a row dated that day counts as carried forward and one dated
    // 2026-01-01 does not.
    if (settled.isEmpty() || dated.isEmpty() || dated.left(10) > settled)
        return {};
    return QStringLiteral("是数据结算（结算至%1）结转的库存，").arg(settled);
}
}  // namespace

QString changeWarehouseOpening(const QString& goods, const QString& warehouseSn, double qty, double cost)
{
    if (const QString why = bookvalues::signRefusal(QStringLiteral("成本价"), cost, numberinput::Sign::NotNegative);
        !why.isEmpty())
        return why;
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Params gw = db::Params::of({{"g", goods}, {"w", warehouseSn}});
    // The earliest opening row comes first; its quantity and date are the base for the steps
    // below.
    const db::Result old = conn.query(QStringLiteral("select gl_sl,gl_kdrq from jxc_goodslist where gl_djh='' and "
                                                     "gl_flag='qc' and g_sn=:g and ck_sn=:w order by gl_kdrq,id"),
                                      gw);
    if (!hasStockRow(goods, warehouseSn) || old.rows.isEmpty())
        return QStringLiteral("该商品没有期初建账，不能修改！");
    const QString dated = old.rows[0][1].toString();
    if (const QString carried = carriedForward(dated); !carried.isEmpty())
        return QStringLiteral("该商品") + carried +
               QStringLiteral("不能修改期初建账！\r\n\r\n库存与实际不符时，请用商品报溢单或报损单调整。");
    // The old quantity must be read before the ledger row is overwritten, as the stock row and the
    // total move by the difference. With an opening of 10 and 3 sold since, the stock row holds 7;
    // a new opening of 15 adds 5 and gives 12.
    const double before = old.rows[0][0].toDouble();
    const double value = roundTo(qty * cost, openingDecimals());
    // the stock row moves by the change, so later business stays in it
    conn.exec(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl+:d,kc_cbj=:c where g_sn=:g and ck_sn=:w"),
              db::Params::of({{"d", qty - before}, {"c", cost}, {"g", goods}, {"w", warehouseSn}}));
    conn.exec(QStringLiteral("update jxc_goodslist set gl_dj=:c,gl_sl=:q,gl_sysl=:q,gl_zje=:v,gl_pjjj=:c,gl_kc=:q,"
                             "gl_kczje=:v where gl_djh='' and gl_flag='qc' and g_sn=:g and ck_sn=:w"),
              db::Params::of({{"c", cost}, {"q", qty}, {"v", value}, {"g", goods}, {"w", warehouseSn}}));
    conn.exec(QStringLiteral("update jxc_goods set g_kc=g_kc+:d,g_jj=:c,g_scjj=:c,g_pjjj=:c where g_sn=:g"),
              db::Params::of({{"d", qty - before}, {"c", cost}, {"g", goods}}));
    // Runs last, over the corrected opening row, and starts from that row's own date, which is
    // left unchanged.
    ledger::recalcPair(goods, warehouseSn, dated);
    t.commit();
    return {};
}

int openWarehouseStockBatch(const QString& warehouseSn, const QString& classSn, double qty)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    // The class condition and its :c parameter are added together or not at all. The list is read
    // in full before the first insert, so the rows written in the loop do not affect it.
    const db::Result goods = conn.query(
        QStringLiteral("select g_sn,g_jj from jxc_goods where g_sn<>'00000000' and g_sn not in "
                       "(select g_sn from jxc_kcsp where ck_sn=:w)%1 order by g_sn")
            .arg(classSn.isEmpty() ? QString() : QStringLiteral(" and gc_sn=:c")),
        classSn.isEmpty() ? db::Params::of({{"w", warehouseSn}}) : db::Params::of({{"w", warehouseSn}, {"c", classSn}}));
    // a goods without a preset purchase price opens at cost 0
    for (const auto& row : goods.rows)
        writeWarehouseOpening(row[0].toString(), warehouseSn, qty, row[1].isNull() ? 0 : row[1].toDouble());
    t.commit();
    return goods.rows.size();
}

QString deleteWarehouseOpening(const QString& goods, const QString& warehouseSn)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const db::Params gw = db::Params::of({{"g", goods}, {"w", warehouseSn}});
    // Receipts and sales are looked up in their own tables, with the warehouse taken from the
    // document head, so documents not yet in the ledger count too. The third query finds the other
    // posted rows. The first hit ends the check and its number is answered.
    for (const char* sql : {"select a.gl_djh from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh and a.g_sn=:g and "
                            "b.ck_sn=:w order by a.id limit 1",
                            "select a.gl_djh from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh and a.g_sn=:g and "
                            "b.ck_sn=:w order by a.id limit 1",
                            "select gl_djh from jxc_goodslist where gl_flag<>'qc' and g_sn=:g and ck_sn=:w order by id "
                            "limit 1"}) {
        const db::Result r = conn.query(QString::fromLatin1(sql), gw);
        if (!r.rows.isEmpty())
            return QStringLiteral("已发生过业务，单据号：%1 ").arg(r.rows[0][0].toString());
    }
    // the stock a closing carried forward is the closed books'
    const db::Result opening = conn.query(
        QStringLiteral("select min(gl_kdrq) from jxc_goodslist where gl_djh='' and gl_flag='qc' and g_sn=:g and ck_sn=:w"),
        gw);
    // min() over no rows gives null, which becomes an empty date, and carriedForward answers
    // nothing for that.
    if (const QString carried = carriedForward(opening.rows.value(0).value(0).toString()); !carried.isEmpty())
        return carried;
    // Read before the delete, since the log and the correction of the total both need this
    // quantity. Without a stock row it is 0 and the total stays as it is.
    const db::Result stock =
        conn.query(QStringLiteral("select coalesce(sum(kc_sl),0) from jxc_kcsp where g_sn=:g and ck_sn=:w"), gw);
    const QString name =
        conn.query(QStringLiteral("select g_name from jxc_goods where g_sn=:g"), gw).rows.value(0).value(0).toString();
    writeLog(QStringLiteral("删除期初建账商品数据商品编号：%1，商品名称：%2，操作员：%3，仓库编号：%4，库存数量：%5")
                 .arg(goods, name, curAdminName, warehouseSn, QString::number(stock.rows.value(0).value(0).toDouble())));
    conn.exec(QStringLiteral("delete from jxc_kcsp where g_sn=:g and ck_sn=:w"), gw);
    conn.exec(QStringLiteral("update jxc_goods set g_kc=g_kc-:q where g_sn=:g"),
              db::Params::of({{"q", stock.rows.value(0).value(0).toDouble()}, {"g", goods}}));
    // No kind is named in the condition: the check above has already refused when the goods has a
    // row other than 'qc' in this warehouse.
    conn.exec(QStringLiteral("delete from jxc_goodslist where g_sn=:g and ck_sn=:w"), gw);
    t.commit();
    return {};
}
