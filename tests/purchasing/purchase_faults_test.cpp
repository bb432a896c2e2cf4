// Faults of the purchase windows: each operation stands or falls as a
// whole, un-approval restores running figures, renumbering keeps the
// operator's lines together, and the return window shows what it holds.
#include "core/codes.h"
#include "core/doctotals.h"
#include "core/posting.h"
#include "coreui/formats.h"
#include "platform/db/connection.h"
#include "platform/ui/datagrid.h"
#include "purchasefixture.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgth_check.h"
#include "purchasing/cgth.h"
#include "purchasing/modidatejh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Drives the purchase windows, approval dialogs and the date-change dialog against the fixture's
// database, then reads the tables back with SQL to see what was written. Tests seed pending
// documents, select a page of the window, and call the button handlers directly; queued answers
// and a modal hook stand in for the operator. Failures are provoked in three ways: a goods row
// deleted after saving, a trigger that aborts a statement, and a posting hook that throws between
// lines. Much of the state is global (settings, current role, shared queries, document number to
// return), so it is set before the window or dialog that reads it is activated.
class PurchaseFaults : public PurchaseFixture {
protected:
    void TearDown() override
    {
        // The hook is global: left set, it would go on throwing in the postings of later tests.
        posting_testing::afterLine = nullptr;
        PurchaseFixture::TearDown();
    }
    // One receipt line to seed. The owner goes into the line's a_name, apart from the head's, so
    // that one number can hold lines of two operators.
    struct Line {
        QString goods;
        double price, qty;
        QString owner = "admin";
    };
    // A pending receipt as saving leaves it (settlement 1: nothing balanced,
    // paid as due), saved through the document service. Lines of another
    // operator than the head's, or a second head under a number, are the
    // states a race between two workstations left before the service kept
    // them apart: those are written directly.
    static void pendingReceipt(const QString& number, const QString& date, const QList<Line>& lines,
                               const QString& owner = "admin")
    {
        // The service path needs all three: the head belongs to the logged-in operator, the number
        // has no head yet, and each line has the head's owner. If one fails, the rows are inserted
        // directly.
        bool oneOwner = owner == curAdminName && !valueExists("jxc_jhd", "gl_djh", number);
        double total = 0;
        QList<docs::Line> entered;
        for (const Line& l : lines) {
            oneOwner = oneOwner && l.owner == owner;
            entered << line(l.goods, l.price, l.qty);
            total += l.price * l.qty;
        }
        if (oneOwner) {
            // The total is passed as the amount paid, so the receipt starts fully paid: 10×2 +
            // 20×3 gives 80 due and 80 paid. The returned number must be the one asked for, since
            // the tests look rows up by it.
            EXPECT_EQ(savedPending("CJ", number, date, entered, total), number);
            return;
        }
        double due = 0;
        for (const Line& l : lines) {
            exec(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values "
                                "('%1','%2',%3,%4,%5,'%6','')")
                     .arg(number, l.goods)
                     .arg(l.price)
                     .arg(l.qty)
                     .arg(l.price * l.qty)
                     .arg(l.owner));
            due += l.price * l.qty;
        }
        // %3 fills both j_yfje and j_sfje, so payable and paid are equal here too. Status 0 marks
        // the head as pending, and the closing 1 is the settlement.
        exec(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,gl_djh2,a_name,"
                            "j_status,j_checker,j_chkrq,j_yhje,j_th,j_jsfs) values ('%1','100001','100001','%2',%3,%3,"
                            "'100001','','','%4',0,'','',0,0,1)")
                 .arg(number, date)
                 .arg(due)
                 .arg(owner));
    }
    // Narrows the fixture's double to int so that EXPECT_EQ compares whole numbers. It serves for
    // status columns as well as for count(*).
    static int count(const QString& sql) { return int(num(sql)); }
    // Nothing of an approval of the number is in the books.
    static void expectUnposted(const QString& number)
    {
        // Three places have to agree: the head is still at status 0, and neither jxc_goodslist nor
        // jxc_ysyfk has a row under the number. Stock is not covered, so callers check jxc_kcsp or
        // g_kc themselves.
        EXPECT_EQ(count("select j_status from jxc_jhd where gl_djh='" + number + "'"), 0);
        EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh='" + number + "'"), 0);
        EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + number + "'"), 0);
    }
};

TEST_F(PurchaseFaults, UnapprovingDuplicateGoodsRestoresRunningStockAndCost)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26030110001", "2026-03-01", {{"G001", 4, 1}});
    // The same goods stands on two lines at different prices, so undoing this receipt has to take
    // back both quantities, 2 and 3, and both costs.
    pendingReceipt("CJ26031010001", "2026-03-10", {{"G001", 10, 2}, {"G001", 20, 3}});
    pendingReceipt("CJ26031210001", "2026-03-12", {{"G001", 6, 1}});
    // Approved in date order, so the receipt of the 12th is posted on top of the one undone later,
    // and its running figures depend on it. Stock ends at 1 + 2 + 3 + 1 = 7.
    for (const char* n : {"CJ26030110001", "CJ26031010001", "CJ26031210001"})
        ASSERT_TRUE(w->checkDj(n)) << n;
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 7);

    w->cxPage->setCurrentIndex(2);
    // The whole period is chosen so that the list does not depend on the day the test runs.
    w->setPeriod("所有时间(&A)");
    // Un-approval works on the row the shared query stands on, so the cursor is put on the middle
    // receipt first.
    ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate("djh", "CJ26031010001"));
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    ASSERT_EQ(unCheckResult, "ok");

    // as if the receipt of the 10th had never been approved
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 2);
    // What remains is one piece at 4 and one at 6, so the average is (4 + 6) / 2 = 5. With the
    // middle receipt still counted it would be 90 / 7, about 12.86.
    EXPECT_NEAR(num("select g_pjjj from jxc_goods where g_sn='G001'"), 5, 1e-6);
    // The later receipt's own journal row must be recalculated too: its running stock goes from 7
    // to 2.
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='CJ26031210001'"), 2);
    EXPECT_NEAR(num("select gl_pjjj from jxc_goodslist where gl_djh='CJ26031210001'"), 5, 1e-6);
}

TEST_F(PurchaseFaults, ApprovalThatCannotPostLeavesNothingHalfWritten)
{
    TF_Cgjh* w = openReceiptWindow();
    sysParams.cs_xsjgts = "0";   // a discount is spread over the lines
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}, {"G002", 20, 3}});
    w->cxPage->setCurrentIndex(1);
    // Deleted only after the receipt is saved, so that saving succeeds and the posting is what
    // gets refused.
    exec("delete from jxc_goods where g_sn='G002'");   // the second line's goods is gone

    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgjh_Check*>(m)) {
            // 70 paid against 80 due leaves 10 to be spread over the lines, which gives the
            // refused approval something to undo.
            c->tsfje->setValue(70);
            // Picks another settlement than the stored 1, so the check of j_jsfs below shows
            // whether the head's change was undone as well.
            c->comJsfs->setCurrentIndex(0);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    expectUnposted("CJ26031510001");
    // the spreading of the discount went with the refused posting
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='CJ26031510001'"), 80);
    EXPECT_DOUBLE_EQ(num("select j_sfje from jxc_jhd"), 80);
    EXPECT_EQ(count("select j_jsfs from jxc_jhd"), 1);
    // G001 on the first line could have been posted by itself; a stock row here would mean that
    // the first line outlived the refusal of the second.
    EXPECT_EQ(count("select count(*) from jxc_kcsp"), 0);
}

TEST_F(PurchaseFaults, PostingInterruptedAfterTheFirstLineIsUndone)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}, {"G002", 20, 3}});
    // The hook runs after a line is posted and gets a line number. Throwing at 1 stops the work
    // with G001 posted and G002 still to come.
    posting_testing::afterLine = [](int n) {
        if (n == 1)
            throw db::DbError("disk full");
    };
    // The database error must reach the caller, and the work of the first line must be undone on
    // the way out.
    EXPECT_THROW(w->checkDj("CJ26031510001"), db::DbError);
    expectUnposted("CJ26031510001");
    EXPECT_EQ(count("select count(*) from jxc_kcsp"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 0);
}

TEST_F(PurchaseFaults, ApproveAllPostsEachReceiptWholeOrNotAtAll)
{
    TF_Cgjh* w = openReceiptWindow();
    // A third goods that only the second receipt uses, so deleting it blocks that receipt and
    // leaves the other two postable.
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
         "('G003','钳子','把',5,0,0,0,0,0)");
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}});
    // The receipt that will be refused lies between two good ones, so the run has to carry on past
    // it. Its first line, G002, is postable, which would show a half-posted receipt.
    pendingReceipt("CJ26031510002", "2026-03-15", {{"G002", 20, 1}, {"G003", 5, 1}});
    pendingReceipt("CJ26031510003", "2026-03-15", {{"G002", 20, 2}});
    w->cxPage->setCurrentIndex(1);
    exec("delete from jxc_goods where g_sn='G003'");
    ui->answers.enqueue(Ui::Yes);
    w->btn_CheckClick();
    EXPECT_EQ(count("select j_status from jxc_jhd where gl_djh='CJ26031510001'"), 1);
    EXPECT_EQ(count("select j_status from jxc_jhd where gl_djh='CJ26031510003'"), 1);
    expectUnposted("CJ26031510002");
    // G002 came in only through the third receipt
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 2);
    // The refused receipt stays in the pending list, and the two approved ones have left it.
    EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
}

TEST_F(PurchaseFaults, SaveThatApprovesAtOnceKeepsTheHeadPendingWhenPostingIsRefused)
{
    // With this setting, saving goes straight on to approval, so one click covers both steps.
    sysParams.cs_shdj = "1";
    TF_Cgjh* w = openReceiptWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    // Removed after both scans, so the line is already entered and only the posting can fail.
    exec("delete from jxc_goods where g_sn='G002'");
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    // Read from the table, because the document's number is settled by the save.
    const QString number = getScalar("select gl_djh from jxc_jhd");
    ASSERT_FALSE(number.isEmpty());
    expectUnposted(number);
    // Only the approval is undone: the saved document keeps both its lines and can be approved
    // later.
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 2);
}

TEST_F(PurchaseFaults, SaveFailingHalfWayLeavesTheLinesWhereTheyWere)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString provisional = w->entry->jsn->text();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    // another operator saved under the same number meanwhile: saving moves
    // the lines to a fresh number, then the head cannot be written
    pendingReceipt(provisional, "2026-03-15", {{"G002", 20, 1, "other"}}, "other");
    // Created after the other operator's receipt is seeded, since the trigger would abort that
    // insert too.
    exec("create trigger no_head before insert on jxc_jhd begin select raise(abort,'disk full'); end");
    ui->answers.enqueue(Ui::Yes);
    EXPECT_ANY_THROW(w->btnOKClick());
    // The one head left is the other operator's.
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 1);
    // The scanned line must be back under the provisional number; left under the fresh one, it
    // would belong to a number without a head.
    EXPECT_EQ(count("select count(*) from jxc_jhsp where a_name='admin' and gl_djh='" + provisional + "'"), 1);
}

TEST_F(PurchaseFaults, DeletingFailingHalfWayKeepsTheDocument)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}});
    w->cxPage->setCurrentIndex(1);
    // Refuses the deletion of lines only. Whichever of head and lines is deleted first, both must
    // still be there afterwards.
    exec("create trigger no_line_delete before delete on jxc_jhsp begin select raise(abort,'locked'); end");
    ui->answers.enqueue(Ui::Yes);
    EXPECT_ANY_THROW(w->btn_DeleClick());
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp"), 1);
}

// --- date change ------------------------------------------------------------

// The approval dialogs of receipts and returns show the head their window
// hands them, not whatever the shared pending list holds, and give back
// what was typed for the window to approve with; left without approving,
// they give nothing.
TEST_F(PurchaseFaults, ApprovalDialogsShowTheHeadHandedAndGiveBackWhatWasTyped)
{
    // With the shared pending list closed, a dialog that read from it instead of from the head it
    // was handed would fail the checks below.
    F_DataModule->Q_Shdj.close();
    // Due and paid differ on purpose, 20 and 15, so that a dialog mixing up the two amounts is
    // noticed.
    const CheckedHead h{.number = "CJ26031510007", .date = "2026-03-15", .party = "甲供货商", .handler = "李四",
                        .warehouse = "主仓库", .operatorName = "张三", .due = 20, .paid = 15, .settlement = 1,
                        .note = "旧备注"};
    // the fields both dialogs have
    struct Shown {
        QLabel *number, *date, *party, *operatorName, *due;
        CurrencyEdit* paid;
        QLineEdit* note;
    };
    // The two dialogs write the due amount differently: the receipt's with the unit it is handed,
    // the return's with the currency sign in front.
    const struct {
        const char* dialog;
        std::function<std::optional<docs::Approval>()> ask;
        QString due;
    } cases[] = {
        {"receipt", [&] { return TF_Cgjh_Check::askApproval(h, "元"); }, "20.00元"},
        {"return", [&] { return TF_Cgth_Check::askApproval(h, nullptr); }, "￥20.00"},
    };
    for (const auto& c : cases)
        for (const bool approve : {true, false}) {
            SCOPED_TRACE(std::string(c.dialog) + (approve ? " approved" : " left"));
            // Runs while askApproval has its dialog open, so the fields are checked and filled
            // before the call returns its result.
            ui->onModal = [&](QWidget* m) {
                std::optional<Shown> shown;
                if (auto* d = qobject_cast<TF_Cgjh_Check*>(m)) {
                    // Each dialog class has its own fields of these names, so the pointers are
                    // gathered in one struct and the checks below are written once.
                    shown = Shown{d->gl_djh, d->sh_rq, d->ghs_name, d->a_name, d->sh_yfje, d->tsfje, d->tnote};
                    EXPECT_EQ(d->comJsfs->currentIndex(), 1);
                    d->comJsfs->setCurrentIndex(0);
                } else if (auto* d = qobject_cast<TF_Cgth_Check*>(m)) {
                    shown = Shown{d->gl_djh, d->sh_rq, d->ghs_name, d->a_name, d->sh_yfje, d->tsfje, d->tnote};
                    EXPECT_EQ(d->u_name->text(), "李四");
                    EXPECT_EQ(d->ck_name->text(), "主仓库");
                }
                // A modal window that is neither dialog is turned away with 0, as if left.
                if (!shown)
                    return 0;
                EXPECT_EQ(shown->number->text(), "CJ26031510007");
                EXPECT_EQ(shown->date->text(), "2026-03-15");
                EXPECT_EQ(shown->party->text(), "甲供货商");
                EXPECT_EQ(shown->operatorName->text(), "张三");
                EXPECT_EQ(shown->due->text(), c.due);
                EXPECT_DOUBLE_EQ(shown->paid->value(), 15);
                EXPECT_EQ(shown->note->text(), "旧备注");
                if (!approve)
                    return 0;
                shown->paid->setValue(12);
                shown->note->setText("新备注");
                // Called as the dialog's own confirmation would be, since typing alone gives
                // nothing back. Returning 1 then ends the dialog as accepted.
                static_cast<TF_CheckFrame*>(m)->saveCheckedValueTab2();
                return 1;
            };
            const std::optional<docs::Approval> a = c.ask();
            // Left without approving, the result must be empty, not an approval that holds the old
            // figures.
            ASSERT_EQ(a.has_value(), approve);
            if (approve) {
                EXPECT_TRUE(a->withAmounts);
                EXPECT_DOUBLE_EQ(a->paid, 12);
                EXPECT_EQ(a->note, "新备注");
            }
        }
    // The handler refers to the loop's variables, which are gone by now, so it must not be called
    // again.
    ui->onModal = nullptr;
}

class PurchaseDateChange : public PurchaseFaults {
protected:
    TF_ModiDateJh* openDialog(const QString& kind)
    {
        // Tells the shared dialog which kind of document it is to change, "cgjh" or "cgth". It has
        // to be set before FormActivate.
        modiDateFlag = kind;
        auto* d = static_cast<TF_ModiDateJh*>(Forms::byClassName("TF_ModiDateJh"));
        d->FormActivate();
        return d;
    }
    static void setDate(TF_ModiDateJh* d, const QDate& date)
    {
        d->dateCg->setDate(date);
        // Setting the date from code moves no focus, so the handler for leaving the field is
        // called by hand.
        d->dateCgExit();
    }
};

TEST_F(PurchaseDateChange, NewDateMovesTheHeadAndItsLinesButNotAnotherOperatorsDocument)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}, {"G002", 20, 1}});
    // A second head under the same number, owned by another operator. As the number is taken, it
    // is written directly.
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G002", 20, 5, "other"}}, "other");
    exec("update jxc_jhsp set a_name='admin' where a_name<>'other'");
    w->cxPage->setCurrentIndex(1);
    // Two pending heads share the number, so the row is chosen by operator; the dialog works on
    // the row the query stands on.
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("a_name", "admin"));
    TF_ModiDateJh* d = openDialog("cgjh");
    setDate(d, QDate(2026, 3, 10));
    // The six digits after CJ are the date, so 260315 becomes 260310; the ending 10001 is free on
    // that day and comes out the same.
    EXPECT_EQ(d->gldjh->text(), "CJ26031010001");
    ASSERT_TRUE(d->btnSaveClick());
    EXPECT_EQ(getScalar("select j_jhrq from jxc_jhd where a_name='admin'"), "2026-03-10");
    EXPECT_EQ(getScalar("select gl_djh from jxc_jhd where a_name='admin'"), "CJ26031010001");
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='CJ26031010001'"), 2);
    EXPECT_EQ(getScalar("select gl_djh from jxc_jhd where a_name='other'"), "CJ26031510001");
    // Lines have to be moved by number and operator together. By number alone, this line would
    // have gone along to the new number.
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='CJ26031510001' and a_name='other'"), 1);
    // the entry page drew a number no document uses
    EXPECT_NE(w->entry->jsn->text(), "CJ26031510001");
}

TEST_F(PurchaseDateChange, SupplierOnlyKeepsTheNumber)
{
    exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_forbid,ghs_lwje) values ('100002','电料供应商',0,0)");
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}});
    w->cxPage->setCurrentIndex(1);
    TF_ModiDateJh* d = openDialog("cgjh");
    // Only the supplier is changed; the date is left alone, so there is no reason to draw another
    // number.
    d->comGhs->setCurrentIndex(d->comGhs->findText("电料供应商"));
    ASSERT_TRUE(d->btnSaveClick());
    EXPECT_EQ(getScalar("select gl_djh from jxc_jhd"), "CJ26031510001");
    EXPECT_EQ(getScalar("select ghs_sn from jxc_jhd"), "100002");
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='CJ26031510001'"), 1);
}

TEST_F(PurchaseDateChange, FailureWhileMovingLinesLeavesTheHeadAsItWas)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26031510001", "2026-03-15", {{"G001", 10, 2}});
    w->cxPage->setCurrentIndex(1);
    TF_ModiDateJh* d = openDialog("cgjh");
    setDate(d, QDate(2026, 3, 10));
    // Blocks the update that would move the lines to the new number. The head must keep its number
    // and date, or it would be parted from its lines.
    exec("create trigger no_move before update on jxc_jhsp begin select raise(abort,'locked'); end");
    EXPECT_ANY_THROW(d->btnSaveClick());
    EXPECT_EQ(getScalar("select gl_djh from jxc_jhd"), "CJ26031510001");
    EXPECT_EQ(getScalar("select j_jhrq from jxc_jhd"), "2026-03-15");
}

TEST_F(PurchaseDateChange, ReturnToAWarehouseWithoutTheGoodsIsRefused)
{
    exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号库')");
    // G001 is in stock only in warehouse 100001, so the second warehouse has no row for it.
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100001',5,10)");
    savedPending("CT", "CT26031510001", "2026-03-15", {line("G001", 10, 2)}, 20);
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    r->FormActivate();
    r->cxPage->setCurrentIndex(1);
    TF_ModiDateJh* d = openDialog("cgth");
    d->comCk2->setCurrentIndex(d->comCk2->findText("二号库"));
    // The date is changed in the same save, so the refusal over the warehouse must hold back the
    // renumbering as well.
    setDate(d, QDate(2026, 3, 14));
    EXPECT_FALSE(d->btnSaveClick());
    EXPECT_TRUE(ui->saw("当前仓库中不存在商品：“G001”，不能更换仓库！"));
    EXPECT_EQ(getScalar("select gl_djh from jxc_thd"), "CT26031510001");
    EXPECT_EQ(getScalar("select ck_sn from jxc_thd"), "100001");
}

// --- return window ---------------------------------------------------------

TEST_F(PurchaseFaults, ReturnWindowShowsTheTotalsOfLinesLeftUnderItsNumber)
{
    // Drawn before the window opens, so the drafts lie under the number the window will take for
    // itself.
    const QString number = getNewDocNo("jxc_thd", "gl_djh", "CT");
    const DocKindDef& ct = dockinds::byKey("CT");
    docs::addDraftLine(ct, number, "2026-03-15", line("G001", 10, 1));
    docs::addDraftLine(ct, number, "2026-03-15", line("G002", 5, 1));
    // another operator's line under the same provisional number: the state
    // two workstations drawing one number left before the service kept
    // drafts apart, written directly
    exec("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name) values ('" + number + "','G002',7,1,7,'other')");
    sysParams.cs_cgje = "0";
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    r->FormActivate();
    EXPECT_EQ(r->entry->jsn->text(), number);
    // 10 + 5 of the operator's own lines. The other operator's 7 under the same number would make
    // it 22.
    EXPECT_EQ(r->entry->yfje->text(), "￥15.00");
    EXPECT_DOUBLE_EQ(r->entry->tsfje->value(), 15);
    // isHidden is asked because the window is not shown here: isVisible would be false for each of
    // its children.
    EXPECT_FALSE(r->entry->btnModi->isHidden());
    EXPECT_FALSE(r->entry->comCk->isEnabled());
    EXPECT_TRUE(r->entry->cxGridView->footerText("th_zje").startsWith("15"))
        << r->entry->cxGridView->footerText("th_zje").toStdString();
}
// A whole return refunds what the receipt paid, not its payable, whatever
// cs_cgje says: with every goods back the supplier owes what it did before.
TEST_F(PurchaseFaults, WholeReturnRefundsWhatTheReceiptPaid)
{
    // Answers yes to whatever the approval asks, so no question can hold it up.
    const auto yes = [](const QString&) { return true; };
    const DocKindDef& cj = dockinds::byKey("CJ");
    const DocKindDef& ct = dockinds::byKey("CT");
    for (const char* cgje : {"0", "1"}) {
        SCOPED_TRACE(cgje);
        sysParams.cs_cgje = cgje;
        // Read anew in each round, so that the checks compare with the balance this round began
        // with.
        const double owed = num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'");
        // 48 due, 30 paid: 18 owed
        const QString receipt = savedPending("CJ", docs::freshNumber(cj, "2026-03-15"), "2026-03-15",
                                             {line("G001", 12, 4)}, 30);
        ASSERT_TRUE(docs::approve(cj, docs::Doc{receipt, 0}, {}, yes).ok());
        EXPECT_NEAR(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), owed + 18, 1e-9);
        // Names the receipt to be returned whole; the window picks it up when activated, so it is
        // set first.
        zdthDocNo = receipt;
        auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
        r->FormActivate();
        EXPECT_EQ(r->entry->yfje->text(), "￥48.00");
        EXPECT_DOUBLE_EQ(r->entry->tsfje->value(), 30);
        ui->answers.enqueue(Ui::Yes);
        r->btnOKClick();
        // The return of the round before is approved by now, so status 0 finds just this round's.
        const QString ret = getScalar("select gl_djh from jxc_thd where th_status=0");
        ASSERT_FALSE(ret.isEmpty());
        // A return stores its money with a minus sign: the supplier pays 30 back.
        EXPECT_DOUBLE_EQ(num("select th_sfje from jxc_thd where gl_djh='" + ret + "'"), -30);
        ASSERT_TRUE(docs::approve(ct, docs::Doc{ret, 0}, {}, yes).ok());
        // The return takes 48 off the debt and the refund of 30 puts that much back, so the 18
        // added by the receipt is cancelled exactly.
        EXPECT_NEAR(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), owed, 1e-9);
    }
}

TEST_F(PurchaseFaults, ReturnMenuApprovalNeedsTheApprovalRight)
{
    // A role with every purchasing right but the return approval (4).
    exec("insert into jxc_role (r_sn,r_name,cggl) values ('100002','录入员','111011111111111111')");
    curRoleSn = "100002";
    savedPending("CT", "CT26031510001", "2026-03-15", {line("G001", 10, 2)}, 20);
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    r->FormActivate();
    r->cxPage->setCurrentIndex(1);
    r->btnSearch3Click();
    ASSERT_FALSE(r->pending->btn_Check->isEnabled());
    // The menu reaches the approval without the disabled button, so the handler has to check the
    // right itself and stop before a dialog opens.
    r->btnRChkClick();
    EXPECT_TRUE(ui->modalShown.isEmpty());
    EXPECT_EQ(getScalar("select th_status from jxc_thd"), "0");
}
}  // namespace

namespace {

TEST_F(PurchaseFaults, ClosingTheWindowLetsGoOfItsQueryResults)
{
    TF_Cgjh* w = openReceiptWindow();
    pendingReceipt("CJ26030110001", "2026-03-01", {{"G001", 4, 1}});
    ASSERT_TRUE(w->checkDj("CJ26030110001"));
    w->show();
    w->cxPage->setCurrentIndex(2);
    w->selectView(2);
    w->setPeriod("所有时间(&A)");
    // Makes sure that rows are held before closing; otherwise the checks after it would pass
    // without showing anything.
    ASSERT_TRUE(F_DataModule->Q_GoodsList.active());
    ASSERT_FALSE(F_DataModule->Q_GoodsList.isEmpty());
    w->close();
    EXPECT_FALSE(F_DataModule->Q_GoodsList.active());
    EXPECT_FALSE(F_DataModule->Q_GhsDJ.active());
    // An inactive query could still keep its rows in memory, so the held rows are counted
    // separately.
    EXPECT_EQ(F_DataModule->Q_GoodsList.heldRows(), 0);
}

}  // namespace
