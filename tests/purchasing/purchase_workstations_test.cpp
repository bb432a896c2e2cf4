// The purchase windows with a second workstation on the same book (its own
// connection, run through the document service): what one window shows may
// have changed under it; it says so, after the transaction has ended, and
// refreshes its page.
#include "core/docservice.h"
#include "coreui/unapprove.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "purchasefixture.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_check.h"
#include "platform/db/windowwait.h"
#include "platform/ui/progress.h"
#include "support/bookwait.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class PurchaseWorkstations : public PurchaseFixture {
protected:
    void TearDown() override
    {
        // no message box was open while a write transaction held the book
        EXPECT_TRUE(ui->shownInTransaction().isEmpty()) << ui->shownInTransaction().join(" | ").toStdString();
        PurchaseFixture::TearDown();
    }
    static const DocKindDef& receipt() { return dockinds::byKey("CJ"); }
    static docs::Ask yes()
    {
        return [](const QString&) { return true; };
    }
    static int count(const QString& sql) { return int(num(sql)); }
    // The window's pending page showing the one pending receipt.
    static void showPending(TF_DocFrame* w)
    {
        w->cxPage->setCurrentIndex(1);
        ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    }
};

// The un-approval through the query page while another workstation
// un-approves the same receipt: the second is refused with a message.
TEST_F(PurchaseWorkstations, UnapprovingAReceiptAnotherWorkstationUnapprovedMeanwhileIsRefused)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString number = savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G001", 10, 2)}, 20);
    ASSERT_TRUE(w->checkDj(number));
    w->cxPage->setCurrentIndex(2);
    ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate("djh", number));

    Workstation other;
    ui->onAsk = [&](const QString&) {
        ui->onAsk = nullptr;
        EXPECT_TRUE(other.run([&] { return docs::unapprove(receipt(), number, yes()); }).ok());
    };
    unCheckResult.clear();
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_TRUE(unCheckResult.isEmpty());
    EXPECT_EQ(ui->lastText(), "单据" + number + "已不是已审核单据（可能已被其他工作站取消审核或删除），不能取消审核！");
    EXPECT_EQ(count("select count(*) from jxc_jhd where j_status=0"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 0);
}

// The same operator on two workstations saving at once under the number
// both drew: the second window's save is refused, nothing is posted twice.
TEST_F(PurchaseWorkstations, SameOperatorSavingOnTwoWorkstationsPostsOnce)
{
    sysParams.cs_shdj = "1";   // saving approves at once
    TF_Cgjh* w = openReceiptWindow();
    const QString number = w->entry->jsn->text();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();

    // the other workstation, logged in as the same operator, saves and
    // approves its receipt under the number its page drew too
    Workstation other;
    other.run([&] {
        const DocKindDef& k = receipt();
        docs::Head h;
        h.party = h.warehouse = h.handler = "100001";
        h.date = "2026-03-15";
        h.paid = 10;
        const docs::Outcome saved = docs::savePending(k, number, h);
        ASSERT_TRUE(saved.ok()) << saved.refusal.toStdString();
        ASSERT_TRUE(docs::approve(k, docs::Doc::pending(saved.id, number), {}, yes()).ok());
    });
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 1);

    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("单据" + number + "已经保存（可能是同一操作员在其他工作站保存的），当前的商品已归入该单据，不能再次保存！"))
        << ui->texts().join(" | ").toStdString();
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 1);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 1);
    // the entry page begins a new document
    EXPECT_NE(w->entry->jsn->text(), number);
    EXPECT_EQ(F_DataModule->Q_Jhsp.recordCount(), 0);
    EXPECT_TRUE(w->entry->btnOK->isEnabled());
}

// A pending page left open while another workstation approved the
// document: a typed price, the line dialog, deleting a line or the head
// are refused with a word, and the page is refreshed.
TEST_F(PurchaseWorkstations, PendingPageEditsOfADocumentApprovedElsewhereAreRefused)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString number = savedPending("CJ", "CJ26031510009", "2026-03-15", {line("G001", 10, 2)}, 20);
    showPending(w);
    Workstation other;
    ASSERT_TRUE(other.run([&] { return docs::approve(receipt(), docs::Doc{number, 0}, {}, yes()); }).ok());
    const QString said = "单据" + number + "已经审核（可能是其他工作站审核的），不能再修改！";

    w->setChange(true, docs::LineField::Price, "99");
    EXPECT_EQ(ui->lastText(), said);
    EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 10);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zje) from jxc_goodslist"), 20);
    // the page was refreshed: the document is no longer pending
    EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 0);

    // a page that still shows it (not refreshed since)
    auto stalePage = [&] {
        F_DataModule->Q_Shdj.setSql("select a.*,0 as wfje,'' as ghs_name,'' as ck_name,'' as u_name from jxc_jhd a");
        F_DataModule->Q_Shdj.open();
        w->setShspList();
        ui->clear();
    };
    stalePage();
    ui->answers.enqueue(Ui::Yes);
    w->btnDeleClick();
    EXPECT_EQ(ui->lastText(), said);
    EXPECT_EQ(count("select count(*) from jxc_jhsp"), 1);

    stalePage();
    ui->answers.enqueue(Ui::Yes);
    w->btn_DeleClick();
    EXPECT_EQ(ui->lastText(), said);
    EXPECT_EQ(count("select count(*) from jxc_jhd where j_status=1"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 2);
}

// Approving through the dialog a document another workstation deleted or
// approved meanwhile: the dialog says so instead of dropping what was typed
// without a word.
TEST_F(PurchaseWorkstations, ApprovalDialogSaysWhenTheDocumentWentElsewhere)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString number = savedPending("CJ", "CJ26031510009", "2026-03-15", {line("G001", 10, 2)}, 20);
    showPending(w);
    Workstation other;
    const qint64 id = F_DataModule->Q_Shdj.fieldByName("id").asInteger();
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgjh_Check*>(m)) {
            c->tsfje->setValue(15);
            // meanwhile the other workstation deletes it
            EXPECT_TRUE(other.run([&] { return docs::deletePending(receipt(), docs::Doc::pending(id, number)); }).ok());
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    EXPECT_TRUE(ui->saw("单据" + number + "已不存在（可能已被其他工作站删除），不能审核！")) << ui->texts().join(" | ").toStdString();
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);

    // a return approved elsewhere
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100001',5,10)");
    exec("update jxc_goods set g_kc=5 where g_sn='G001'");
    const QString back = savedPending("CT", "CT26031510001", "2026-03-15", {line("G001", 10, 1)}, 10);
    zdthDocNo.clear();
    r->FormActivate();
    r->cxPage->setCurrentIndex(1);
    ui->clear();
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgth_Check*>(m)) {
            c->tsfje->setValue(8);
            EXPECT_TRUE(other.run([&] {
                return docs::approve(dockinds::byKey("CT"), docs::Doc{back, 0}, {}, yes());
            }).ok());
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    r->btnRChkClick();
    EXPECT_TRUE(ui->saw("单据" + back + "已经审核（可能是其他工作站审核的），不能重复审核！")) << ui->texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(num("select th_sfje from jxc_thd"), -10);   // approved as saved, once
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 4);
}

// Refusals of the posting and of the un-approval reach the operator once the
// transaction has ended (before, the posting's refusal was on screen while
// the approval's transaction held the book's write lock).
TEST_F(PurchaseWorkstations, RefusalsAreShownAfterTheTransaction)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString number = savedPending("CJ", "CJ26031510009", "2026-03-15", {line("G001", 10, 2), line("G002", 20, 1)}, 40);
    showPending(w);
    exec("delete from jxc_goods where g_sn='G002'");
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgjh_Check*>(m)) {
            c->tsfje->setValue(30);
            c->comJsfs->setCurrentIndex(0);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    ASSERT_TRUE(ui->saw("单据" + number + "中的商品“G002”在商品资料中不存在，不能审核！")) << ui->texts().join(" | ").toStdString();
    EXPECT_FALSE(ui->messages.last().inTransaction);
    EXPECT_EQ(count("select j_status from jxc_jhd"), 0);
    EXPECT_DOUBLE_EQ(num("select j_sfje from jxc_jhd"), 40);   // nothing of the dialog stays

    // un-approving with too little stock left and shortages refused
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
         "('G002','扳手','把',20,0,0,0,0,0)");
    ASSERT_TRUE(w->checkDj(number));
    exec("update jxc_kcsp set kc_sl=1 where g_sn='G001'");
    sysParams.cs_kc = "0";
    ui->clear();
    unapprovePurchaseReceipt(number);
    EXPECT_EQ(ui->lastText(), "该单据中至少一种商品库存不足，\r\n\r\n“G001”：不能出库！");
    EXPECT_FALSE(ui->messages.last().inTransaction);
    EXPECT_EQ(count("select j_status from jxc_jhd"), 1);
}

// A save that failed on a busy book (another workstation holds the write
// lock) leaves saving enabled: F5 saves once the book is free.
TEST_F(PurchaseWorkstations, SaveButtonIsBackAfterASaveThatFailed)
{
    TF_Cgjh* w = openReceiptWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    Workstation other;
    // the other workstation writing, its lock held for the whole save: that
    // this workstation asks meanwhile is what the lock is for
    ScriptedUi::unwatch(&other.conn);
    const int timeout = accountDb().busyTimeout();
    accountDb().setBusyTimeout(300);
    other.conn.begin();
    ui->answers.enqueue(Ui::Yes);
    // the window's error reaches the user through the program's handler:
    // the Chinese busy text, nothing half-saved
    try {
        w->btnOKClick();
        ADD_FAILURE() << "saved on a held book";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_EQ(e.message(), db::busyText());
    }
    EXPECT_TRUE(w->entry->btnOK->isEnabled());
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 0);
    EXPECT_EQ(count("select count(*) from jxc_log where log_note like '增加%'"), 0);
    other.conn.rollback();
    accountDb().setBusyTimeout(timeout);

    ui->answers.enqueue(Ui::Yes);
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F5));
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp"), 1);
}

// The log line of a pending save counts the goods lines, not the discount
// line the settlement added.
TEST_F(PurchaseWorkstations, PendingSaveLogCountsGoodsLines)
{
    sysParams.cs_xsjgts = "1";   // the discount goes on a line of its own
    TF_Cgjh* w = openReceiptWindow();
    for (const char* code : {"6901", "6902"}) {
        w->entry->tSptm->setText(code);
        w->tSptmKeyDown();
    }
    w->entry->comJsfs->setCurrentIndex(0);   // 按实付款结算
    w->entry->tsfje->setValue(25);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_jhd");
    ASSERT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "' and g_sn='00000000'"), 1);
    EXPECT_EQ(getScalar("select log_note from jxc_log order by id desc"), "增加未审核进货单" + number + "，共2种商品");
}

// A save that meets the book held by another workstation (a thread of its
// own holding it) waits with the window painting, and after a moment the
// box says what it waits for, with 取消: for the write lock at its start,
// and at its commit for readers elsewhere to finish; a scanned code's
// look-up waits so for another workstation's commit in progress. A hold
// that ends in time lets it go through; 取消, or a hold past the window's
// wait, refuses it as before: the busy text, nothing written, the typed
// lines kept for F5 (the scanned code for Enter) once the book is free.
// The window's timers wait meanwhile, so the test watches through calls
// posted from a thread.
TEST_F(PurchaseWorkstations, AWaitForAHeldBookKeepsTheWindowPaintingAndMayBeGivenUp)
{
    const db::WaitTurner before = db::setWaitTurner({});
    installWaitBox();
    // what the other workstation holds the book with
    using clerk::HeldBook;
    enum class Act { Save, Scan };
    struct Case {
        const char* name;
        const char* hold;
        Act act;
        bool cancel;         // 取消 clicked once the box shows
        int windowWaitMs;    // how long the window waits before it refuses
        bool done;
    };
    const Case cases[] = {
        {"the hold ends within the wait", HeldBook::writing, Act::Save, false, 60000, true},
        {"取消 clicked while the book is held", HeldBook::writing, Act::Save, true, 60000, false},
        {"held past the window's wait", HeldBook::writing, Act::Save, false, 1200, false},
        {"the commit waits for a reader that ends within the wait", HeldBook::reading, Act::Save, false, 60000, true},
        {"取消 clicked while the commit waits for a reader", HeldBook::reading, Act::Save, true, 60000, false},
        {"a scan's look-up waits for a commit that ends within the wait", HeldBook::committing, Act::Scan, false, 60000,
         true},
        {"取消 clicked while a scan's look-up waits for a commit", HeldBook::committing, Act::Scan, true, 60000, false},
    };
    const int windowWait = db::windowWaitTimeout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_Cgjh* w = openReceiptWindow();
        clerk::showDocWindow(w);
        w->entry->tSptm->setText("6901");
        if (c.act == Act::Save)
            w->tSptmKeyDown();
        const int heads = count("select count(*) from jxc_jhd");
        const int lines = count("select count(*) from jxc_jhsp");
        // a scan adds one to its goods' line, or a line of one
        const double quantity = num("select total(jh_sl) from jxc_jhsp");
        db::setWindowWaitTimeout(c.windowWaitMs);

        // about a second when it is to go through; else until let go
        HeldBook other(accountDb().path(), c.hold, c.done ? 1000 : 20000);
        clerk::BookWaitWatch watch(w, c.cancel);
        bool done = false;
        try {
            if (c.act == Act::Save) {
                ui->answers.enqueue(Ui::Yes);
                w->btnOKClick();
                done = count("select count(*) from jxc_jhd") == heads + 1;
            } else {
                w->tSptmKeyDown();
                done = num("select total(jh_sl) from jxc_jhsp") == quantity + 1;
            }
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.busy());
            EXPECT_EQ(e.message(), db::busyText());
        }
        watch.stop();
        other.letGo();
        db::setWindowWaitTimeout(windowWait);

        EXPECT_EQ(done, c.done);
        EXPECT_GT(watch.paints, 3) << "the window did not paint while it waited";
        EXPECT_EQ(watch.label, "正在等待其他工作站……");
        EXPECT_EQ(watch.cancelled, c.cancel);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box stayed";
        if (!c.done && c.act == Act::Save) {
            EXPECT_EQ(count("select count(*) from jxc_jhd"), heads);
            EXPECT_EQ(count("select count(*) from jxc_jhsp"), lines);
            // the typed line is still there: F5 saves it once the book is free
            ui->answers.enqueue(Ui::Yes);
            EXPECT_TRUE(w->FormKeyDown(Qt::Key_F5));
            EXPECT_EQ(count("select count(*) from jxc_jhd"), heads + 1);
        }
        if (!c.done && c.act == Act::Scan) {
            EXPECT_EQ(num("select total(jh_sl) from jxc_jhsp"), quantity);
            // the scanned code is still there: Enter takes it once the book is free
            EXPECT_EQ(w->entry->tSptm->text(), "6901");
            w->tSptmKeyDown();
            EXPECT_EQ(num("select total(jh_sl) from jxc_jhsp"), quantity + 1);
        }
        w->hide();
    }
    db::setWaitTurner(before);
}

}  // namespace
