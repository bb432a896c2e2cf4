// The road of receivables and payables through the windows: registers,
// receipts and payments entered in their dialogs and approved from the
// list's menu, the statements with opening balances against the ledger,
// their prints, and the balance recalculation.
#include "finance/financefixture.h"

#include "coreui/partyfinder.h"
#include "finance/registerwindow.h"
#include "finance/statementwindow.h"
#include "coreui/formats.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/keyedcombo.h"
#include "support/clerkkeys.h"
#include "support/printedpages.h"
#include "support/workstation.h"

#include <QCheckBox>
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include "platform/office/excel.h"
#include "support/listexport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class FinanceRoad : public FinanceFixture {
protected:
    template <class T>
    T* open(const char* cls)
    {
        auto* w = qobject_cast<T*>(Forms::byClassName(QLatin1String(cls)));
        EXPECT_NE(w, nullptr) << cls;
        Forms::activate(w);
        return w;
    }
    // The party confirmed in the window's finder.
    template <class W>
    static void choose(W* w, const QString& code)
    {
        w->btnGhsSeleClick();
        ASSERT_FALSE(w->finder->isHidden());
        ASSERT_TRUE(w->partySource().list->locate(w->partySource().code, code));
        w->btnPartyOKClick();
        EXPECT_TRUE(w->finder->isHidden());
    }
    // A document entered in the add dialog by the keyboard: amount,
    // write-off, date, then F5.
    void enter(TF_Register* w, const QString& amount, const QString& writeOff = {}, const QDate& date = {},
               bool print = false)
    {
        ui->onModal = [&, amount, writeOff, date, print](QWidget* m) -> int {
            auto* e = qobject_cast<TF_RegisterEntry*>(m);
            if (!e)
                return previewSeen(m);
            clerk::showActive(e);
            if (date.isValid())
                e->dateCg->setDate(date);
            e->chkDy->setChecked(print);
            e->tgsj->setFocus();
            clerk::type(amount);
            if (!writeOff.isEmpty()) {
                e->tmlje->setFocus();
                clerk::type(writeOff);
            }
            clerk::shot(e, QStringLiteral("entry_") + w->desc().key);
            clerk::press(Qt::Key_F5);
            return e->result();
        };
        w->btnAddClick();
        ui->onModal = [this](QWidget* m) { return previewSeen(m); };
    }
    int previewSeen(QWidget* m)
    {
        ++previews;
        return 0;
    }
    // The list's row of the number made current; false when the list lacks it.
    static bool onRow(const QString& number)
    {
        return F_DataModule->Q_Yskdj.locate(QStringLiteral("gl_djh"), number);
    }
    static QString newest(const char* kind)
    {
        return getScalar(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_djlx='%1' order by id desc")
                             .arg(QLatin1String(kind)));
    }
    int previews = 0;

    // The keys and buttons the register and statement windows share: the
    // picker button shows the finder and Esc hides it without closing the
    // window, F2 searches again, a button of the row runs its own action,
    // opening again forgets the chosen party, the exit button closes.
    template <class W>
    void keysAndButtons(W* w, QPushButton* action, const char* dialog, QPushButton* exit, db::Dataset& list)
    {
        SCOPED_TRACE(w->metaObject()->className());
        w->show();
        w->btnGhsSele->click();
        EXPECT_FALSE(w->finder->isHidden());
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->finder->isHidden());
        EXPECT_TRUE(w->isVisible());
        choose(w, "100002");
        EXPECT_EQ(*w->partySource().current, "100002");
        const int before = list.recordCount();
        approved("YS", "100002", Clock::today().toString("yyyy-MM-dd"), 7);
        QTest::keyClick(w, Qt::Key_F2);
        EXPECT_EQ(list.recordCount(), before + 1);
        QString shown;
        ui->onModal = [&shown](QWidget* m) {
            shown = QLatin1String(m->metaObject()->className());
            return 0;
        };
        action->click();
        ui->onModal = [this](QWidget* m) { return previewSeen(m); };
        EXPECT_EQ(shown, QLatin1String(dialog));
        Forms::activate(w);
        EXPECT_TRUE(w->tKhName1->text().isEmpty());
        EXPECT_TRUE(w->partySource().current->isEmpty());
        EXPECT_TRUE(w->finder->isHidden());
        exit->click();
        EXPECT_FALSE(w->isVisible());
    }
};

TEST_F(FinanceRoad, RegistersReceiptsPaymentsAndStatements)
{
    for (const char* cls : {"TF_Yskdj", "TF_Ysksk", "TF_Yskgl", "TF_Yfkdj", "TF_Yfkfk", "TF_Yfkgl"})
        EXPECT_TRUE(Forms::isRegistered(QLatin1String(cls))) << cls;   // the main window's buttons are on

    // a receivable of 100, approved from the list's menu
    auto* ys = open<TF_Register>("TF_Yskdj");
    EXPECT_EQ(ys->windowTitle(), "应收款登记");
    ui->clear();
    ys->btnAddClick();
    EXPECT_EQ(ui->lastText(), "请选择客户！");
    choose(ys, "100002");
    EXPECT_EQ(ys->tKhName1->text(), "华东商贸");
    enter(ys, "100");
    const QString ysNo = newest("YS");
    ASSERT_TRUE(onRow(ysNo));
    clerk::shot(ys, "yskdj");
    ui->answers.enqueue(Ui::Yes);
    ys->preparePopup();
    EXPECT_EQ(ys->menuCheck->text(), "审核(&Z)");
    ys->menuCheckClick();
    EXPECT_TRUE(ui->saw("您确定要审核该应收款信息吗！"));
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 100);
    ASSERT_TRUE(onRow(ysNo));
    ys->preparePopup();
    EXPECT_EQ(ys->menuCheck->text(), "取消审核(&Z)");
    EXPECT_FALSE(ys->menuModi->isEnabled());

    // a receipt of 95 with a write-off of 5, printed after saving
    auto* sk = open<TF_Register>("TF_Ysksk");
    choose(sk, "100002");
    enter(sk, "95", "5", {}, true);
    EXPECT_EQ(previews, 1);
    const QString skNo = newest("SK");
    EXPECT_DOUBLE_EQ(num("select k_mlje from jxc_ysyfk_dj where gl_djh='" + skNo + "'"), 5);
    ASSERT_TRUE(onRow(skNo));
    EXPECT_EQ(F_DataModule->Q_Yskdj.recordCount(), 1);
    clerk::shot(sk, "ysksk");
    ui->answers.enqueue(Ui::Yes);
    sk->menuCheckClick();
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where g_sn='00000000' and gl_zje=-5"), 1);

    // a back-dated receipt re-chains the later rows
    enter(sk, "10", {}, QDate(2026, 3, 10));
    const QString back = newest("SK");
    ASSERT_TRUE(onRow(back));
    ui->answers.enqueue(Ui::Yes);
    sk->menuCheckClick();
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where gl_djh='" + back + "'"), -10);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), -10);
    expectChainsExact();
    // and its un-approval from the same menu restores them
    ASSERT_TRUE(onRow(back));
    ui->answers.enqueue(Ui::Yes);
    sk->menuCheckClick();
    EXPECT_TRUE(ui->saw("您确定要取消审核该收款信息吗！"));
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 0);
    // deleted while unapproved
    ASSERT_TRUE(onRow(back));
    ui->answers.enqueue(Ui::Yes);
    sk->btnDelClick();
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where gl_djh='" + back + "'"), 0);

    // a payable and its payment with a write-off of 3
    auto* yf = open<TF_Register>("TF_Yfkdj");
    choose(yf, "100002");
    enter(yf, "60");
    ASSERT_TRUE(onRow(newest("YF")));
    ui->answers.enqueue(Ui::Yes);
    yf->menuCheckClick();
    auto* fk = open<TF_Register>("TF_Yfkfk");
    choose(fk, "100002");
    enter(fk, "57", "3");
    ASSERT_TRUE(onRow(newest("FK")));
    ui->answers.enqueue(Ui::Yes);
    fk->menuCheckClick();
    EXPECT_DOUBLE_EQ(balance("100002", "ghs"), 0);
    EXPECT_EQ(getScalar("select gl_flag from jxc_goodslist where gl_djh2='" + newest("FK") + "'"), "cj");
    clerk::shot(fk, "yfkfk");

    // the document print of a payment and the list print
    QList<printed::Preview> pages;
    printed::capture(ui, folder(), &pages);
    ASSERT_TRUE(onRow(newest("FK")));
    fk->btnViewClick();
    fk->btnPrinClick();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].pages.unknownFields.isEmpty()) << pages[0].pages.unknownFields.join(',').toStdString();
    EXPECT_TRUE(pages[0].text.contains("五金供应商"));
    EXPECT_TRUE(pages[0].text.contains("57.00"));
    EXPECT_TRUE(pages[1].pages.unknownFields.isEmpty()) << pages[1].pages.unknownFields.join(',').toStdString();
    EXPECT_TRUE(pages[1].text.contains(newest("FK")));
    EXPECT_TRUE(pages[1].text.contains("3.00"));   // the write-off beside the amount
    expectChainsExact();
}

// Approval on save approves the saved document by its number, also when the
// list's filter does not show it; approve all approves each unapproved row
// once.
TEST_F(FinanceRoad, ApprovalOnSaveAndApproveAll)
{
    auto* ys = open<TF_Register>("TF_Yskdj");
    choose(ys, "100002");
    ys->tkey->setText("找不到的备注");
    sysParams.cs_shdj = "1";
    enter(ys, "40");
    const QString saved = newest("YS");
    EXPECT_FALSE(onRow(saved));
    EXPECT_EQ(getScalar("select k_check from jxc_ysyfk_dj where gl_djh='" + saved + "'"), "True");
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 40);

    sysParams.cs_shdj = "0";
    ys->tkey->clear();
    enter(ys, "5");
    enter(ys, "6");
    ui->clear();
    ui->answers.enqueue(Ui::Yes);
    ys->btnCheckAllClick();
    EXPECT_EQ(ui->lastText(), "审核完成，共 3 个单据，\r\n\r\n审核成功 2 个单据。");
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 51);
    expectChainsExact();
}

// The statements: opening rows carry the balance before the period, each
// party's rows lead to the ledger's balance, the summary agrees with the
// detail; the recalculation refuses a typed but unchosen party.
TEST_F(FinanceRoad, StatementsMatchTheLedger)
{
    approved("YS", "100002", "2026-02-20", 100);
    approved("SK", "100002", "2026-02-25", 30, 2);
    approved("YS", "100002", "2026-03-03", 50);
    approved("SK", "100002", "2026-03-08", 20);
    approved("YS", "100001", "2026-02-10", 12);
    approved("YS", "100001", "2026-03-09", 8);

    auto* w = open<TF_Statement>("TF_Yskgl");
    EXPECT_EQ(w->windowTitle(), "应收款管理");
    db::Dataset& q = F_DataModule->Q_Ysk;
    // the period of this month: opening rows from February
    ASSERT_TRUE(q.locate("k_djtxt", "期初应收"));
    struct Seen {
        double opening = 0, last = 0, sum = 0;
    };
    QMap<QString, Seen> seen;
    for (q.first(); !q.eof(); q.next()) {
        Seen& s = seen[q.fieldByName("k_ghskh").asString()];
        if (q.fieldByName("k_djtxt").asString() == "期初应收")
            s.opening = q.fieldByName("k_qcje").asFloat();
        else
            s.sum += q.fieldByName("k_yfje").asFloat() - q.fieldByName("k_sfje").asFloat();
        s.last = q.fieldByName("k_ljje").asFloat();
    }
    EXPECT_DOUBLE_EQ(seen["100002"].opening, 68);
    EXPECT_DOUBLE_EQ(seen["100001"].opening, 12);
    for (const QString& party : seen.keys()) {
        EXPECT_DOUBLE_EQ(seen[party].opening + seen[party].sum, seen[party].last) << party.toStdString();
        EXPECT_DOUBLE_EQ(seen[party].last, balance(party, "kh")) << party.toStdString();
    }
    clerk::shot(w, "yskgl_detail");

    w->rHzb->click();
    db::Dataset& h = F_DataModule->Q_Yskhz;
    ASSERT_EQ(h.recordCount(), 2);
    ASSERT_TRUE(h.locate("k_ghskh", "100002"));
    EXPECT_DOUBLE_EQ(h.fieldByName("qcje").asFloat(), 68);
    EXPECT_DOUBLE_EQ(h.fieldByName("yfje").asFloat(), 50);
    EXPECT_DOUBLE_EQ(h.fieldByName("sfje").asFloat(), 20);
    EXPECT_DOUBLE_EQ(h.fieldByName("wfje").asFloat(), 98);
    clerk::shot(w, "yskgl_summary");
    // a party without movements in the period shows with 所有客户
    w->tdate11->setDate(QDate(2026, 3, 10));
    w->chkAll->click();
    ASSERT_TRUE(h.locate("k_ghskh", "100001"));
    EXPECT_DOUBLE_EQ(h.fieldByName("qcje").asFloat(), 20);
    EXPECT_DOUBLE_EQ(h.fieldByName("wfje").asFloat(), 20);

    QList<printed::Preview> pages;
    printed::capture(ui, folder(), &pages);
    w->btn_PrinClick();
    w->rMxb->click();
    w->btn_PrinClick();
    ASSERT_EQ(pages.size(), 2);
    for (const printed::Preview& p : pages)
        EXPECT_TRUE(p.pages.unknownFields.isEmpty()) << p.pages.unknownFields.join(',').toStdString();
    EXPECT_TRUE(pages[0].text.contains("应收款汇总表"));
    EXPECT_TRUE(pages[1].text.contains("华东商贸"));

    // the recalculation: a name typed but never chosen is refused
    exec("update jxc_ysyfk set k_ljje=k_ljje+1 where k_ghskh='100002' and k_rq>='2026-03-01'");
    w->tdate11->setDate(QDate(2026, 3, 1));
    w->tKhName1->setText("华东");
    ui->onModal = [&](QWidget* m) -> int {
        auto* d = qobject_cast<TF_BalanceRecalc*>(m);
        if (!d)
            return 0;
        EXPECT_EQ(d->ksrq->text(), "2026-03-01");
        clerk::shot(d, "yskgl_js");
        d->btnSaveClick();
        return d->result();
    };
    ui->clear();
    w->btn_CxjsClick();
    EXPECT_EQ(ui->lastText(), "请从客户列表中选择客户，再重新计算！");
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100002' order by k_rq desc,id desc"), 99);
    choose(w, "100002");
    ui->answers.enqueue(Ui::Yes);
    w->btn_CxjsClick();
    EXPECT_TRUE(ui->saw("并且不可恢复。现在是否重新计算？"));
    EXPECT_EQ(ui->lastText(), "重新计算完成！");
    expectChainsExact();
}

// The statement's filters: a handler drops the opening rows; hiding zero
// balances keeps an opening row by the opening balance and period rows by
// the balance at the period's end.
TEST_F(FinanceRoad, StatementFilters)
{
    approved("YS", "100002", "2026-02-20", 100);
    approved("SK", "100002", "2026-03-05", 100);
    registers::Entry e{"100001", "2026-03-06", "100002", "", 30, 0};
    const docs::Outcome o = registers::add(kind("YS"), e);
    ASSERT_TRUE(registers::approve(kind("YS"), o.number).ok());

    auto* w = open<TF_Statement>("TF_Yskgl");
    db::Dataset& q = F_DataModule->Q_Ysk;
    const auto rows = [&] {
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.fieldByName("k_ghskh").asString() + ":" + q.fieldByName("k_djtxt").asString();
        return seen;
    };
    EXPECT_EQ(rows(), (QStringList{"100001:增加应收款", "100002:期初应收", "100002:收款"}));
    w->chkZero->click();
    EXPECT_EQ(rows(), (QStringList{"100001:增加应收款", "100002:期初应收"}));
    w->chkZero->click();
    ASSERT_TRUE(keyedcombo::selectKey(w->comUser, "100002"));
    w->btnSearch1Click();
    EXPECT_EQ(rows(), (QStringList{"100001:增加应收款"}));

    w->rHzb->click();
    db::Dataset& h = F_DataModule->Q_Yskhz;
    EXPECT_EQ(h.recordCount(), 1);
    keyedcombo::selectKey(w->comUser, "-1");
    w->chkZero->click();
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.fieldByName("k_ghskh").asString(), "100001");
    EXPECT_DOUBLE_EQ(h.fieldByName("wfje").asFloat(), 30);
}

// 查看单据 on a statement row of a purchase previews the purchase with its
// lines; a register row previews nothing.
TEST_F(FinanceRoad, StatementViewsThePurchaseOfTheRow)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    QFile::copy(qEnvironmentVariable("JXC_SOURCE_DIR") + "/report/cgjh.fr3", file("report/cgjh.fr3"));
    exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_key,gc_pid,gc_cid) values ('001','工具',3,1,3)");
    exec("insert into jxc_goods (g_sn,g_name,gc_sn) values ('G002','扳手','001')");
    exec("insert into jxc_jhd (gl_djh,j_jhrq,ghs_sn,ck_sn,j_status,a_name) values "
         "('CJ260305-0001','2026-03-05','100002','100001',1,'admin')");
    exec("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values ('CJ260305-0001','G002',4,20,80)");
    exec("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,gl_djh,k_djlx,k_djtxt,k_yfje,k_sfje,k_qcje,k_ljje,u_sn) values "
         "('ghs','100002','2026-03-05','CJ260305-0001','CJ','采购入库单',80,0,0,80,'100001')");
    const QString payment = approved("FK", "100002", "2026-03-06", 5);
    auto* w = open<TF_Statement>("TF_Yfkgl");
    db::Dataset& q = F_DataModule->Q_Ysk;
    ASSERT_TRUE(q.locate("gl_djh", "CJ260305-0001"));
    w->btn_ChaKanClick();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("CJ260305-0001"));
    EXPECT_TRUE(previews[0].text.contains("扳手"));
    ASSERT_TRUE(q.locate("gl_djh", payment));
    w->btn_ChaKanClick();
    EXPECT_EQ(previews.size(), 1);
}

// After a recalculation the statement shows the balances as recalculated;
// a No leaves book and list alone.
TEST_F(FinanceRoad, RecalculationListsTheBalancesAgain)
{
    approved("YS", "100002", "2026-03-03", 50);
    exec("update jxc_ysyfk set k_ljje=k_ljje+1 where k_ghskh='100002'");
    auto* w = open<TF_Statement>("TF_Yskgl");
    db::Dataset& q = F_DataModule->Q_Ysk;
    const auto closing = [&] { return q.locate("k_ghskh", "100002") ? q.fieldByName("k_ljje").asFloat() : -1.0; };
    ASSERT_DOUBLE_EQ(closing(), 51);
    ui->onModal = [](QWidget* m) -> int {
        auto* d = qobject_cast<TF_BalanceRecalc*>(m);
        if (!d)
            return 0;
        d->btnSaveClick();
        return d->result();
    };
    ui->answers.enqueue(Ui::No);
    w->btn_CxjsClick();
    EXPECT_DOUBLE_EQ(closing(), 51);
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100002'"), 51);
    ui->answers.enqueue(Ui::Yes);
    w->btn_CxjsClick();
    EXPECT_DOUBLE_EQ(closing(), 50);
}

// The number-or-note text and the party chosen narrow the register list and
// both statements, each alone and together.
TEST_F(FinanceRoad, NumberOrNoteAndChosenPartyNarrowTheLists)
{
    const QString early = approved("YS", "100002", "2026-03-03", 50);
    const QString late = approved("YS", "100001", "2026-03-09", 8);
    auto* list = open<TF_Register>("TF_Yskdj");
    auto* statement = open<TF_Statement>("TF_Yskgl");
    const auto numbers = [](db::Dataset& q, const char* field) {
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.fieldByName(QLatin1String(field)).asString();
        return seen;
    };
    const struct {
        QString key, party;
        QStringList listed, detail, summary;
    } cases[] = {
        {"备注", {}, {late, early}, {late, early}, {"100001", "100002"}},
        {early, {}, {early}, {early}, {"100002"}},
        {{}, "100001", {late}, {late}, {"100001"}},
        {early, "100001", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.key + "/" + c.party).toStdString());
        for (QLineEdit* box : {list->tKhName1, statement->tKhName1})
            box->clear();
        if (!c.party.isEmpty()) {
            choose(list, c.party);
            choose(statement, c.party);
        }
        list->tkey->setText(c.key);
        list->btnSearch1Click();
        EXPECT_EQ(numbers(F_DataModule->Q_Yskdj, "gl_djh"), c.listed);
        statement->tkey->setText(c.key);
        statement->rMxb->click();
        EXPECT_EQ(numbers(F_DataModule->Q_Ysk, "gl_djh"), c.detail);
        statement->rHzb->click();
        EXPECT_EQ(numbers(F_DataModule->Q_Yskhz, "k_ghskh"), c.summary);
    }
}

// A closing balance that is not zero is drawn in red, in its own column
// only; the payables statement lists a document's lines with model
// and colour after the amounts.
TEST_F(FinanceRoad, StatementColoursAndLineColumns)
{
    approved("YS", "100002", "2026-02-20", 100);
    approved("SK", "100002", "2026-03-05", 100);
    approved("YS", "100001", "2026-03-06", 30);

    auto* w = open<TF_Statement>("TF_Yskgl");
    const auto colours = [](DataGrid* g, const QString& caption, const QString& codeCaption) {
        QAbstractItemModel* m = g->model();
        int col = -1, code = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString h = m->headerData(c, Qt::Horizontal).toString();
            col = h == caption ? c : col;
            code = h == codeCaption ? c : code;
        }
        QStringList seen;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QVariant fg = m->data(m->index(r, col), Qt::ForegroundRole);
            EXPECT_FALSE(m->data(m->index(r, code), Qt::ForegroundRole).isValid());
            seen << m->data(m->index(r, col)).toString() + (fg.value<QColor>() == QColor(Qt::red) ? ":red" : "");
        }
        return seen;
    };
    EXPECT_EQ(colours(w->cxGrid1, "期末应收", "客户编号"), (QStringList{"￥30.00:red", "￥100.00:red", "￥0.00"}));
    w->rHzb->click();
    EXPECT_EQ(colours(w->cxGrid2, "期末应收", "客户编号"), (QStringList{"￥30.00:red", "￥0.00"}));

    const QStringList sale = open<TF_Statement>("TF_Yskgl")->cxGrid3->visibleFields();
    const QStringList purchase = open<TF_Statement>("TF_Yfkgl")->cxGrid3->visibleFields();
    const auto order = [](const QStringList& fields) {
        QStringList kept;
        for (const QString& f : fields)
            if (QStringList{"g_sn", "g_name", "gg_name", "color_name", "dw_name", "gl_dzl", "gl_zje", "a_name"}.contains(f))
                kept << f;
        return kept;
    };
    EXPECT_EQ(order(sale), (QStringList{"g_sn", "g_name", "gg_name", "color_name", "dw_name", "gl_dzl", "gl_zje", "a_name"}));
    EXPECT_EQ(order(purchase), (QStringList{"g_sn", "g_name", "dw_name", "gl_dzl", "gl_zje", "gg_name", "color_name", "a_name"}));
}

// The party is found by typing its name and taken with F5; a document is
// changed in its dialog, and a change after another workstation approved it
// meanwhile is refused and the list shows the approval.
TEST_F(FinanceRoad, PartyByKeysAndModifyAgainstAnotherWorkstation)
{
    auto* ys = open<TF_Register>("TF_Yskdj");
    clerk::showActive(ys);
    ys->tKhName1->setFocus();
    clerk::type("HDSM");
    EXPECT_FALSE(ys->finder->isHidden());
    QTest::qWait(DataGrid::kTypingPauseMs * 3);   // the finder filters once typing pauses
    clerk::press(Qt::Key_F5);
    EXPECT_TRUE(ys->finder->isHidden());
    EXPECT_EQ(ys->tKhName1->text(), "华东商贸");
    EXPECT_EQ(curKhSn, "100002");
    ys->hide();

    enter(ys, "70");
    const QString n = newest("YS");
    ASSERT_TRUE(onRow(n));
    ui->onModal = [&](QWidget* m) -> int {
        auto* e = qobject_cast<TF_RegisterEntry*>(m);
        if (!e)
            return 0;
        EXPECT_EQ(e->windowTitle(), "修改应收款");
        EXPECT_EQ(e->number->text(), n);
        EXPECT_DOUBLE_EQ(e->tgsj->value(), 70);
        e->tgsj->setValue(75);
        e->tnote->setText("改");
        e->btnOKClick();
        return e->result();
    };
    ys->btnModiClick();
    EXPECT_DOUBLE_EQ(num("select k_yfje from jxc_ysyfk_dj where gl_djh='" + n + "'"), 75);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj"), 1);

    Workstation other("bob");
    ASSERT_TRUE(onRow(n));
    ui->onModal = [&](QWidget* m) -> int {
        auto* e = qobject_cast<TF_RegisterEntry*>(m);
        if (!e)
            return 0;
        EXPECT_TRUE(other.run([&] { return registers::approve(kind("YS"), n); }).ok());
        e->tgsj->setValue(90);
        e->btnOKClick();
        return e->result();
    };
    ui->clear();
    ys->btnModiClick();
    EXPECT_TRUE(ui->saw("该单据已审核，不能修改！"));
    EXPECT_DOUBLE_EQ(num("select k_yfje from jxc_ysyfk_dj where gl_djh='" + n + "'"), 75);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 75);
    ASSERT_TRUE(onRow(n));
    EXPECT_TRUE(ys->currentApproved());
}

// The picker button puts the cursor in the finder's search box: what the
// clerk types filters the parties, F2 filters at once without searching
// the list behind, and F5 takes the match, also before the typing pause
// has filtered; in every register and statement window.
TEST_F(FinanceRoad, PickerTakesTypingAndF5TakesTheMatch)
{
    struct Case {
        const char* cls;
        const char* typed;
        const char* name;
        bool f2;
    };
    const Case cases[] = {{"TF_Ysksk", "hd", "华东商贸", true},  {"TF_Yskdj", "hd", "华东商贸", false},
                          {"TF_Yfkdj", "wj", "五金供应商", true}, {"TF_Yfkfk", "wj", "五金供应商", false},
                          {"TF_Yskgl", "hd", "华东商贸", true},  {"TF_Yfkgl", "wj", "五金供应商", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto* w = qobject_cast<QDialog*>(Forms::byClassName(QLatin1String(c.cls)));
        ASSERT_NE(w, nullptr);
        Forms::activate(w);
        clerk::showActive(w);
        auto* finder = w->findChild<PartyFinder*>();
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("tKhName1"));
        ASSERT_TRUE(finder && box);
        clerk::click(w->findChild<QPushButton*>(QStringLiteral("btnGhsSele")));
        ASSERT_FALSE(finder->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), finder->search);
        clerk::type(QString::fromLatin1(c.typed));
        EXPECT_EQ(finder->search->text(), QLatin1String(c.typed));
        if (c.f2) {
            ui->clear();
            clerk::press(Qt::Key_F2);
            EXPECT_FALSE(finder->isHidden());
            EXPECT_EQ(finder->grid->view()->model()->rowCount(), 1);
            EXPECT_EQ(QApplication::focusWidget(), finder->search);
        }
        clerk::press(Qt::Key_F5);
        EXPECT_TRUE(finder->isHidden());
        EXPECT_EQ(box->text(), QString::fromUtf8(c.name));
        clerk::shot(w, QStringLiteral("picked_") + QString::fromLatin1(c.cls).toLower());
        w->hide();
    }
}

// 导出 of a register list with nothing listed says so, as the other lists
// do, and asks for no file; a list with rows goes to the workbook.
TEST_F(FinanceRoad, RegisterExportOfAnEmptyListSaysThereIsNothing)
{
    const QString path = file(QStringLiteral("登记.xlsx"));
    for (const char* cls : {"TF_Yskdj", "TF_Ysksk", "TF_Yfkdj", "TF_Yfkfk"}) {
        SCOPED_TRACE(cls);
        auto* w = open<TF_Register>(cls);
        ui->clear();
        ui->fileNames = {};
        ui->fileNames.enqueue(path);
        w->btnExport->click();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("没有可导出的数据！")});
        EXPECT_EQ(ui->fileNames.size(), 1);
        EXPECT_FALSE(QFile::exists(path));
    }
    auto* ys = open<TF_Register>("TF_Yskdj");
    choose(ys, "100002");
    enter(ys, "100");
    ui->clear();
    ys->btnExport->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));
    office::Sheet sheet;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(listexport::rowsOf(sheet).dataRowCount(), 1);
}

// A long party name taken from the finder shows from its start in the
// register and statement windows, and whole when the mouse rests on it.
TEST_F(FinanceRoad, LongPartyNameShowsFromItsStart)
{
    const QString name = QStringLiteral("岚禾市东城区新世纪五金机电设备批发零售有限责任公司第二分公司驻城南工业园区联合采购供应中心");
    exec("update jxc_khxx set kh_name='" + name + "' where kh_sn='100002'");
    exec("update jxc_ghsxx set ghs_name='" + name + "' where ghs_sn='100002'");
    const auto check = [&](auto* w) {
        SCOPED_TRACE(w->metaObject()->className());
        w->resize(1366, 700);
        clerk::showActive(w);
        choose(w, "100002");
        ASSERT_EQ(w->tKhName1->text(), name);
        EXPECT_LT(w->tKhName1->width(), w->tKhName1->fontMetrics().horizontalAdvance(name));
        EXPECT_EQ(w->tKhName1->cursorPosition(), 0);
        EXPECT_EQ(w->tKhName1->toolTip(), name);
        clerk::shot(w, QStringLiteral("long_party_") + QString::fromLatin1(w->metaObject()->className()).toLower());
        w->hide();
    };
    for (const char* cls : {"TF_Yskdj", "TF_Ysksk", "TF_Yfkdj", "TF_Yfkfk"})
        check(open<TF_Register>(cls));
    for (const char* cls : {"TF_Yskgl", "TF_Yfkgl"})
        check(open<TF_Statement>(cls));
}

TEST_F(FinanceRoad, WindowKeysButtonsAndReopening)
{
    auto* reg = open<TF_Register>("TF_Yskdj");
    keysAndButtons(reg, reg->btnAdd, "TF_RegisterEntry", reg->btnExit, F_DataModule->Q_Yskdj);
    auto* st = open<TF_Statement>("TF_Yskgl");
    keysAndButtons(st, st->btn_Cxjs, "TF_BalanceRecalc", st->btn_Exit, F_DataModule->Q_Ysk);
}

}  // namespace
