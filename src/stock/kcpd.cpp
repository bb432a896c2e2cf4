/*
 * Runs the stocktake window, where counted quantities are set against the book quantities of a
 * warehouse. Every line keeps both numbers, and its amount is the value of the difference. The
 * lines of a draft live in jxc_kcpdsp under the document number and the operator, and the totals
 * on the panel are read back from there after changes. A stocktake may be neither saved nor
 * approved once its goods have moved after its date, since the book quantities would no longer
 * hold. One command also un-approves the other documents that follow the latest stocktake.
 */
#include "stock/kcpd.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/proposals.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "coreui/unapprove.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
StockTexts stocktakeTexts()
{
    StockTexts t;
    t.noLines = QStringLiteral("单据中没有业务发生，不能保存！");
    t.noWarehouse = QStringLiteral("请选择仓库！");
    t.askApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存盘点查询”功能中取消审核！");
    t.askPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                                  "单据”面板中，进行修改及审核操作！");
    return t;
}
}  // namespace

// Returns the book quantity and the unit cost. The date matters only for goods without a stock row
// in the warehouse: they have a book quantity of 0 and take their cost from getCostPrice.
QPair<double, double> TF_Kcpd::bookAndCost(const QString& goods, const QString& warehouse, const QString& date)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn=:g and ck_sn=:w order by id limit 1"),
        db::Params::of({{"g", goods}, {"w", warehouse}}));
    if (r.rows.isEmpty())
        return {0, getCostPrice(goods, warehouse, date.left(10))};
    return {r.rows[0][0].toDouble(), r.rows[0][1].toDouble()};
}

// The quantity is the count itself, while the amount values the difference: 8 counted against 10
// in the book at a cost of 5 gives (8 - 10) * 5 = -10, a loss. The book quantity travels in extra
// as kc_sl, as the stock may change later.
docs::Line TF_Kcpd::countedLine(const QString& goods, double counted, double book, double cost)
{
    docs::Line l;
    l.goods = goods;
    l.price = cost;
    l.qty = counted;
    l.amount = (counted - book) * cost;
    if (isTrue(sysParams.cs_zjews))
        l.amount = roundTo(l.amount, totalDecimals());
    l.extra = {{QStringLiteral("kc_sl"), book}};
    return l;
}

TF_Kcpd::TF_Kcpd(QWidget* parent) : TF_StockDoc(describe(), stocktakeTexts(), parent)
{
    setObjectName(QStringLiteral("F_Kcpd"));
    actions->onTrigger(actions->named(QStringLiteral("btnInOut")), [this] { btnInOutClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnUnChkAll")), [this] { btnUnChkAllClick(); });
}

void TF_Kcpd::updateBottomJe()
{
    setButtons();
    // An empty document yields 0 for both sums through coalesce.
    const db::Result r = accountDb().query(
        QStringLiteral("select coalesce(sum(pd_sl),0),coalesce(sum(kc_sl),0) from jxc_kcpdsp where gl_djh=:n and a_name=:op"),
        db::Params::of({{"n", entry->jsn->text()}, {"op", curAdminName}}));
    // A setting outside 0 to 6 falls back to 2 decimals.
    const int d = qtyDecimals >= 0 && qtyDecimals <= 6 ? qtyDecimals : 2;
    entry->countedQty->setText(QString::number(r.rows.value(0).value(0).toDouble(), 'f', d));
    entry->bookQty->setText(QString::number(r.rows.value(0).value(1).toDouble(), 'f', d));
}

// Reads the two boxes filled by updateBottomJe, so that must have run after the last change of
// lines.
void TF_Kcpd::headExtras(docs::Head& h) const
{
    // the totals as the panel shows them; approval sums them again
    h.extra = {{QStringLiteral("pd_sl"), entry->countedQty->text().toDouble()},
               {QStringLiteral("kc_sl"), entry->bookQty->text().toDouble()}};
}

// Returns an empty string when the stocktake still stands. The bound is the end of its day, so
// movements on the day itself do not void it. Rows without a document number are passed over.
QString TF_Kcpd::voidReason(const QString& number, const QString& date, const QString& warehouse)
{
    const QString moved = getScalar(
        QStringLiteral("select gl_kdrq from jxc_goodslist where gl_djh<>'' and ck_sn=:w and gl_kdrq>:d and g_sn in "
                       "(select distinct g_sn from jxc_kcpdsp where gl_djh=:n) order by id limit 1"),
        db::Params::of({{"w", warehouse}, {"d", date.left(10) + QStringLiteral(" 23:59:59")}, {"n", number}}));
    if (moved.isEmpty())
        return {};
    return QStringLiteral("在【%1】日期之后盘点的商品已发生业务，\r\n\r\n不能盘点，该盘点单 %2 已作废！").arg(date.left(10), number);
}

QString TF_Kcpd::approvalRefusal(const QString& number, const QString& date)
{
    // Taken from the stored document, because the window may have another warehouse selected.
    const QString warehouse = getScalar(QStringLiteral("select ck_sn from jxc_kcpd where gl_djh=:n order by id desc limit 1"),
                                        db::Params::of({{"n", number}}));
    return voidReason(number, date, warehouse);
}

// An empty result lets the save go on. A later stocktake of the same warehouse blocks it whatever
// goods it covered; later movements block it only for goods on this operator's draft.
QString TF_Kcpd::saveRefusal() const
{
    const QString date = docDate();
    const QString warehouse = warehouseKey();
    if (!getScalar(QStringLiteral("select pd_rq from jxc_kcpd where ck_sn=:w and pd_rq>:d limit 1"),
                   db::Params::of({{"w", warehouse}, {"d", date}}))
             .isEmpty())
        return QStringLiteral("在【%1】日期之后已有盘点单，不能再次盘点！").arg(date);
    if (!getScalar(QStringLiteral("select gl_kdrq from jxc_goodslist where ck_sn=:w and gl_kdrq>:d and g_sn in "
                                  "(select distinct g_sn from jxc_kcpdsp where gl_djh=:n and a_name=:op) order by id limit 1"),
                   db::Params::of({{"w", warehouse},
                                   {"d", date + QStringLiteral(" 23:59:59")},
                                   {"n", entry->jsn->text()},
                                   {"op", curAdminName}}))
             .isEmpty())
        return QStringLiteral("在【%1】日期之后盘点的商品已发生业务，不能盘点！").arg(date);
    return {};
}

// The totals come from the stored lines, so they are summed again only after the base class has
// deleted.
void TF_Kcpd::btnDelClick()
{
    TF_StockDoc::btnDelClick();
    updateBottomJe();
}

// The code may be the goods number or the barcode. If several goods match, the lowest number wins;
// no match gives an empty string.
QString TF_Kcpd::goodsOfCode(const QString& code) const
{
    // any goods of the code: a goods without a stock row is counted from 0
    return getScalar(QStringLiteral("select g_sn from jxc_goods where g_sn=:c or g_sptm=:c order by g_sn limit 1"),
                     db::Params::of({{"c", code}}));
}

// One line per goods, since each line subtracts the whole book quantity. With 10 in the book,
// counts of 4 and 6 on two lines would give -6 and -4 instead of no difference.
bool TF_Kcpd::mayTakeOneMore(const QString& goods)
{
    if (getScalar(QStringLiteral("select id from jxc_kcpdsp where g_sn=:g and gl_djh=:n limit 1"),
                  db::Params::of({{"g", goods}, {"n", entry->jsn->text()}}))
            .isEmpty())
        return true;
    showMessage(QStringLiteral("该商品已经存在，不能重复盘点！"));
    return false;
}

docs::Outcome TF_Kcpd::addScanned(const QString& goods)
{
    const auto [book, cost] = bookAndCost(goods, warehouseKey(), docDate());
    // counted at the book quantity: no difference yet
    return docs::addDraftLine(def(), entry->jsn->text(), docDate(), countedLine(goods, book, book, cost));
}

void TF_Kcpd::btnInOutClick()
{
    if (entry->comCk->count() == 0) {
        showMessage(texts().noWarehouses);
        return;
    }
    Forms::showByClassName(QStringLiteral("TF_Kcpd_Import"));
    openGridViewData(entry->jsn->text());
    updateBottomJe();
}

// The selected row only has to exist; the starting point is the approved stocktake with the latest
// date, whichever is selected. That stocktake itself stays approved.
void TF_Kcpd::btnUnChkAllClick()
{
    if (currentView() != 0) {
        showMessage(QStringLiteral("取消审核操作只能在“单据表”进行。"));
        return;
    }
    if (selectedQueryNumber().isEmpty())
        return;
    const db::Result last = accountDb().query(
        QStringLiteral("select gl_djh,pd_rq from jxc_kcpd where pd_status=1 order by pd_rq desc,id desc limit 1"));
    if (last.rows.isEmpty())
        return;
    const QString number = last.rows[0][0].toString();
    const QString date = last.rows[0][1].toString();
    if (!Ui::get().ask(QStringLiteral("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：%1，开单日期：%2，\r\n\r\n"
                                      "之后的所有其他业务单据，确认吗？")
                           .arg(number, date)))
        return;
    // newest first: a later document never holds stock an earlier one's
    // un-approval must take back
    const db::Result later = accountDb().query(
        QStringLiteral("select gl_djh,max(id) as last_id from jxc_goodslist where gl_flag<>'pd' and gl_flag<>'qc' and "
                       "gl_djh<>'' and gl_kdrq>:d group by gl_djh order by max(gl_kdrq) desc,last_id desc"),
        db::Params::of({{"d", date}}));
    int done = 0;
    for (const auto& row : later.rows) {
        const QString n = row[0].toString();
        // The first two characters of a number are the key of its kind. Numbers of an unknown kind
        // and stocktakes are left alone.
        if (!dockinds::find(n.left(2)) || n.left(2) == QLatin1String("PD"))
            continue;
        // A document that cannot be un-approved does not stop the loop. The message gives all rows
        // found and those undone: of 5 found, with one skipped and one failed, it reports 5 and 3.
        if (unapproveShowing(n.left(2), n, false))
            ++done;
    }
    showMessage(QStringLiteral("取消审核完成，共%1个单据，\r\n\r\n取消审核 %2 个单据。").arg(later.rows.size()).arg(done));
    searchQuery();
}
