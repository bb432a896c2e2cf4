#include "core/posting.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/partykinds.h"
#include "core/proposals.h"
#include "core/stockcheck.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/db/sqlnumber.h"

#include <QHash>
#include <QPair>

namespace posting_testing {
void (*afterLine)(int) = nullptr;
}

namespace {

bool exists(const QString& sql, const db::Params& p) { return !accountDb().queryNative(sql, p).rows.isEmpty(); }

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// A head column of the kind, or an empty text where the head has none.
QString headCol(const QString& column) { return column.isEmpty() ? QStringLiteral("''") : column; }

struct Head {
    qint64 id = 0;
    QString date, note, settle, party, warehouse, secondWarehouse, handler, enteredBy;
    double due = 0, paid = 0;
};

// The document's head: the approved one when there is one, else the newest.
bool readHead(const DocKindDef& k, const QString& number, Head& h)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select id,%1,%2,%3,%4,%5,%6,u_sn,a_name,%7,%8 from %9 where gl_djh=:n%10 "
                       "order by coalesce(%11,0) desc,id desc limit 1")
            .arg(k.headDate, k.headNote, headCol(k.headSettlement), headCol(k.headParty), k.headWarehouse,
                 headCol(k.headSecondWarehouse), headCol(k.headDue), headCol(k.headPaid), k.headTable)
            .arg(k.headKindCondition(), k.headStatus),
        db::Params::of({{"n", number}}));
    if (r.rows.isEmpty())
        return false;
    const auto& v = r.rows[0];
    h.id = v[0].toLongLong();
    h.date = v[1].toString();
    h.note = v[2].toString();
    h.settle = db::valueText(v[3]);
    h.party = v[4].toString();
    h.warehouse = v[5].toString();
    h.secondWarehouse = v[6].toString();
    h.handler = v[7].toString();
    h.enteredBy = v[8].toString();
    h.due = num(v[9]);
    h.paid = num(v[10]);
    return true;
}

// Returns outstanding on the returned lines: the summed quantities of this
// document per returned line must fit what is left of it (a line of an
// unapproved or missing document has nothing left). Empty when they fit,
// else the refusal.
QString returnsRefusal(const DocKindDef& k, const QString& number)
{
    const DocKindDef& r = dockinds::byKey(k.returnOf);
    const db::Result over = accountDb().queryNative(
        QStringLiteral("select b.g_sn from (select %1 as link,g_sn,sum(%2) as s from %3 where gl_djh=:n "
                       "group by %1,g_sn) b left join %4 r on r.id=b.link and exists (select 1 from %5 h "
                       "where h.gl_djh=r.gl_djh and h.%6=1) "
                       "where round(b.s,6)>round(coalesce(r.%7,0)-coalesce(r.%8,0),6) order by b.g_sn limit 1")
            .arg(k.lineLink, k.lineQty, k.lineTable, r.lineTable, r.headTable, r.headStatus, r.lineQty,
                 r.lineReturned),
        db::Params::of({{"n", number}}));
    if (over.rows.isEmpty())
        return {};
    return QStringLiteral("单据%1中的商品“%2”退回数量大于%3的未退回数量，不能审核！")
        .arg(number, over.rows[0][0].toString(), r.text);
}

// Every check before anything is written: empty when the document may be
// posted, else the refusal.
QString documentRefusal(const DocKindDef& k, const QString& number, const Head& h)
{
    const db::Params n = db::Params::of({{"n", number}});
    if (exists(QStringLiteral("select id from jxc_goodslist where gl_djh=:n limit 1"), n) ||
        exists(QStringLiteral("select id from jxc_ysyfk where gl_djh=:n limit 1"), n))
        return QStringLiteral("单据%1已经过账，不能重复审核！").arg(number);
    QStringList warehouses{h.warehouse};
    if (!k.headSecondWarehouse.isEmpty())
        warehouses << h.secondWarehouse;
    for (const QString& w : warehouses)
        if (!exists(QStringLiteral("select id from jxc_ckxx where ck_sn=:c limit 1"), db::Params::of({{"c", w}})))
            return QStringLiteral("单据%1的仓库在仓库资料中不存在，不能审核！").arg(number);
    if (!exists(QStringLiteral("select id from jxc_user where u_sn=:c limit 1"), db::Params::of({{"c", h.handler}})))
        return QStringLiteral("单据%1的经办人在员工资料中不存在，不能审核！").arg(number);
    if (const PartyKind* p = partyKindOf(k.party)) {
        if (!exists(QStringLiteral("select id from %1 where %2=:c limit 1").arg(p->table, k.headParty),
                    db::Params::of({{"c", h.party}})))
            return QStringLiteral("单据%1的%2在%2资料中不存在，不能审核！").arg(number, p->noun);
    }
    const db::Result missing = accountDb().queryNative(
        QStringLiteral("select b.g_sn from %1 b where b.gl_djh=:n and not exists "
                       "(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id limit 1")
            .arg(k.lineTable),
        n);
    if (!missing.rows.isEmpty())
        return QStringLiteral("单据%1中的商品“%2”在商品资料中不存在，不能审核！")
            .arg(number, missing.rows[0][0].toString());
    // A stocktake sets the stock from each line: a goods counted twice
    // would post its difference twice.
    if (!k.lineBookQty.isEmpty()) {
        const db::Result twice = accountDb().queryNative(
            QStringLiteral("select g_sn from %1 where gl_djh=:n group by g_sn having count(*)>1 order by g_sn limit 1")
                .arg(k.lineTable),
            n);
        if (!twice.rows.isEmpty())
            return QStringLiteral("单据%1中的商品“%2”重复盘点，不能审核！").arg(number, twice.rows[0][0].toString());
    }
    if (!k.returnOf.isEmpty())
        if (const QString why = returnsRefusal(k, number); !why.isEmpty())
            return why;
    if (k.refusesShortStock && !isTrue(sysParams.cs_kc))
        return checkStockForDoc(number, h.warehouse, k.key);
    return {};
}

// Clears an approved mark the caller may have written before a refusal, as
// long as nothing has been posted under the number.
void unmarkIfUnposted(const DocKindDef& k, const QString& number)
{
    const db::Params n = db::Params::of({{"n", number}});
    if (exists(QStringLiteral("select id from jxc_goodslist where gl_djh=:n limit 1"), n))
        return;
    accountDb().execNative(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=:n and %2=1%5")
                               .arg(k.headTable, k.headStatus, k.headChecker, k.headCheckDate, k.headKindCondition()),
                           n);
}

// What the lines carry for their ledger rows, brought up to the approval.
void prepareLines(const DocKindDef& k, const QString& number, const Head& h)
{
    db::Connection& c = accountDb();
    const db::Params n = db::Params::of({{"n", number}});
    if (!k.lineBookQty.isEmpty()) {
        // The count is compared with the book as it stands now, not as it
        // stood when the line was added.
        const QString stock = QStringLiteral("(select %1 from jxc_kcsp s where s.g_sn=%2.g_sn and s.ck_sn=:c "
                                             "order by s.id limit 1)");
        c.execNative(QStringLiteral("update %1 set %2=coalesce(%3,0),%4=coalesce(%5,%4) where gl_djh=:n")
                         .arg(k.lineTable, k.lineBookQty, stock.arg(QStringLiteral("kc_sl"), k.lineTable),
                              k.linePrice, stock.arg(QStringLiteral("kc_cbj"), k.lineTable)),
                     db::Params::of({{"n", number}, {"c", h.warehouse}}));
        // A goods the warehouse has no row of is counted at the cost the
        // line dialogs look up for it (its cost elsewhere): at nothing, the
        // stock row it opens would give every later issue a cost of 0. A
        // goods without any cost yet keeps the price on its line.
        const db::Result unstocked = c.queryNative(
            QStringLiteral("select b.id,b.g_sn from %1 b where b.gl_djh=:n and not exists (select 1 from jxc_kcsp s "
                           "where s.g_sn=b.g_sn and s.ck_sn=:c) order by b.id")
                .arg(k.lineTable),
            db::Params::of({{"n", number}, {"c", h.warehouse}}));
        for (const auto& r : unstocked.rows) {
            const double cost = getCostPrice(r[1].toString(), h.warehouse, h.date.left(10));
            if (cost != 0)
                c.execNative(QStringLiteral("update %1 set %2=:p where id=:id").arg(k.lineTable, k.linePrice),
                             db::Params::of({{"p", cost}, {"id", r[0]}}));
        }
        c.execNative(QStringLiteral("update %1 set %2=round((coalesce(%3,0)-%4)*coalesce(%5,0),6) where gl_djh=:n")
                         .arg(k.lineTable, k.lineAmount, k.lineQty, k.lineBookQty, k.linePrice),
                     n);
        c.execNative(QStringLiteral("update %1 set %2=(select coalesce(sum(%3),0) from %4 where gl_djh=:n),"
                                    "%5=(select coalesce(sum(%6),0) from %4 where gl_djh=:n) where id=:id")
                         .arg(k.headTable, k.headQty, k.lineQty, k.lineTable, k.headBookQty, k.lineBookQty),
                     db::Params::of({{"n", number}, {"id", h.id}}));
    }
    if (!k.lineLink.isEmpty() && k.returnOf.isEmpty()) {
        QString sql = QStringLiteral("update %1 set %2=id").arg(k.lineTable, k.lineLink);
        if (!k.lineReturned.isEmpty())
            sql += QStringLiteral(",%1=0,%2=0").arg(k.lineReturned, k.lineReleased);
        c.execNative(sql + QStringLiteral(" where gl_djh=:n"), n);
    }
}

void appendBalanceRow(const DocKindDef& k, const QString& number, const Head& h)
{
    const QString type = k.partyTypeCode();
    const bool asPaid = h.settle == QLatin1String("0");
    double balance = getBalanceBefore(h.party, type, QStringLiteral("0"), h.date).toDouble();
    if (!asPaid)
        balance = ledger::round6(balance + h.due - h.paid);
    const double due = asPaid ? h.paid : h.due;
    accountDb().execNative(
        QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_djtxt,k_yfje,k_sfje,k_yhje,"
                       "k_qcje,k_ljje,k_fkfs,k_flag,k_note,u_sn,a_name) values (:n,:d,:t,:p,:k,:kt,:yf,:sf,0,0,:lj,"
                       "'',1,:note,:u,:a)"),
        db::Params::of({{"n", number},
               {"d", h.date},
               {"t", type},
               {"p", h.party},
               {"k", k.key},
               {"kt", k.text},
               {"yf", due},
               {"sf", h.paid},
               {"lj", balance},
               {"note", h.note},
               {"u", h.handler},
               {"a", h.enteredBy}}));
    // the newest row of its date: the rows dated after it move by its amount
    posting::shiftLaterBalances(h.party, type, h.date, accountDb().lastInsertId(), due - h.paid);
}

// One ledger row per line into the warehouse named by the head column,
// the quantity and amount taken with the sign.
void insertLedgerRows(const DocKindDef& k, const QString& number, const Head& h, const QString& warehouseCol,
                      int sign, const QString& partyText)
{
    const QString sg = sign < 0 ? QStringLiteral("-1*") : QString();
    const QString qty = k.lineBookQty.isEmpty() ? QStringLiteral("b.") + k.lineQty
                                                : QStringLiteral("(b.%1-b.%2)").arg(k.lineQty, k.lineBookQty);
    const QString amount = k.ledgerAtPrice ? QStringLiteral("b.%1*b.%2").arg(k.linePrice, k.lineQty)
                                           : QStringLiteral("b.") + k.lineAmount;
    QString name = QStringLiteral("d.g_name");
    if (!k.lineGift.isEmpty())
        name += QStringLiteral("||coalesce(b.%1,'')").arg(k.lineGift);
    QString profit = QStringLiteral("0");
    if (!k.lineTotalCost.isEmpty())
        profit = sign > 0 ? QStringLiteral("coalesce(b.%1,0)-coalesce(b.%2,0)").arg(k.lineAmount, k.lineTotalCost)
                          : QStringLiteral("coalesce(b.%2,0)-coalesce(b.%1,0)").arg(k.lineAmount, k.lineTotalCost);
    QString partyCode = QStringLiteral("''");
    QString party = QStringLiteral(":ptext");
    QString address = QStringLiteral("''");
    if (const PartyKind* p = partyKindOf(k.party)) {
        partyCode = QStringLiteral("c.") + k.headParty;
        const auto column = [&](const char* name) {
            return QStringLiteral("(select %1 from %2 where %3=c.%3 order by id limit 1)")
                .arg(p->col(name), p->table, k.headParty);
        };
        party = column("name");
        if (p->customer())
            address = column("address");
    }
    QString extraCols, extraVals;
    const auto extra = [&](const char* col, const QString& val) {
        extraCols += QLatin1Char(',') + QLatin1String(col);
        extraVals += QLatin1Char(',') + val;
    };
    if (!k.lineRemark.isEmpty())
        extra("t_ph", QStringLiteral("b.") + k.lineRemark);
    if (!k.lineSerial.isEmpty())
        extra("g_xlh", QStringLiteral("b.") + k.lineSerial);
    if (!k.lineCost.isEmpty())
        extra("gl_cbj", QStringLiteral("b.") + k.lineCost);
    if (!k.lineTotalCost.isEmpty())
        extra("gl_zcb", sg + QStringLiteral("b.") + k.lineTotalCost);
    // The stock windows write a rate of 1; the trade kinds only their own.
    if (k.ledgerCarriesRate)
        extra("gl_dzl", QStringLiteral("b.") + k.lineRate);
    else if (k.party == PartyType::None)
        extra("gl_dzl", QStringLiteral("1"));
    if (!k.lineLink.isEmpty())
        extra("id2", QStringLiteral("b.") + k.lineLink);
    const QString unchanged = k.lineBookQty.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" and b.%1<>b.%2").arg(k.lineQty, k.lineBookQty);
    const QString sql =
        QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,"
            "a_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,"
            "gl_checker,gl_chkrq,gl_sqsl,gl_sqje,ck_sn,ck_name,u_name%1) "
            "select :flag,b.gl_djh,c.%2,b.g_sn,%3,d.g_jm,d.dw_name,b.%4,%5%6,%5%7,%8,b.a_name,%9,%10,d.gg_name,"
            "d.color_name,b.%11,%12,0,c.%13,0,d.g_pjjj,0,:checker,:today,0,0,c.%14,"
            "(select ck_name from jxc_ckxx where ck_sn=c.%14 order by id limit 1),"
            "(select u_name from jxc_user where u_sn=c.u_sn order by id limit 1)%15 "
            "from %16 b join %17 c on c.id=:hid "
            "join jxc_goods d on d.id=(select min(id) from jxc_goods where g_sn=b.g_sn) "
            "where b.gl_djh=:n%18 order by b.id")
            .arg(extraCols, k.headDate, name, k.linePrice, sg, qty, amount, profit, partyCode)
            .arg(party, k.lineQty, address, k.headNote, warehouseCol, extraVals, k.lineTable, k.headTable, unchanged);
    db::Params p = db::Params::of({{"flag", k.flag},
                                   {"checker", curAdminName},
                                   {"today", ledger::today()},
                                   {"hid", h.id},
                                   {"n", number}});
    if (k.party == PartyType::None)
        p.named.insert(QStringLiteral("ptext"), partyText);
    accountDb().execNative(sql, p);
}

void keepCustomerQuote(const QString& customer, const QString& goods, double price)
{
    const db::Params key = db::Params::of({{"k", customer}, {"g", goods}});
    if (!accountDb().queryNative(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=:k and g_sn=:g limit 1"), key)
             .rows.isEmpty()) {
        accountDb().execNative(QStringLiteral("update jxc_khbj set kb_dj=:p,kb_date=:d,kb_note='最近交易价' "
                                              "where kh_sn=:k and g_sn=:g"),
                               db::Params::of({{"p", price}, {"d", ledger::today()}, {"k", customer}, {"g", goods}}));
    } else {
        accountDb().execNative(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                              "values (:g,:k,:p,'最近交易价',:d,:a)"),
                               db::Params::of({{"g", goods}, {"k", customer}, {"p", price}, {"d", ledger::today()},
                                      {"a", curAdminName}}));
    }
}

// The price of each goods line becomes the customer's quote, in line order
// (the last line of a goods sold twice wins); a gift line is given, not
// quoted, and the discount line is no goods.
void keepCustomerQuotes(const DocKindDef& k, const QString& number, const Head& h)
{
    const QString notGift =
        k.lineGift.isEmpty() ? QString() : QStringLiteral(" and coalesce(%1,'')=''").arg(k.lineGift);
    const db::Result lines = accountDb().queryNative(
        QStringLiteral("select g_sn,%1 from %2 where gl_djh=:n and g_sn<>'00000000'%3 order by id")
            .arg(k.linePrice, k.lineTable, notGift),
        db::Params::of({{"n", number}}));
    for (const auto& l : lines.rows)
        keepCustomerQuote(h.party, l[0].toString(), num(l[1]));
}

// Stock table, goods totals and running columns for each posted row: the
// opposite of what the un-approval of the kind takes back.
int postRows(const DocKindDef& k, const QString& number, const Head& h)
{
    db::Connection& c = accountDb();
    const db::Result rows = c.queryNative(
        QStringLiteral("select id,g_sn,gl_sl,gl_dj,gl_cbj,ck_sn,gl_kdrq,id2 from jxc_goodslist "
                       "where gl_djh=:n and g_sn<>'00000000' order by id"),
        db::Params::of({{"n", number}}));
    QString goodsSql;
    if (k.unGoodsSign != 0)
        goodsSql += QStringLiteral(",g_kc=round(coalesce(g_kc,0)+?,6)");
    if (!k.postCounter.isEmpty())
        goodsSql += QStringLiteral(",%1=coalesce(%1,0)+?").arg(k.postCounter);
    if (k.keepsLastPurchase)
        goodsSql += QStringLiteral(",g_scjj=?,ghs_sn=?");
    if (k.unAverage)
        goodsSql += QStringLiteral(",g_pjjj=?");
    if (!goodsSql.isEmpty())
        goodsSql = QStringLiteral("update jxc_goods set ") + goodsSql.mid(1) + QStringLiteral(" where g_sn=?");
    QString returnedSql;
    if (!k.returnOf.isEmpty()) {
        const DocKindDef& r = dockinds::byKey(k.returnOf);
        returnedSql = QStringLiteral("update %1 set %2=round(coalesce(%2,0)+:q,6) where id=:i").arg(r.lineTable, r.lineReturned);
    }
    int rowNo = 0;
    // Every row of the document is in the ledger already: a pair is walked
    // once, from the first of its rows (all of them share the head's date),
    // and its stock row takes quantity and average in one write.
    const bool setsCost = ledger::stockCostAfterWalk();
    QHash<QPair<QString, QString>, double> walked;   // pair -> average after the walk
    for (const auto& r : rows.rows) {
        const QString goods = r[1].toString();
        const double s = num(r[2]);
        const double price = num(r[3]);
        const QString warehouse = r[5].toString();
        const auto pair = qMakePair(goods, warehouse);
        auto cost = walked.find(pair);
        if (cost == walked.end()) {
            double last = 0;
            ledger::recalcPair(goods, warehouse, r[6].toString(), 0, setsCost ? &last : nullptr);
            cost = walked.insert(pair, last);
        }
        if (setsCost)
            ledger::moveStockAtCost(goods, warehouse, -k.unStockSign * s, k.unSold ? s : 0, cost.value());
        else
            ledger::moveStock(goods, warehouse, -k.unStockSign * s, k.unSold ? s : 0,
                              k.lineCost.isEmpty() ? price : num(r[4]));
        if (!goodsSql.isEmpty()) {
            // One write of the goods row, its new average included (that
            // reads the stock rows only, already final here).
            db::Params p;
            if (k.unGoodsSign != 0)
                p.positional << -k.unGoodsSign * s;
            if (!k.postCounter.isEmpty())
                p.positional << k.postCounterStep;
            if (k.keepsLastPurchase)
                p.positional << price << h.party;
            if (k.unAverage)
                p.positional << ledger::goodsAverageOr(goods, price);
            p.positional << goods;
            c.execNative(goodsSql, p);
        }
        if (!returnedSql.isEmpty())
            c.execNative(returnedSql, db::Params::of({{"q", s * k.ledgerSign}, {"i", r[7].toLongLong()}}));
        ++rowNo;
        if (posting_testing::afterLine)
            posting_testing::afterLine(rowNo);
    }
    if (k.keepsCustomerQuote)
        keepCustomerQuotes(k, number, h);
    return rowNo;
}

QString approve(const DocKindDef& k, const QString& number)
{
    db::Connection& c = accountDb();
    db::Transaction t(c);   // immediate: concurrent approvals wait for each other
    Head h;
    if (!readHead(k, number, h)) {
        t.commit();
        return QStringLiteral("单据%1不存在，不能审核！").arg(number);
    }
    if (const QString why = documentRefusal(k, number, h); !why.isEmpty()) {
        unmarkIfUnposted(k, number);
        t.commit();
        return why;
    }
    const db::Params n = db::Params::of({{"n", number}});
    c.execNative(QStringLiteral("update %1 set %2=1,%3=:who,%4=:today where id=:id")
                     .arg(k.headTable, k.headStatus, k.headChecker, k.headCheckDate),
                 db::Params::of({{"who", curAdminName}, {"today", ledger::today()}, {"id", h.id}}));
    // Another pending head under the number would join the same lines.
    c.execNative(QStringLiteral("delete from %1 where %2=0 and gl_djh=:n%3").arg(k.headTable, k.headStatus, k.headKindCondition()),
                 n);
    prepareLines(k, number, h);
    if (k.balance)
        appendBalanceRow(k, number, h);
    if (k.headSecondWarehouse.isEmpty()) {
        insertLedgerRows(k, number, h, k.headWarehouse, k.ledgerSign, k.ledgerPartyText);
    } else {
        // Transfers: all rows into the receiving warehouse, then all out of
        // the giving one.
        insertLedgerRows(k, number, h, k.headSecondWarehouse, k.ledgerSign, k.ledgerPartyText);
        insertLedgerRows(k, number, h, k.headWarehouse, -k.ledgerSign, k.secondLedgerPartyText);
    }
    // Sales: the discount line is all profit (or loss).
    if (!k.lineTotalCost.isEmpty() && k.ledgerSign > 0)
        c.execNative(QStringLiteral("update jxc_goodslist set gl_lr=gl_zje where g_sn='00000000' and gl_djh=:n"), n);
    const int rows = postRows(k, number, h);
    writeLog(k.approveLog.arg(number).arg(k.headSecondWarehouse.isEmpty() ? rows : rows / 2));
    t.commit();
    return {};
}

}  // namespace

QString postApproval(const DocKindDef& kind, const QString& number) { return approve(kind, number); }

void posting::shiftLaterBalances(const QString& party, const QString& type, const QString& date, qint64 id,
                                 double amount)
{
    db::Connection& c = accountDb();
    // The amounts are six-decimal figures; the balances stay on that grid.
    if (amount != 0)
        c.execNative(QStringLiteral("update jxc_ysyfk set k_ljje=%1 where k_type=:t and k_ghskh=:c and "
                                    "(k_rq>:d or (k_rq=:d and id>:i))")
                         .arg(ledger::sqlRound6(QStringLiteral("coalesce(k_ljje,0)+:a"))),
                     db::Params::of({{"a", amount}, {"t", type}, {"c", party}, {"d", date}, {"i", id}}));
    const QString newest = QStringLiteral("coalesce((select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c "
                                          "order by k_rq desc,id desc limit 1),0)");
    for (const PartyKind* k : {&supplierKind(), &customerKind()})
        if (k->type == type)
            c.execNative(
                QStringLiteral("update %1 set %2=%3 where %4=:c").arg(k->table, k->col("lwje"), newest, k->col("sn")),
                db::Params::of({{"t", type}, {"c", party}}));
}

