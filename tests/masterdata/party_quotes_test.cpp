/*
 * Drives the customer quote window, its goods picker and its price dialog as a user would, then
 * checks the rows left in jxc_khbj. Control passes through shared globals: curKhSn names the
 * customer whose quotes are open, while curGoodsSn and editMode tell the dialog which goods it is
 * for and whether it adds or modifies. A dialog that runs modally is answered by the ui->onModal
 * handler, and questions are answered from ui->answers, so both have to be set before the click
 * that needs them. The fixture sets curKhSn before a window is activated.
 */
#include "core/stockledger.h"
#include "coreui/formats.h"
#include "masterdata/khbj.h"
#include "masterdata/khgl.h"
#include "party_support.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CustomerQuotes : public PartyFixture {
protected:
    void SetUp() override
    {
        PartyFixture::SetUp();
        execSql("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_jj,g_sj,g_jy,g_sccs) values "
                "('10010001','螺丝刀','把','6寸',12.5,18,0,'金工厂')");
        execSql("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_jy) values ('10010002','扳手','把',30,0)");
        // The picker has to leave out this row and the next one. This one has g_jy 1, but 00000000
        // has g_jy 0 like the ordinary goods, so a filter on g_jy alone would still offer it.
        execSql("insert into jxc_goods (g_sn,g_name,g_jj,g_jy) values ('10010003','停用货',5,1)");
        execSql("insert into jxc_goods (g_sn,g_name,g_jj,g_jy) values ('00000000','折扣',0,0)");
        curKhSn = QStringLiteral("100001");
    }
    void TearDown() override
    {
        // A global outlives the fixture, so the customer is cleared here or the next test would
        // start with it.
        curKhSn.clear();
        PartyFixture::TearDown();
    }
    TF_Khbj* window()
    {
        auto* w = Forms::get<TF_Khbj>();
        w->FormActivate();
        return w;
    }
    // Picks the goods in the picker and fills the dialog when it shows.
    void addQuote(TF_Khbj* w, const QString& goods, double price, const QString& note)
    {
        w->btnAddClick();
        // Makes the row current, since btnGoodsOKClick takes the goods from there. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", goods));
        // Set before btnGoodsOKClick because the dialog runs inside that call. The lambda holds
        // references to this helper's arguments, so it is removed again before they go out of
        // scope.
        ui->onModal = [&](QWidget* d) {
            auto* s = qobject_cast<TF_Khbj_Sele*>(d);
            EXPECT_EQ(curGoodsSn, goods);
            EXPECT_EQ(editMode, QStringLiteral("add"));
            s->tprice->setValue(price);
            s->tnote->setText(note);
            s->btnOKClick();
            return 1;
        };
        w->btnGoodsOKClick();
        ui->onModal = nullptr;
        // Both globals must be empty again however the dialog ended; refused duplicates and
        // refused prices pass through here too.
        EXPECT_TRUE(curGoodsSn.isEmpty());
        EXPECT_TRUE(editMode.isEmpty());
    }
};

TEST_F(CustomerQuotes, PickerOffersOnlyEnabledRealGoodsAndProposesThePurchasePrice)
{
    auto* w = window();
    // The window itself is not shown in this test, so isVisible() would be false throughout.
    // isVisibleTo(w) tells whether the picker would appear if w were shown.
    EXPECT_FALSE(w->pGoods->isVisibleTo(w));
    w->btnGoods->click();
    EXPECT_TRUE(w->pGoods->isVisibleTo(w));
    QStringList offered;
    db::Dataset& g = F_DataModule->Q_Goods1;
    for (g.first(); !g.eof(); g.next())
        offered << g.fieldByName("g_sn").asString();
    EXPECT_EQ(offered, (QStringList{"10010001", "10010002"}));

    ASSERT_TRUE(g.locate("g_sn", "10010001"));
    // Sets by hand what btnGoodsOKClick otherwise supplies, so the dialog can be examined without
    // the modal run.
    editMode = QStringLiteral("add");
    curGoodsSn = QStringLiteral("10010001");
    auto* d = Forms::get<TF_Khbj_Sele>();
    d->FormActivate();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("添加报价"));
    // The proposal is g_jj (12.5), not g_sj (18).
    EXPECT_DOUBLE_EQ(d->tprice->value(), 12.5);
    EXPECT_EQ(d->lName->text(), QStringLiteral("螺丝刀"));
    EXPECT_EQ(d->lGg->text(), QStringLiteral("6寸"));
    EXPECT_EQ(d->lSccs->text(), QStringLiteral("金工厂"));
    EXPECT_TRUE(d->tnote->text().isEmpty());
    editMode.clear();
    curGoodsSn.clear();

    // Esc hides the picker first, then closes the window.
    w->btnAddClick();
    w->escape();
    EXPECT_FALSE(w->pGoods->isVisibleTo(w));
}

TEST_F(CustomerQuotes, AddModifyAndDeleteAQuote)
{
    auto* w = window();
    addQuote(w, "10010001", 15, QStringLiteral("老客户'优惠"));
    ASSERT_EQ(F_DataModule->Q_Khbj.recordCount(), 1);
    EXPECT_EQ(scalar("select kb_dj from jxc_khbj where g_sn='10010001' and kh_sn='100001'").toDouble(), 15);
    // The ASCII apostrophe typed into the note is stored as ‘, and the modify dialog below shows
    // that stored form.
    EXPECT_EQ(scalar("select kb_note from jxc_khbj"), QStringLiteral("老客户‘优惠"));
    EXPECT_EQ(scalar("select kb_date from jxc_khbj"), ledger::today());
    EXPECT_EQ(scalar("select a_name from jxc_khbj"), curAdminName);
    EXPECT_EQ(w->cxGrid1->cellText(0, "g_name"), QStringLiteral("螺丝刀"));

    // A second quote for the same goods is refused, whoever wrote the first.
    addQuote(w, "10010001", 16, QString());
    // The price differs (16 against 15), so the refusal rests on the goods already having a quote,
    // not on an identical row.
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品报价信息已存在，不能加入！"));
    EXPECT_EQ(count("select count(*) from jxc_khbj"), 1);

    // Gives the row an old date and another author, so the modify below shows which of the two it
    // rewrites: the date becomes today, the author stays.
    execSql("update jxc_khbj set kb_date='2020-01-01',a_name='张三'");
    // The update went straight to the table, so the open dataset has to read it again before the
    // dialog is filled.
    F_DataModule->Q_Khbj.requery();
    ui->onModal = [&](QWidget* d) {
        auto* s = qobject_cast<TF_Khbj_Sele*>(d);
        EXPECT_EQ(s->windowTitle(), QStringLiteral("修改报价"));
        EXPECT_DOUBLE_EQ(s->tprice->value(), 15);
        EXPECT_EQ(s->tnote->text(), QStringLiteral("老客户‘优惠"));
        s->tprice->setValue(14);
        s->tnote->setText(QStringLiteral("最近交易价"));
        s->btnOKClick();
        return 1;
    };
    w->btnModiClick();
    ui->onModal = nullptr;
    EXPECT_EQ(scalar("select kb_dj from jxc_khbj").toDouble(), 14);
    EXPECT_EQ(scalar("select kb_date from jxc_khbj"), ledger::today());
    EXPECT_EQ(scalar("select a_name from jxc_khbj"), QStringLiteral("张三"));

    // No comes first and must leave the row in place; the Yes that follows deletes it.
    ui->answers.enqueue(Ui::No);
    w->btnDelClick();
    EXPECT_EQ(ui->messages.last().text, QStringLiteral("您确定要删除当前客户报价吗！"));
    EXPECT_EQ(ui->messages.last().title, QStringLiteral("信息提醒"));
    EXPECT_EQ(count("select count(*) from jxc_khbj"), 1);
    ui->answers.enqueue(Ui::Yes);
    w->btnDelClick();
    EXPECT_EQ(count("select count(*) from jxc_khbj"), 0);
    EXPECT_EQ(F_DataModule->Q_Khbj.recordCount(), 0);
}

TEST_F(CustomerQuotes, PriceMustBeAboveZero)
{
    auto* w = window();
    // 0.001 is greater than zero, yet it must be refused like 0 and -3; a plain test of the raw
    // number against zero would let it in.
    for (const double price : {0.0, -3.0, 0.001}) {
        SCOPED_TRACE(price);
        // Drops the previous price's message, which would otherwise satisfy the check below even
        // if this price gave none.
        ui->clear();
        addQuote(w, "10010002", price, QString());
        EXPECT_EQ(ui->lastText(), QStringLiteral("商品价格必须大于0，重新输入！"));
        EXPECT_EQ(count("select count(*) from jxc_khbj"), 0);
    }
}

TEST_F(CustomerQuotes, CustomerListOpensTheQuotesOfItsCurrentCustomer)
{
    // Empties what SetUp chose, so the 100002 seen in the window can only have come from the list.
    curKhSn.clear();
    execSql("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('100002','东方商行','1001','一级')");
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values ('10010001','100002',9)");
    // A quote of another customer: two rows exist, and only the one for 100002 may be counted.
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values ('10010002','100001',7)");
    auto* l = Forms::get<TF_Khgl>();
    l->FormActivate();
    ASSERT_TRUE(l->list().locate("kh_sn", "100002"));
    // Stays -1 if the quote window never opens, so the check for 1 also proves that the handler
    // ran.
    int shown = -1;
    ui->onModal = [&](QWidget* d) {
        auto* w = qobject_cast<TF_Khbj*>(d);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("客户报价--东方商行"));
        EXPECT_EQ(curKhSn, QStringLiteral("100002"));
        shown = F_DataModule->Q_Khbj.recordCount();
        if (!shots().isEmpty()) {
            w->resize(760, 420);
            w->show();
            w->btnAddClick();
            QApplication::processEvents();
            w->grab().save(shots() + "/khbj.png");
            w->hide();
        }
        return 1;
    };
    l->btnQuoteClick();
    ui->onModal = nullptr;
    EXPECT_EQ(shown, 1);
    // Closing the quote window must give up both the customer and the dataset, or a later window
    // could start on stale quotes.
    EXPECT_TRUE(curKhSn.isEmpty());
    EXPECT_FALSE(F_DataModule->Q_Khbj.active());
}

TEST_F(CustomerQuotes, QuoteDialogPicture)
{
    if (shots().isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    execSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note) values ('10010001','100001',15,'老客户')");
    // Called for the activation alone; the returned window is not needed.
    window();
    editMode = QStringLiteral("modi");
    curGoodsSn = QStringLiteral("10010001");
    auto* d = Forms::get<TF_Khbj_Sele>();
    d->FormActivate();
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(shots() + "/khbj_sele.png"));
    d->hide();
    editMode.clear();
    curGoodsSn.clear();
}

}  // namespace
