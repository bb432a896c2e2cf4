#include "core/uncheck.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/stockcheck.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/ui/ui.h"

#include <QMap>
#include <QPair>

namespace uncheck_testing {
void (*afterStep)(int) = nullptr;
}

namespace {

enum class StockCheck { None, BeforeConfirm, AfterConfirm };
enum class Wh { Head, Row };

struct UnKind {
    const char* kind;
    const char* flag;
    const char* module;
    int right;
    const char* noRight;
    const char* head;
    const char* status;
    const char* checker;
    const char* chkrq;
    const char* dateCol;     // empty: the head has no date/warehouse read
    const char* partyCol;    // trade kinds: the party of the balance chain
    const char* partyType;
    bool approver;           // kinds with an approver column
    StockCheck stockCheck;
    bool skipDiscount;
    Wh wh;
    int stockSign;           // kc_sl += stockSign * s
    bool sold;               // kc_xssl -= s
    int goodsSign;           // g_kc += goodsSign * s (0: untouched)
    const char* counter;     // goods counter moved per row
    int counterStep;
    bool average;            // g_pjjj from the goods average afterwards
    const char* log;
};

const UnKind kCJ{"CJ", "cj", "cggl", 12, "您没有取消审核采购进货单的权限！", "jxc_jhd", "j_status", "j_checker",
                 "j_chkrq", "j_jhrq", "ghs_sn", "ghs", true, StockCheck::BeforeConfirm, true, Wh::Head, -1,
                 false, -1, "g_cgpl", -1, true, "取消审核采购入库单："};
const UnKind kCT{"CT", "ct", "cggl", 13, "您没有取消审核采购退货单的权限！", "jxc_thd", "th_status", "th_checker",
                 "th_chkrq", "th_thrq", "ghs_sn", "ghs", true, StockCheck::None, true, Wh::Row, -1, false, -1,
                 "g_cgpl", 1, true, "取消审核采购退货单："};
const UnKind kSC{"SC", "sc", "cggl", 14, "您没有取消审核生产入库单的权限！", "jxc_scrkd", "sc_status",
                 "sc_checker", "sc_chkrq", "sc_rq", "", "", true, StockCheck::BeforeConfirm, false, Wh::Head, -1,
                 false, -1, "", 0, true, "取消审核生产入库单："};
const UnKind kST{"ST", "st", "cggl", 15, "您没有取消审核生产退库单的权限！", "jxc_scrkd", "sc_status",
                 "sc_checker", "sc_chkrq", "sc_rq", "", "", true, StockCheck::None, false, Wh::Head, -1, false, -1,
                 "", 0, true, "取消审核次品返工单："};
const UnKind kXS{"XS", "xs", "xsgl", 12, "您没有取消审核商品销售单的权限！", "jxc_lsxsd", "ls_status",
                 "ls_checker", "ls_chkrq", "ls_xsrq", "kh_sn", "kh", true, StockCheck::None, true, Wh::Row, 1,
                 true, 1, "g_xspl", -1, false, "取消审核商品销售单："};
const UnKind kXT{"XT", "xt", "xsgl", 13, "您没有取消审核顾客退货单的权限！", "jxc_xsthd", "th_status",
                 "th_checker", "th_chkrq", "th_xsrq", "kh_sn", "kh", true, StockCheck::AfterConfirm, true,
                 Wh::Head, 1, true, 1, "", 0, false, "取消审核顾客退货单："};
const UnKind kLY{"LY", "ly", "xsgl", 14, "您没有取消审核部门领用单的权限！", "jxc_bmlyd", "ly_status",
                 "ly_checker", "ly_chkrq", "ly_rq", "", "", true, StockCheck::None, true, Wh::Head, 1, false, 1,
                 "", 0, false, "取消审核部门领用单："};
const UnKind kLT{"LT", "lt", "xsgl", 15, "您没有取消审核部门退回单的权限！", "jxc_bmlyd", "ly_status",
                 "ly_checker", "ly_chkrq", "ly_rq", "", "", true, StockCheck::BeforeConfirm, true, Wh::Head, 1,
                 false, 1, "", 0, false, "取消审核部门退回单："};
const UnKind kPD{"PD", "pd", "kcgl", 10, "您没有取消审核库存盘点单的权限！", "jxc_kcpd", "pd_status",
                 "pd_checker", "pd_chkrq", "pd_rq", "", "", false, StockCheck::None, false, Wh::Row, -1, false,
                 -1, "", 0, false, "取消审核库存盘点单："};
const UnKind kDB{"DB", "db", "kcgl", 9, "您没有取消审核库存调拨单的权限！", "jxc_kcdbd", "db_status",
                 "db_checker", "db_chkrq", "", "", "", false, StockCheck::None, false, Wh::Row, -1, false, 0, "",
                 0, false, "取消审核库存调拨单"};
const UnKind kBS{"BS", "bs", "kcgl", 11, "您没有取消审核商品报损单的权限！", "jxc_bsd", "bs_status",
                 "bs_checker", "bs_chkrq", "", "", "", false, StockCheck::None, false, Wh::Row, -1, false, -1, "",
                 0, false, "取消审核商品报损单"};
const UnKind kBY{"BY", "by", "kcgl", 11, "您没有取消审核商品报溢单的权限！", "jxc_byd", "by_status",
                 "by_checker", "by_chkrq", "", "", "", false, StockCheck::None, false, Wh::Row, -1, false, -1, "",
                 0, false, "取消审核商品报溢单"};

QString S(const char* s) { return QString::fromUtf8(s); }


double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The shortage answer: empty goes on; with cs_kc on a question, else a
// refusal.
bool stockCheckPasses(const UnKind& k, const QString& number, const QString& warehouse)
{
    const QString msg = checkStockForDoc(number, warehouse, S(k.kind));
    if (msg.isEmpty())
        return true;
    if (isTrue(sysParams.cs_kc))
        return Ui::get().ask(msg);
    Ui::get().notice(msg);
    return false;
}

struct HeadInfo {
    QString date, warehouse, party, approver;
};

void unapprove(const UnKind& k, const QString& number)
{
    if (!hasRight(S(k.module), k.right)) {
        Ui::get().notice(S(k.noRight));
        return;
    }
    db::Connection& c = accountDb();
    const db::Params n = db::Params::of({{"n", number}});

    // Only an approved document can be un-approved.
    HeadInfo h;
    {
        QString cols = QStringLiteral("id");
        if (*k.dateCol)
            cols += QStringLiteral(",%1,ck_sn").arg(S(k.dateCol));
        if (*k.partyCol)
            cols += ',' + S(k.partyCol);
        if (k.approver)
            cols += ',' + S(k.checker);
        const db::Result r = c.queryNative(
            QStringLiteral("select %1 from %2 where %3=1 and gl_djh=:n order by id desc limit 1")
                .arg(cols, S(k.head), S(k.status)),
            n);
        if (r.rows.isEmpty()) {
            Ui::get().notice(QStringLiteral("单据%1不是已审核单据，不能取消审核！").arg(number));
            return;
        }
        int i = 1;
        if (*k.dateCol) {
            h.date = r.rows[0][i++].toString();
            h.warehouse = r.rows[0][i++].toString();
        }
        if (*k.partyCol)
            h.party = r.rows[0][i++].toString();
        if (k.approver)
            h.approver = r.rows[0][i++].toString();
    }

    if (k.approver && curRoleSn != QLatin1String("100001") && curAdminName != h.approver &&
        !allowUnapproveByOther(S(k.module), k.right, h.approver))
        return;

    if (QLatin1String(k.kind) == QLatin1String("PD")) {
        const QString lastId = c.queryNative(
            QStringLiteral("select coalesce(max(id),0) from jxc_goodslist where gl_djh=:n"), n).rows[0][0].toString();
        const db::Result later = c.queryNative(
            QStringLiteral("select gl_djh from jxc_goodslist where ck_sn=:c and gl_kdrq>=:d and id>:i "
                           "and g_sn in (select distinct g_sn from jxc_kcpdsp where gl_djh=:n) order by id limit 1"),
            db::Params::of({{"c", h.warehouse}, {"d", h.date + QStringLiteral(" 23:59:59")}, {"i", lastId.toLongLong()},
                   {"n", number}}));
        if (!later.rows.isEmpty()) {
            Ui::get().notice(QStringLiteral("在【") + h.date + QStringLiteral("】日期之后盘点商品已发生业务，") +
                             QStringLiteral("\r\n\r\n") + QStringLiteral("单号为：【") + later.rows[0][0].toString() +
                             QStringLiteral("】，") + QStringLiteral("\r\n\r\n") + QStringLiteral("该盘点单 ") + number +
                             QStringLiteral(" 不能撤销！"));
            return;
        }
    } else {
        const QString allowed = checkUnapproveAllowed(number);
        if (allowed != QLatin1String("ok")) {
            Ui::get().notice(allowed);
            return;
        }
    }

    if (k.stockCheck == StockCheck::BeforeConfirm && !stockCheckPasses(k, number, h.warehouse))
        return;
    if (passFlag != QLatin1String("kcpd")) {
        const QString question = QLatin1String(k.kind) == QLatin1String("PD")
                                     ? QStringLiteral("您的操作将取消当前的单据，确认吗？")
                                     : QStringLiteral("您的操作将取消当前选中的已审核单据：") + number +
                                           QStringLiteral("，确认吗？");
        if (!Ui::get().ask(question))
            return;
    }
    if (k.stockCheck == StockCheck::AfterConfirm && !stockCheckPasses(k, number, h.warehouse))
        return;

    db::Transaction t(c);
    // Leftover unapproved copies under the same number.
    c.execNative(QStringLiteral("delete from %1 where %2=0 and gl_djh=:n").arg(S(k.head), S(k.status)), n);

    const db::Result rows = c.queryNative(
        QStringLiteral("select id,g_sn,ck_sn,gl_sl,gl_dj,gl_kdrq,id2 from jxc_goodslist where gl_djh=:n%1 order by id")
            .arg(k.skipDiscount ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
        n);
    // Each goods/warehouse pair is recalculated once, after the rows are
    // gone, from the earliest date the document touched it.
    QMap<QPair<QString, QString>, QString> pairs;
    QMap<QString, double> lastPrice;   // goods -> price of its last row
    int step = 0;
    QString goodsSql = QStringLiteral("update jxc_goods set g_kc=round(coalesce(g_kc,0)+?,6)");
    if (*k.counter)
        goodsSql += QStringLiteral(",%1=coalesce(%1,0)+(%2)").arg(S(k.counter)).arg(k.counterStep);
    goodsSql += QStringLiteral(" where g_sn=?");
    for (const auto& r : rows.rows) {
        const QString goods = r[1].toString();
        const QString rowWh = r[2].toString();
        const double s = num(r[3]);
        const QString wh = k.wh == Wh::Head ? h.warehouse : rowWh;
        ledger::moveStockExisting(goods, wh, k.stockSign * s, k.sold ? -s : 0);
        if (k.goodsSign != 0 || *k.counter) {
            db::Params p;
            p.positional = {k.goodsSign * s, goods};
            c.execNative(goodsSql, p);
        }
        if (QLatin1String(k.kind) == QLatin1String("LT") && !r[6].isNull())
            c.execNative(QStringLiteral("update jxc_bmlysp set ly_hhsl=round(coalesce(ly_hhsl,0)+:s,6) where id=:i"),
                         db::Params::of({{"s", s}, {"i", r[6].toLongLong()}}));
        const QString date = r[5].toString();
        const auto key = qMakePair(goods, rowWh);
        if (!pairs.contains(key) || date < pairs[key])
            pairs[key] = date;
        lastPrice[goods] = num(r[4]);
        ++step;
        if (uncheck_testing::afterStep)
            uncheck_testing::afterStep(step);
    }
    c.execNative(QStringLiteral("delete from jxc_goodslist where gl_djh=:n"), n);
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        if (it.key().first == QLatin1String(ledger::discountGoods()))
            continue;
        ledger::recalcPair(it.key().first, it.key().second, it.value(), S(k.flag));
        ++step;
        if (uncheck_testing::afterStep)
            uncheck_testing::afterStep(step);
    }
    if (k.average)
        for (auto it = lastPrice.constBegin(); it != lastPrice.constEnd(); ++it)
            ledger::refreshGoodsAverage(it.key(), it.value());

    c.execNative(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=:n")
                     .arg(S(k.head), S(k.status), S(k.chkrq), S(k.checker)),
                 n);
    if (*k.partyType) {
        c.execNative(QStringLiteral("delete from jxc_ysyfk where gl_djh=:n"), n);
        recalcBalances(h.party, S(k.partyType), h.date);
    }
    writeLog(S(k.log) + number);
    t.commit();
    unCheckResult = QStringLiteral("ok");
}

}  // namespace

void unapprovePurchaseReceipt(const QString& number) { unapprove(kCJ, number); }
void unapprovePurchaseReturn(const QString& number) { unapprove(kCT, number); }
void unapproveProductionReceipt(const QString& number) { unapprove(kSC, number); }
void unapproveRework(const QString& number) { unapprove(kST, number); }
void unapproveSale(const QString& number) { unapprove(kXS, number); }
void unapproveCustomerReturn(const QString& number) { unapprove(kXT, number); }
void unapproveRequisition(const QString& number) { unapprove(kLY, number); }
void unapproveDeptReturn(const QString& number) { unapprove(kLT, number); }
void unapproveStocktake(const QString& number) { unapprove(kPD, number); }
void unapproveTransfer(const QString& number) { unapprove(kDB, number); }
void unapproveLoss(const QString& number) { unapprove(kBS, number); }
void unapproveOverflow(const QString& number) { unapprove(kBY, number); }

QString checkUnapproveAllowed(const QString&) { return QStringLiteral("ok"); }
QString checkDocAllowed(const QString&, const QString&) { return QStringLiteral("ok"); }
bool allowUnapproveByOther(const QString&, int, const QString&) { return true; }
