// The purchase windows as a clerk reads them: both query pages open on the
// same period, a pending document whose handler was deleted stays listed
// with the reason it cannot be approved, a refused future date leaves the
// number of the date shown, and the kept date-change dialog opens on its
// date every time.
#include "coreui/modidateparty.h"
#include "platform/os/clock.h"
#include "purchasefixture.h"
#include "purchasing/cgth.h"
#include "support/clerkkeys.h"
#include "support/gridcuts.h"
#include "purchasing/cgth_sele.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using PurchaseScreen = PurchaseFixture;

TEST_F(PurchaseScreen, BothQueryPagesOpenOnThisMonth)
{
    const QDate t = Clock::today();
    for (const char* cls : {"TF_Cgjh", "TF_Cgth"}) {
        SCOPED_TRACE(cls);
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        EXPECT_EQ(w->query->tdate1->date(), QDate(t.year(), t.month(), 1));
        EXPECT_EQ(w->query->tdate2->date(), t);
    }
}

TEST_F(PurchaseScreen, PendingDocumentOfADeletedHandlerStaysListedWithTheReason)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString number = savedPending("CJ", w->entry->jsn->text(), Clock::today().toString("yyyy-MM-dd"),
                                        {line("G001", 10, 2)}, 0);
    exec("delete from jxc_user where u_sn='100001'");
    w->cxPage->setCurrentIndex(1);
    db::Dataset& q = F_DataModule->Q_Shdj;
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("gl_djh").asString(), number);
    EXPECT_EQ(q.fieldByName("u_name").asString(), "经办人已删除，不能审核");
}

// The date field left for the question (as a click on the box leaves it)
// drew the refused date's number; No brings back today and its number.
TEST_F(PurchaseScreen, RefusedFutureDateLeavesTheNumberOfTheDateShown)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString today = w->entry->jsn->text();
    ui->onAsk = [&](const QString&) { w->dateCgExit(); };
    ui->answers.enqueue(Ui::No);
    w->entry->dateCg->setDate(Clock::today().addDays(3));
    ui->onAsk = nullptr;
    EXPECT_EQ(w->entry->dateCg->date(), Clock::today());
    EXPECT_EQ(w->entry->jsn->text().mid(2, 6), today.mid(2, 6));
}

TEST_F(PurchaseScreen, DateChangeDialogOpensOnItsDateEveryTime)
{
    TF_Cgjh* w = openReceiptWindow();
    savedPending("CJ", w->entry->jsn->text(), Clock::today().toString("yyyy-MM-dd"), {line("G001", 10, 2)}, 0);
    w->cxPage->setCurrentIndex(1);
    clerk::showActive(w);
    int opened = 0;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_ModiDateParty*>(m);
        if (!d)
            return 0;
        ++opened;
        clerk::showActive(d);
        EXPECT_EQ(QApplication::focusWidget(), d->dateCg) << opened;
        d->btnExit->setFocus();   // left elsewhere: the next opening starts on the date again
        d->hide();
        return 0;
    };
    w->btn_DateClick();
    w->btn_DateClick();
    ui->onModal = nullptr;
    EXPECT_EQ(opened, 2);
    w->hide();
}

}  // namespace

namespace {
// The purchase return's line dialog lists the goods' last approved
// receipts as the other grids show them: money with its sign and
// separators, dates whole, none of it cut.
TEST_F(PurchaseScreen, ReturnLineDialogShowsItsHistoryFormatted)
{
    const DocKindDef& k = dockinds::byKey("CJ");
    docs::Line dear, many;
    dear.goods = many.goods = "G001";
    dear.price = 999999999.99;
    dear.qty = 1;
    dear.amount = many.amount = 999999999.99;
    many.price = 0.01;
    many.qty = 99999999999.0;
    const QString n = savedPending("CJ", docs::freshNumber(k, "2026-03-15"), "2026-03-15", {dear, many}, 0);
    ASSERT_TRUE(docs::approve(k, docs::Doc{n, 0}, {}, [](const QString&) { return true; }).ok());

    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    auto* d = static_cast<TF_Cgth_Sele*>(Forms::byClassName("TF_Cgth_Sele"));
    goodsAddFrom = "cgth";
    editMode = "cgth_add";
    curGoodsSn = "G001";
    d->FormActivate();
    d->show();
    QApplication::processEvents();
    DataGrid* g = d->cxGridView;
    EXPECT_TRUE(g->isVisible());
    ASSERT_EQ(g->model()->rowCount(), 2);   // the newest line first
    EXPECT_EQ(g->cellText(1, "j_jhrq"), "2026-03-15");
    EXPECT_EQ(g->cellText(1, "jh_dj"), "￥999,999,999.99");
    EXPECT_EQ(g->cellText(0, "jh_sl"), "99999999999.00");
    EXPECT_EQ(g->cellText(0, "jh_zje"), "￥999,999,999.99");
    EXPECT_EQ(gridcuts::of(g).join('\n').toStdString(), "");
    shot(d, "cgth_sele_history");
    d->hide();
    editMode.clear();
    curGoodsSn.clear();
}
}  // namespace

namespace {
// A supplier's name longer than its box shows from its start, as the clerk
// reads it, and whole when the mouse rests on it.
TEST_F(PurchaseScreen, LongSupplierNameShowsFromItsStart)
{
    const QString name = QStringLiteral("岚禾市东城区新世纪五金机电设备批发零售有限责任公司第二分公司驻城南工业园区机电设备与五金配件联合采购供应中心");
    exec("update jxc_ghsxx set ghs_name='" + name + "' where ghs_sn='100001'");
    TF_Cgjh* w = openReceiptWindow();
    w->resize(1000, 640);
    w->show();
    QApplication::processEvents();
    ASSERT_EQ(w->entry->partyBox->text(), name);
    EXPECT_LT(w->entry->partyBox->width(), w->entry->partyBox->fontMetrics().horizontalAdvance(name));
    EXPECT_EQ(w->entry->partyBox->cursorPosition(), 0);
    EXPECT_EQ(w->entry->partyBox->toolTip(), name);
    w->hide();
}
}  // namespace
