#include "core/posting.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/db/sqlnumber.h"
#include "platform/ui/ui.h"

namespace posting_testing {
void (*afterLine)(int) = nullptr;
}

namespace {

enum class Trade { PurchaseReceipt, PurchaseReturn, Sale, CustomerReturn };

struct TradeKind {
    Trade trade;
    const char* kind;       // k_djlx
    const char* flag;       // gl_flag
    const char* kindText;   // k_djtxt
    const char* head;
    const char* lines;
    const char* status;
    const char* checker;
    const char* chkrq;
    const char* date;
    const char* note;
    const char* settle;
    const char* due;
    const char* paid;
    const char* partyCol;   // head column of the party
    const char* partyType;  // "ghs" / "kh"
    const char* price;
    const char* qty;
    const char* amount;
    int sign;               // +1: lines as entered; -1: returns negate
    bool purchase() const { return trade == Trade::PurchaseReceipt || trade == Trade::PurchaseReturn; }
};

const TradeKind kPurchaseReceipt{Trade::PurchaseReceipt, "CJ", "cj", "采购进货单", "jxc_jhd", "jxc_jhsp",
                                 "j_status", "j_checker", "j_chkrq", "j_jhrq", "j_note", "j_jsfs", "j_yfje",
                                 "j_sfje", "ghs_sn", "ghs", "jh_dj", "jh_sl", "jh_zje", 1};
const TradeKind kPurchaseReturn{Trade::PurchaseReturn, "CT", "ct", "采购退货单", "jxc_thd", "jxc_thsp",
                                "th_status", "th_checker", "th_chkrq", "th_thrq", "th_note", "th_jsfs", "th_yfje",
                                "th_sfje", "ghs_sn", "ghs", "th_dj", "th_sl", "th_zje", -1};
const TradeKind kSale{Trade::Sale, "XS", "xs", "商品销售单", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_checker",
                      "ls_chkrq", "ls_xsrq", "ls_note", "ls_jsfs", "ls_yfje", "ls_sfje", "kh_sn", "kh",
                      "ls_dj", "ls_sl", "ls_zje", 1};
const TradeKind kCustomerReturn{Trade::CustomerReturn, "XT", "xt", "顾客退货单", "jxc_xsthd", "jxc_xsthsp",
                                "th_status", "th_checker", "th_chkrq", "th_xsrq", "th_note", "th_jsfs", "th_yfje",
                                "th_sfje", "kh_sn", "kh", "th_dj", "th_sl", "th_zje", -1};

QString S(const char* s) { return QString::fromUtf8(s); }


bool exists(const QString& sql, const db::Params& p) { return !accountDb().queryNative(sql, p).rows.isEmpty(); }

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The refusal of the approval being checked; empty while it may go on.
QString g_refusal;

bool refuse(const QString& message)
{
    g_refusal = message;
    return false;
}

struct Head {
    qint64 id = 0;
    QString date, note, settle, party, warehouse, handler, enteredBy;
    double due = 0, paid = 0;
};

// The document's head: the approved one when there is one, else the newest.
bool readHead(const TradeKind& k, const QString& number, Head& h)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select id,%1,%2,%3,%4,ck_sn,u_sn,a_name,%5,%6 from %7 where gl_djh=:n "
                       "order by coalesce(%8,0) desc,id desc limit 1")
            .arg(S(k.date), S(k.note), S(k.settle), S(k.partyCol), S(k.due), S(k.paid), S(k.head), S(k.status)),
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
    h.handler = v[6].toString();
    h.enteredBy = v[7].toString();
    h.due = num(v[8]);
    h.paid = num(v[9]);
    return true;
}

// Every check before anything is written; false after showing why.
bool checkDocument(const TradeKind& k, const QString& number, const Head& h)
{
    const db::Params n = db::Params::of({{"n", number}});
    if (exists(QStringLiteral("select id from jxc_goodslist where gl_djh=:n limit 1"), n) ||
        exists(QStringLiteral("select id from jxc_ysyfk where gl_djh=:n limit 1"), n))
        return refuse(QStringLiteral("单据%1已经过账，不能重复审核！").arg(number));
    if (!exists(QStringLiteral("select id from jxc_ckxx where ck_sn=:c limit 1"), db::Params::of({{"c", h.warehouse}})))
        return refuse(QStringLiteral("单据%1的仓库在仓库资料中不存在，不能审核！").arg(number));
    if (!exists(QStringLiteral("select id from jxc_user where u_sn=:c limit 1"), db::Params::of({{"c", h.handler}})))
        return refuse(QStringLiteral("单据%1的经办人在员工资料中不存在，不能审核！").arg(number));
    if (k.purchase()) {
        if (!exists(QStringLiteral("select id from jxc_ghsxx where ghs_sn=:c limit 1"), db::Params::of({{"c", h.party}})))
            return refuse(QStringLiteral("单据%1的供货商在供货商资料中不存在，不能审核！").arg(number));
    } else if (!exists(QStringLiteral("select id from jxc_khxx where kh_sn=:c limit 1"), db::Params::of({{"c", h.party}}))) {
        return refuse(QStringLiteral("单据%1的客户在客户资料中不存在，不能审核！").arg(number));
    }
    const db::Result missing = accountDb().queryNative(
        QStringLiteral("select b.g_sn from %1 b where b.gl_djh=:n and not exists "
                       "(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id limit 1")
            .arg(S(k.lines)),
        n);
    if (!missing.rows.isEmpty())
        return refuse(QStringLiteral("单据%1中的商品“%2”在商品资料中不存在，不能审核！")
                          .arg(number, missing.rows[0][0].toString()));
    return true;
}

// Clears an approved mark the caller may have written before a refusal, as
// long as nothing has been posted under the number.
void unmarkIfUnposted(const TradeKind& k, const QString& number)
{
    const db::Params n = db::Params::of({{"n", number}});
    if (exists(QStringLiteral("select id from jxc_goodslist where gl_djh=:n limit 1"), n))
        return;
    accountDb().execNative(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=:n and %2=1")
                               .arg(S(k.head), S(k.status), S(k.checker), S(k.chkrq)),
                           n);
}

void appendBalanceRow(const TradeKind& k, const QString& number, const Head& h)
{
    const bool asPaid = h.settle == QLatin1String("0");
    double balance = getBalanceBefore(h.party, S(k.partyType), QStringLiteral("0"), h.date).toDouble();
    if (!asPaid)
        balance = ledger::round6(balance + h.due - h.paid);
    accountDb().execNative(
        QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_djtxt,k_yfje,k_sfje,k_yhje,"
                       "k_qcje,k_ljje,k_fkfs,k_flag,k_note,u_sn,a_name) values (:n,:d,:t,:p,:k,:kt,:yf,:sf,0,0,:lj,"
                       "'',1,:note,:u,:a)"),
        db::Params::of({{"n", number},
               {"d", h.date},
               {"t", S(k.partyType)},
               {"p", h.party},
               {"k", S(k.kind)},
               {"kt", S(k.kindText)},
               {"yf", asPaid ? h.paid : h.due},
               {"sf", h.paid},
               {"lj", balance},
               {"note", h.note},
               {"u", h.handler},
               {"a", h.enteredBy}}));
    recalcBalances(h.party, S(k.partyType), h.date);
}

void insertLedgerRows(const TradeKind& k, const QString& number, const Head& h)
{
    const QString sg = k.sign < 0 ? QStringLiteral("-1*") : QString();
    QString cols = QStringLiteral(
        "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,"
        "gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,t_ph,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
        "gl_sqsl,gl_sqje,ck_sn,ck_name,u_name");
    QString name = QStringLiteral("d.g_name");
    QString profit = QStringLiteral("0");
    QString party = QStringLiteral("(select ghs_name from jxc_ghsxx where ghs_sn=c.ghs_sn order by id limit 1)");
    QString address = QStringLiteral("''");
    QString extraCols, extraVals;
    if (k.trade == Trade::Sale) {
        name = QStringLiteral("d.g_name||coalesce(b.t_zp,'')");
        profit = QStringLiteral("coalesce(b.ls_zje,0)-coalesce(b.ls_zcb,0)");
        extraCols = QStringLiteral(",g_xlh,gl_cbj,gl_zcb,gl_dzl");
        extraVals = QStringLiteral(",b.g_xlh,b.ls_cbj,b.ls_zcb,b.ls_dzl");
    } else if (k.trade == Trade::CustomerReturn) {
        profit = QStringLiteral("coalesce(b.th_zcb,0)-coalesce(b.th_zje,0)");
        extraCols = QStringLiteral(",g_xlh,gl_cbj,gl_zcb");
        extraVals = QStringLiteral(",b.g_xlh,b.th_cbj,-1*b.th_zcb");
    }
    if (!k.purchase()) {
        party = QStringLiteral("(select kh_name from jxc_khxx where kh_sn=c.kh_sn order by id limit 1)");
        address = QStringLiteral("(select kh_address from jxc_khxx where kh_sn=c.kh_sn order by id limit 1)");
    }
    const QString sql =
        QStringLiteral(
            "insert into jxc_goodslist (%1%2) select :flag,b.gl_djh,c.%3,b.g_sn,%4,d.g_jm,d.dw_name,b.%5,"
            "%6b.%7,%6b.%8,%9,b.a_name,c.%10,%11,d.gg_name,d.color_name,b.%7,%12,0,b.t_ph,c.%13,0,d.g_pjjj,0,"
            ":checker,:today,0,0,c.ck_sn,(select ck_name from jxc_ckxx where ck_sn=c.ck_sn order by id limit 1),"
            "(select u_name from jxc_user where u_sn=c.u_sn order by id limit 1)%14 "
            "from %15 b join %16 c on c.id=:hid "
            "join jxc_goods d on d.id=(select min(id) from jxc_goods where g_sn=b.g_sn) "
            "where b.gl_djh=:n order by b.id")
            .arg(cols, extraCols, S(k.date), name, S(k.price), sg, S(k.qty), S(k.amount), profit)
            .arg(S(k.partyCol), party, address, S(k.note), extraVals, S(k.lines), S(k.head));
    accountDb().execNative(sql, db::Params::of({{"flag", S(k.flag)},
                                       {"checker", curAdminName},
                                       {"today", ledger::today()},
                                       {"hid", h.id},
                                       {"n", number}}));
    if (k.trade == Trade::Sale)
        accountDb().execNative(
            QStringLiteral("update jxc_goodslist set gl_lr=gl_zje where g_sn='00000000' and gl_djh=:n"),
            db::Params::of({{"n", number}}));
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

// Stock table, goods totals and running columns for each posted line.
int postLines(const TradeKind& k, const QString& number, const Head& h)
{
    const db::Result rows = accountDb().queryNative(
        QStringLiteral("select id,g_sn,gl_sl,gl_dj,gl_cbj,ck_sn,gl_kdrq from jxc_goodslist "
                       "where gl_djh=:n and g_sn<>'00000000' order by id"),
        db::Params::of({{"n", number}}));
    int lineNo = 0;
    for (const auto& r : rows.rows) {
        const QString goods = r[1].toString();
        const double s = num(r[2]);
        const double price = num(r[3]);
        const QString warehouse = r[5].toString();
        if (k.purchase()) {
            ledger::moveStock(goods, warehouse, s, 0, price);
            ledger::recalcPair(goods, warehouse, r[6].toString(), S(k.flag));
            // One write of the goods row, its new average included (that
            // reads the stock rows only, already final here).
            db::Params p;
            p.positional = {s, k.trade == Trade::PurchaseReceipt ? 1 : -1};
            if (k.trade == Trade::PurchaseReceipt)
                p.positional << price << h.party;
            p.positional << ledger::goodsAverageOr(goods, price) << goods;
            static const QString receiptSql = QStringLiteral(
                "update jxc_goods set g_kc=round(coalesce(g_kc,0)+?,6),g_cgpl=coalesce(g_cgpl,0)+?,g_scjj=?,ghs_sn=?,"
                "g_pjjj=? where g_sn=?");
            static const QString returnSql = QStringLiteral(
                "update jxc_goods set g_kc=round(coalesce(g_kc,0)+?,6),g_cgpl=coalesce(g_cgpl,0)+?,g_pjjj=? "
                "where g_sn=?");
            accountDb().execNative(k.trade == Trade::PurchaseReceipt ? receiptSql : returnSql, p);
        } else {
            ledger::moveStock(goods, warehouse, -s, s, num(r[4]));
            db::Params p;
            p.positional = {s, goods};
            accountDb().execNative(QStringLiteral("update jxc_goods set g_kc=round(coalesce(g_kc,0)-?,6),"
                                                  "g_xspl=coalesce(g_xspl,0)+1 where g_sn=?"),
                                   p);
            ledger::recalcPair(goods, warehouse, r[6].toString(), S(k.flag));
            if (k.trade == Trade::Sale)
                keepCustomerQuote(h.party, goods, price);
        }
        ++lineNo;
        if (posting_testing::afterLine)
            posting_testing::afterLine(lineNo);
    }
    return lineNo;
}

QString logText(const TradeKind& k, const QString& number, int n)
{
    switch (k.trade) {
    case Trade::PurchaseReceipt:
        return QStringLiteral("进货单%1通过审核，共%2种商品").arg(number).arg(n);
    case Trade::PurchaseReturn:
        return QStringLiteral("采购退货单%1通过审核，共%2种商品").arg(number).arg(n);
    case Trade::Sale:
        return QStringLiteral("审核销售单%1，共%2种商品").arg(number).arg(n);
    case Trade::CustomerReturn:
        return QStringLiteral("顾客退货单%1通过审核，共%2种商品").arg(number).arg(n);
    }
    return {};
}

bool approve(const TradeKind& k, const QString& number)
{
    g_refusal.clear();
    db::Connection& c = accountDb();
    db::Transaction t(c);   // immediate: concurrent approvals wait for each other
    Head h;
    if (!readHead(k, number, h))
        return refuse(QStringLiteral("单据%1不存在，不能审核！").arg(number));
    if (!checkDocument(k, number, h)) {
        unmarkIfUnposted(k, number);
        t.commit();
        return false;
    }
    c.execNative(QStringLiteral("update %1 set %2=1,%3=:who,%4=:today where id=:id")
                     .arg(S(k.head), S(k.status), S(k.checker), S(k.chkrq)),
                 db::Params::of({{"who", curAdminName}, {"today", ledger::today()}, {"id", h.id}}));
    appendBalanceRow(k, number, h);
    insertLedgerRows(k, number, h);
    const int n = postLines(k, number, h);
    writeLog(logText(k, number, n));
    t.commit();
    return true;
}

}  // namespace

QString postApproval(const DocKindDef& kind, const QString& number)
{
    const TradeKind* k = nullptr;
    for (const TradeKind* t : {&kPurchaseReceipt, &kPurchaseReturn, &kSale, &kCustomerReturn})
        if (kind.key == QLatin1String(t->kind))
            k = t;
    if (!k)
        return QStringLiteral("单据%1的类型不能审核！").arg(number);
    return approve(*k, number) ? QString() : g_refusal;
}

namespace {
bool approveShowing(const char* key, const QString& number)
{
    const QString refusal = postApproval(dockinds::byKey(QString::fromLatin1(key)), number);
    if (!refusal.isEmpty())
        Ui::get().notice(refusal);
    return refusal.isEmpty();
}
}  // namespace

bool approvePurchaseReceipt(const QString& number) { return approveShowing("CJ", number); }
bool approvePurchaseReturn(const QString& number) { return approveShowing("CT", number); }
bool approveSale(const QString& number) { return approveShowing("XS", number); }
bool approveCustomerReturn(const QString& number) { return approveShowing("XT", number); }
