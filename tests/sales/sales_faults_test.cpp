// What the sales and return windows refuse, and the faults mended in them:
// quantities and rates out of bounds, kits without components or count,
// stock short at saving, a customer typed but not chosen, the discount
// spread, the cost of a pending return's line, a gift changed in the
// picker, the approval dialog's prepayment question, kit amounts and the
// customer's quotes.
#include "coreui/formats.h"
#include "coreui/kindcheck.h"
#include "coreui/kitchooser.h"
#include "coreui/unapprove.h"
#include "platform/ui/datagrid.h"
#include "sales/spxs_add.h"
#include "sales/spxs_check.h"
#include "sales/spxs_price.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"
#include "salesfixture.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
using SalesFaults = SalesFixture;
}  // namespace

TEST_F(SalesFaults, LineDialogRefusesQuantitiesAndRatesOutOfBounds)
{
    struct Case {
        double qty, rate;
        QString message;   // empty: written
    } cases[] = {{0, 1, "数量不能为0，重新输入！"},
                 {-2, 1, "数量不能为0或负数，重新输入！"},
                 {1, 0, "打折率错误，重新输入！"},
                 {1, -0.5, "打折率错误，重新输入！"},
                 {1, 0.75, TF_Spxs::minimumRateMessage()},
                 {2, 0.8, ""}};
    TF_Spxs* w = openSalesWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    for (const Case& c : cases) {
        ui->clear();
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Spxs_Sele*>(m);
            d->tsl->setValue(c.qty);
            d->tdzl->setValue(c.rate);
            d->btnOKClick();
            return 1;
        };
        w->btnModiClick();
        if (c.message.isEmpty()) {
            EXPECT_DOUBLE_EQ(num("select ls_sl from jxc_lsxssp"), 2);
            EXPECT_DOUBLE_EQ(num("select ls_dzl from jxc_lsxssp"), 0.8);
            EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp"), 24);
            EXPECT_DOUBLE_EQ(num("select ls_zcb from jxc_lsxssp"), 20);
        } else {
            EXPECT_TRUE(ui->saw(c.message)) << c.qty << " " << c.rate;
            EXPECT_DOUBLE_EQ(num("select ls_sl from jxc_lsxssp"), 1);
            EXPECT_DOUBLE_EQ(num("select ls_dzl from jxc_lsxssp"), 1);
        }
    }
}

// A total typed into the sale line dialog is the line's amount: with line
// discounts on it works back the rate at the price asked, without them the
// price, and the box keeps the figure typed.
TEST_F(SalesFaults, TotalTypedIntoTheLineDialogWorksBackTheRateOrThePrice)
{
    sysParams.cs_xgdj = "1";   // the total may be typed
    struct Case {
        const char* discounts;
        double rate;    // before the total is typed
        const char* total;
        double price, worked;   // the line as written: price and rate
    } cases[] = {{"1", 1, "27", 15, 0.9}, {"1", 0.9, "24", 15, 0.8}, {"0", 1, "27", 13.5, 1}};
    TF_Spxs* w = openSalesWindow();
    clerk::showDocWindow(w);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ASSERT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp"), 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discounts) + " " + c.total);
        sysParams.cs_jhzk = c.discounts;
        exec("update jxc_lsxssp set ls_dj=15,ls_dzl=1,ls_sl=2,ls_zje=30");
        w->openGridViewData(w->entry->jsn->text());
        ui->clear();
        EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Spxs_Sele* d) {
            if (c.rate != 1)
                d->tdzl->setValue(c.rate);
            d->tzje->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(c.total));
            clerk::press(Qt::Key_Tab);
            EXPECT_EQ(d->tzje->value(), QString::fromUtf8(c.total).toDouble());
            clerk::press(Qt::Key_F5);
        }), 1);
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
        EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp"), QString::fromUtf8(c.total).toDouble());
        EXPECT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp"), c.price);
        EXPECT_DOUBLE_EQ(num("select ls_dzl from jxc_lsxssp"), c.worked);
        EXPECT_DOUBLE_EQ(num("select ls_sl from jxc_lsxssp"), 2);
    }
    // a price typed is no total typed: the amount it makes, shown to the
    // cent, leaves the rate as it is
    sysParams.cs_jhzk = "1";
    EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Spxs_Sele* d) {
        d->tsl->setValue(1);
        d->tdzl->setValue(0.83);
        d->tgpjjj->setFocus(Qt::TabFocusReason);
        clerk::type(QStringLiteral("0.5"));
        clerk::press(Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(d->tdzl->value(), 0.83);
        EXPECT_DOUBLE_EQ(d->tzje->value(), 0.42);
    }), 1);
}

// A total typed into the sale line dialog is the line's amount, also where
// no rate of the rate box's four digits (nor, without line discounts, a
// price of the money's) makes it: the rate kept is the nearest, the
// discounted price shown the amount over the quantity, and the line opened
// again shows the total typed. Saved and approved, the head's amount due,
// the ledger row with its profit and the customer's receivable are the
// total typed.
TEST_F(SalesFaults, TypedTotalIsTheAmountWrittenAndTheBooksFollowIt)
{
    sysParams.cs_xgdj = "1";
    sysParams.cs_zdzk = "0.5";
    stockUp({{"G001", 1000, 0.5}});   // a cost below every discounted price
    struct Case {
        const char* discounts;
        double price, qty;
        std::string total;
    };
    std::vector<Case> cases{{"1", 500, 2, "999.97"}, {"1", 333.33, 3, "777.77"}, {"0", 15, 3, "25"},
                            {"1", 15, 2, "25"},      {"0", 12.5, 7, "80"},       {"1", 1234.56, 4, "4000.01"}};
    // a soak of totals above the lowest rate, over the discounts and quantities
    for (int i = 0; i < 23; ++i) {
        const double price = 13.5 + 41 * i, qty = 1 + i % 4;
        const double total = std::round(price * qty * (0.8 + 0.0087 * i) * 100) / 100 + 0.01 * (i % 3);
        cases.push_back({i % 2 ? "1" : "0", price, qty, QString::number(total, 'f', 2).toStdString()});
    }
    int unmade = 0;   // totals that no figure of its digits makes
    for (const Case& c : cases) {
        const double typed = QString::fromStdString(c.total).toDouble();
        SCOPED_TRACE(std::string(c.discounts) + " " + std::to_string(c.price) + " × " + std::to_string(c.qty) + " → " +
                     c.total);
        const bool discounts = QLatin1String(c.discounts) == QLatin1String("1");
        sysParams.cs_jhzk = c.discounts;
        TF_Spxs* w = openSalesWindow();
        clerk::showDocWindow(w);
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
        const QString line = QStringLiteral(" from jxc_lsxssp where gl_djh='%1'").arg(w->entry->jsn->text());
        exec(QStringLiteral("update jxc_lsxssp set ls_dj=%1,ls_dzl=1,ls_sl=%2,ls_zje=%3 where gl_djh='%4'")
                 .arg(c.price)
                 .arg(c.qty)
                 .arg(c.price * c.qty)
                 .arg(w->entry->jsn->text()));
        w->openGridViewData(w->entry->jsn->text());
        ui->clear();
        EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Spxs_Sele* d) {
            d->tzje->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromStdString(c.total));
            clerk::press(Qt::Key_Tab);
            EXPECT_DOUBLE_EQ(d->tzje->value(), typed);
            EXPECT_EQ(d->lzhj->text(), amountText(typed / c.qty));
            clerk::press(Qt::Key_F5);
        }), 1);
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
        const double dj = num("select ls_dj" + line), sl = num("select ls_sl" + line), dzl = num("select ls_dzl" + line);
        EXPECT_DOUBLE_EQ(num("select ls_zje" + line), typed);
        EXPECT_DOUBLE_EQ(sl, c.qty);
        if (discounts) {
            // the price asked stays; the rate is the nearest of four digits
            EXPECT_DOUBLE_EQ(dj, c.price);
            EXPECT_DOUBLE_EQ(dzl, std::round(typed / (c.price * c.qty) * 10000) / 10000);
            EXPECT_LE(std::abs(dj * sl * dzl - typed), 0.00005 * dj * sl + 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(dzl, 1);
            EXPECT_DOUBLE_EQ(dj, std::round(typed / c.qty * 100) / 100);
            EXPECT_LE(std::abs(dj * sl - typed), 0.005 * sl + 1e-9);
        }
        unmade += std::abs(std::round(dj * sl * dzl * 100) / 100 - typed) > 1e-9;
        EXPECT_EQ(w->entry->tyfje->value(), typed);
        // opened again and confirmed as it is, the line keeps the total typed
        EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Spxs_Sele* d) {
            EXPECT_DOUBLE_EQ(d->tzje->value(), typed);
            EXPECT_EQ(d->lzhj->text(), amountText(typed / c.qty));
            clerk::press(Qt::Key_F5);
        }), 1);
        EXPECT_DOUBLE_EQ(num("select ls_zje" + line), typed);
        EXPECT_EQ(w->entry->cxGridView->cellText(0, "zhdj"), amountText(typed / c.qty));

        // saved with nothing received and approved: the books take the total typed
        const double owed = customerBalance();
        w->entry->tsfje->setValue(0);
        w->entry->comJsfs->setCurrentIndex(1);
        const QString number = entrysave::saveEntry(w, ui, true);
        const QString doc = QStringLiteral(" where gl_djh='%1'").arg(number);
        EXPECT_DOUBLE_EQ(num("select ls_yfje from jxc_lsxsd" + doc), typed);
        EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist" + doc), typed);
        EXPECT_NEAR(num("select gl_lr from jxc_goodslist" + doc), typed - num("select ls_zcb from jxc_lsxssp" + doc), 1e-6);
        EXPECT_NEAR(customerBalance() - owed, typed, 1e-6);
    }
    // the table holds totals the stored figures cannot make
    EXPECT_GE(unmade, 4);
}

// A price typed into the sale line dialog that is no number the book keeps
// is refused with the reader's reason before anything is asked (no
// below-cost question) and the line is not sold at 0: it stays as it was.
TEST_F(SalesFaults, LineDialogRefusesAPriceItCannotReadBeforeAskingAnything)
{
    sysParams.cs_xgdj = "1";   // the price may be changed
    TF_Spxs* w = openSalesWindow();
    clerk::showDocWindow(w);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    const double price = num("select ls_dj from jxc_lsxssp");
    const std::pair<const char*, const char*> prices[] = {{"abc", "“abc”不是有效的数字！"},
                                                          {"1e20", "“1e20”超出了帐套能保存的数值范围！"}};
    for (const auto& [typed, reason] : prices) {
        SCOPED_TRACE(typed);
        ui->clear();
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Spxs_Sele*>(m);
            if (!d)
                return 0;
            clerk::showActive(d);
            d->tgpjjj->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(typed));
            clerk::press(Qt::Key_F5);
            EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(reason)});
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), d->tgpjjj);
            EXPECT_EQ(d->tgpjjj->selectedText(), QString::fromUtf8(typed));
            d->reject();
            return d->result();
        };
        w->btnModiClick();
        EXPECT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp"), price);
        EXPECT_DOUBLE_EQ(num("select ls_sl from jxc_lsxssp"), 1);
        EXPECT_EQ(num("select count(*) from jxc_lsxssp"), 1);
    }
}

TEST_F(SalesFaults, RateTypedIntoTheGridIsHeldToTheFloor)
{
    TF_Spxs* w = openSalesWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->setChange(false, docs::LineField::Rate, "0.5");
    EXPECT_TRUE(ui->saw(TF_Spxs::minimumRateMessage() + "\r\n\r\n已恢复到无折扣状态！"));
    EXPECT_DOUBLE_EQ(num("select ls_dzl from jxc_lsxssp"), 1);
    w->setChange(false, docs::LineField::Rate, "0.9");
    w->setChange(false, docs::LineField::Qty, "3");
    // amount = price × quantity × rate, total cost follows the quantity
    EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp"), 40.5);
    EXPECT_DOUBLE_EQ(num("select ls_zcb from jxc_lsxssp"), 30);
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 40.5);
    // a second scan grows the line at its rate and cost
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp"), 54);
    EXPECT_DOUBLE_EQ(num("select ls_zcb from jxc_lsxssp"), 40);
}

TEST_F(SalesFaults, KitNeedsComponentsAndAPositiveCount)
{
    exec("insert into jxc_goods (g_sn,g_name,g_jy,g_tssp,g_xspl) values ('K002','空套装',0,-1,9)");
    TF_KitChooser chooser;
    chooser.FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Goods3.locate("g_sn", "K001"));
    chooser.setPlxx();
    passFlag.clear();
    chooser.tsl->setValue(0);
    chooser.btnOKClick();
    EXPECT_TRUE(ui->saw("出库套数必须大于0！"));
    EXPECT_TRUE(passFlag.isEmpty());
    ASSERT_TRUE(F_DataModule->Q_Goods3.locate("g_sn", "K002"));
    chooser.setPlxx();
    chooser.tsl->setValue(1);
    chooser.btnOKClick();
    EXPECT_TRUE(ui->saw("请选择有配料的套料商品！"));
    EXPECT_TRUE(passFlag.isEmpty());
    // the service refuses them too, writing nothing
    const DocKindDef& xs = dockinds::byKey("XS");
    EXPECT_FALSE(docs::addKitLines(xs, docs::Doc::draft("XS26031510001"), "2026-03-15", "K002", 1, "100001").ok());
    EXPECT_FALSE(docs::addKitLines(xs, docs::Doc::draft("XS26031510001"), "2026-03-15", "K001", -1, "100001").ok());
    EXPECT_EQ(num("select count(*) from jxc_lsxssp"), 0);
}

TEST_F(SalesFaults, SavingRefusesShortStockAndACustomerNotChosen)
{
    TF_Spxs* w = openSalesWindow();
    // two lines of one goods: 6 + 5 against a stock of 10
    entryLines(w, {saleLine("G001", 15, 6, 1, 10), saleLine("G001", 15, 5, 1, 10)});
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("当前仓库中商品‘螺丝刀’库存不足，\r\n\r\n不能销售。"));
    sysParams.cs_kc = "1";
    ui->answers.enqueue(Ui::No);
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("当前仓库中商品‘螺丝刀’库存不足，\r\n\r\n销售将会出现负库存，是否继续？"));
    // a name typed into the box that names no customer
    w->entry->partyBox->setText("陌生客户");
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("“陌生客户”不是可选的客户，请从客户列表中选择！"));
    EXPECT_EQ(num("select count(*) from jxc_lsxsd"), 0);
    EXPECT_EQ(num("select count(*) from jxc_lsxssp"), 2);
}

// A customer typed and refused at 保存 gets the focus back with its text
// selected: the clerk's next keys replace it, not add to it.
TEST_F(SalesFaults, ARefusedTypedCustomerIsSelectedForTheNextKeys)
{
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 15, 2, 1, 10)});
    clerk::showActive(w);
    w->entry->partyBox->setText("陌生客户");
    QTest::mouseClick(w->entry->btnOK, Qt::LeftButton);
    EXPECT_TRUE(ui->saw("“陌生客户”不是可选的客户，请从客户列表中选择！"));
    ASSERT_EQ(QApplication::focusWidget(), w->entry->partyBox);
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(w->entry->partyBox->text(), "ab");
    EXPECT_EQ(num("select count(*) from jxc_lsxsd"), 0);
    w->hide();
}

// The customer return is saved only under the customer its box names, as
// the sale is: a name of no customer saves nothing.
TEST_F(SalesFaults, CustomerReturnRefusesACustomerNotChosen)
{
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    zdthDocNo.clear();
    r->FormActivate();
    r->entry->tSptm->setText("6901");
    r->tSptmKeyDown();
    ASSERT_EQ(num("select count(*) from jxc_xsthsp"), 1);
    r->entry->partyBox->setText("陌生客户");
    ui->clear();
    r->btnOKClick();
    EXPECT_EQ(ui->lastText(), "“陌生客户”不是可选的客户，请从客户列表中选择！");
    EXPECT_EQ(num("select count(*) from jxc_xsthd"), 0);
    EXPECT_EQ(num("select count(*) from jxc_xsthsp"), 1);
}

TEST_F(SalesFaults, SpreadDiscountKeepsPriceRateAndAmountInAgreement)
{
    sysParams.cs_xsjgts = "0";
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 15, 2, 0.8, 10), saleLine("G002", 30, 1, 1, 20)});
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 54);
    w->entry->tsfje->setValue(50);
    w->entry->comJsfs->setCurrentIndex(0);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    EXPECT_DOUBLE_EQ(num("select sum(ls_zje) from jxc_lsxssp"), 50);
    db::Result lines = accountDb().query("select ls_dj,ls_sl,ls_dzl,ls_zje from jxc_lsxssp");
    for (const auto& l : lines.rows)
        EXPECT_NEAR(l[0].toDouble() * l[1].toDouble() * l[2].toDouble(), l[3].toDouble(), 0.01) << l[3].toDouble();
    EXPECT_DOUBLE_EQ(num("select ls_yfje from jxc_lsxsd"), 50);
}

TEST_F(SalesFaults, PendingReturnLineIsCostedInItsOwnWarehouse)
{
    exec("insert into jxc_ckxx (ck_sn,ck_name,ck_default) values ('100002','二仓库',0)");
    stockUp({{"G001", 10, 50}}, "100002");
    const DocKindDef& xt = dockinds::byKey("XT");
    const QString n = docs::freshNumber(xt, "2026-03-15");
    docs::Line l;
    l.goods = "G001";
    l.price = 60;
    l.qty = 1;
    l.amount = 60;
    l.extra = {{"th_dzl", 1}, {"th_cbj", 50}, {"th_zcb", 50}};
    docs::addDraftLine(xt, n, "2026-03-15", l);
    docs::Head h;
    h.party = h.handler = "100001";
    h.warehouse = "100002";
    h.date = "2026-03-15";
    h.paid = 60;
    h.extra = {{"th_qk", 0}};
    ASSERT_TRUE(docs::savePending(xt, n, h).ok());

    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    zdthDocNo.clear();
    r->FormActivate();
    EXPECT_EQ(r->warehouseKey(), "100001");   // the entry page's warehouse costs G001 at 10
    bool found = false;
    for (QLabel* label : r->findChildren<QLabel*>())
        found = found || label->text() == "余款记入应收帐款";
    EXPECT_TRUE(found);
    r->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    r->setShspList();
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Xsth_Sele*>(m);
        EXPECT_DOUBLE_EQ(d->tcbj->value(), 50);
        d->tsl->setValue(2);
        d->btnOKClick();
        return 1;
    };
    r->btnTab2ModiClick();
    EXPECT_DOUBLE_EQ(num("select th_cbj from jxc_xsthsp"), 50);
    EXPECT_DOUBLE_EQ(num("select th_zcb from jxc_xsthsp"), 100);
    EXPECT_DOUBLE_EQ(num("select th_yfje from jxc_xsthd"), -120);
}

TEST_F(SalesFaults, GradePriceGoesToTheDialogThatAskedForIt)
{
    exec("update jxc_goods set g_sj1=14,g_sj3=null where g_sn='G001'");
    TF_Spxs* w = openSalesWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    auto* price = Forms::get<TF_Price>();
    ui->onModal = [&](QWidget* m) {
        if (auto* d = qobject_cast<TF_Spxs_Sele*>(m)) {
            d->btnSpsj->click();   // the chooser: 一级批发价
            EXPECT_DOUBLE_EQ(d->tgpjjj->value(), 14);
            d->btnOKClick();
        } else if (m == price) {
            EXPECT_EQ(price->gsn->text(), "G001");
            price->btnSpsjClick(1);
        }
        return 1;
    };
    w->btnModiClick();
    EXPECT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp"), 14);
    // from the return's dialog: a grade price the goods lacks is 0, written there
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    r->FormActivate();
    r->entry->tSptm->setText("6901");
    r->tSptmKeyDown();
    ui->onModal = [&](QWidget* m) {
        if (auto* d = qobject_cast<TF_Xsth_Sele*>(m)) {
            d->btnSpsj->click();
            EXPECT_DOUBLE_EQ(d->tgpjjj->value(), 0);
            EXPECT_DOUBLE_EQ(Forms::get<TF_Spxs_Sele>()->tgpjjj->value(), 14);
            d->reject();
        } else if (m == price) {
            price->btnSpsjClick(3);
        }
        return 1;
    };
    r->btnModiClick();
}

TEST_F(SalesFaults, SaleDateCarriesTheTimeOfDayOnlyWhenSwitchedOn)
{
    struct Case {
        const char* setting;
        const char* stored;
    } cases[] = {{"1", "2026-03-15 10:30:00"}, {"0", "2026-03-15"}};
    for (const Case& c : cases) {
        sysParams.cs_cs014 = c.setting;
        TF_Spxs* w = openSalesWindow();
        w->entry->tSptm->setText("6902");
        w->tSptmKeyDown();
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
        EXPECT_EQ(getScalar("select ls_xsrq from jxc_lsxsd order by id desc"), c.stored) << c.setting;
    }
}

TEST_F(SalesFaults, ContinuousPrintingPrintsEveryListedSaleFromTheDocumentList)
{
    TF_Spxs* w = openSalesWindow();
    for (const char* code : {"6901", "6902"}) {
        w->entry->tSptm->setText(code);
        w->tSptmKeyDown();
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
    }
    QStringList printedLines;
    docprint::printReport = [&](report::Report&, bool askPrinter) {
        EXPECT_FALSE(askPrinter);
        printedLines << F_DataModule->Q_GoodsPrin.fieldByName("g_sn").asString();
        return true;
    };
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 2);
    ui->answers.enqueue(Ui::Yes);
    w->actions->named("btn_Lxdy")->trigger();
    EXPECT_EQ(printedLines, QStringList({"G001", "G002"}));
    // on the query page only from the document list
    w->cxPage->setCurrentIndex(2);
    w->selectView(1);
    w->actions->named("btn_Lxdy3")->trigger();
    EXPECT_TRUE(ui->saw("连续打印只能在“单据表”进行。"));
    EXPECT_EQ(printedLines.size(), 2);
}

TEST_F(SalesFaults, UnapprovalWithASoldAndAGiftLineOfOneGoodsRestoresBoth)
{
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 15, 2, 1, 10), giftLine("G001", 10)});
    const QString number = entrysave::saveEntry(w, ui, false);
    ASSERT_TRUE(w->checkDj(number));
    EXPECT_DOUBLE_EQ(stock("G001"), 7);
    EXPECT_DOUBLE_EQ(num("select g_xspl from jxc_goods where g_sn='G001'"), 2);
    unCheckResult.clear();
    ui->answers.enqueue(Ui::Yes);
    unapproveSale(number);
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_DOUBLE_EQ(stock("G001"), 10);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 10);
    EXPECT_DOUBLE_EQ(num("select g_xspl from jxc_goods where g_sn='G001'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + number + "'"), 2);
}

TEST_F(SalesFaults, ApprovingASaleAnotherWorkstationApprovedMeanwhilePostsOnce)
{
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 15, 2, 1, 10)});
    const QString number = entrysave::saveEntry(w, ui, false);
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    // the other workstation approves it while this page still shows it pending
    Workstation other("other");
    const docs::Outcome o = other.run([&] {
        return docs::approve(dockinds::byKey("XS"), docs::Doc{number, 0}, {}, [](const QString&) { return true; });
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_KindCheck*>(m)) {
            c->tssje->setValue(30);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    EXPECT_TRUE(ui->saw("单据" + number + "已经审核（可能是其他工作站审核的），不能重复审核！"));
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + number + "'"), 1);
    EXPECT_DOUBLE_EQ(stock("G001"), 8);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}

// A gift changed in the gift picker's basket (修改(F9); a double-click and
// the menu item take the same path) is changed in the gift dialog and stays
// a gift at price 0: no sale question, no sale line.
TEST_F(SalesFaults, GiftChangedInThePickersBasketStaysAGift)
{
    TF_Spxs* w = openSalesWindow();
    QStringList dialogs;
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Spxs_Add2*>(m)) {
            F_DataModule->Q_GoodsXs.locate("g_sn", "G003");
            add->btnSeleClick();
            add->btnModiClick();
            add->btnOKClick();
        } else if (auto* gift = qobject_cast<TF_Spxs_Sele2*>(m)) {
            dialogs << "gift " + editMode;
            gift->tsl->setValue(editMode.endsWith("_modi") ? 3 : 1);
            gift->btnOKClick();
        } else if (auto* sale = qobject_cast<TF_Spxs_Sele*>(m)) {
            dialogs << "sale " + editMode;
            sale->btnOKClick();
        }
        return 1;
    };
    w->btnZpAddClick();
    ui->onModal = nullptr;
    EXPECT_EQ(dialogs, (QStringList{"gift spxs_add", "gift spxs_modi"}));
    EXPECT_FALSE(ui->saw("打折后售价小于进价，继续销售吗?"));
    const db::Result lines = accountDb().query("select g_sn,ls_dj,ls_sl,ls_zje,t_zp from jxc_lsxssp");
    ASSERT_EQ(lines.rows.size(), 1);
    EXPECT_EQ(lines.rows[0][0].toString(), "G003");
    EXPECT_DOUBLE_EQ(lines.rows[0][1].toDouble(), 0);
    EXPECT_DOUBLE_EQ(lines.rows[0][2].toDouble(), 3);
    EXPECT_DOUBLE_EQ(lines.rows[0][3].toDouble(), 0);
    EXPECT_EQ(lines.rows[0][4].toString(), "(赠品)");
}

// The approval dialog weighs the prepayment as saving and approving all
// do: asked when the due less the amount typed exceeds it; No leaves the
// sale pending.
TEST_F(SalesFaults, ApprovalDialogAsksThePrepaymentQuestionAsSavingDoes)
{
    sysParams.cs_cs001 = "1";
    // the customer paid 20 ahead
    exec("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_yfje,k_sfje,k_yhje,k_qcje,k_ljje,k_flag) "
         "values ('SK1','2026-03-01','kh','100001','SK',0,20,0,0,-20,1)");
    const DocKindDef& xs = dockinds::byKey("XS");
    const QString n = docs::freshNumber(xs, "2026-03-15");
    docs::addDraftLine(xs, n, "2026-03-15", saleLine("G001", 15, 2, 1, 10));
    docs::Head h;
    h.party = h.handler = h.warehouse = "100001";
    h.date = "2026-03-15";
    h.settlement = 1;
    h.extra = {{"ls_th", 0}};
    ASSERT_TRUE(docs::savePending(xs, n, h).ok());
    TF_Spxs* w = openSalesWindow();
    w->cxPage->setCurrentIndex(1);
    const QString question = "该客户当前的预付款余额为：20，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？";
    const struct {
        double paid;      // typed into 实收金额
        bool asked;       // 30 - paid above the 20 prepaid
        Ui::Answer answer;
        int status;
    } cases[] = {{5, true, Ui::No, 0}, {10, false, Ui::Yes, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        ui->clear();
        ui->answers.clear();
        if (c.asked)
            ui->answers.enqueue(c.answer);
        ui->onModal = [&](QWidget* m) {
            if (auto* d = qobject_cast<TF_Spxs_Check*>(m)) {
                d->tssje->setValue(c.paid);
                d->saveCheckedValueTab2();
            }
            return 1;
        };
        w->btnRChkClick();
        ui->onModal = nullptr;
        EXPECT_EQ(ui->texts().count(question), c.asked ? 1 : 0);
        EXPECT_EQ(num("select ls_status from jxc_lsxsd"), c.status);
    }
    EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd"), 10);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}

// A kit component's amount is its preset price times the quantity; only
// the price shown is rounded (4.125 × 2 = 8.25 at 4.13).
TEST_F(SalesFaults, KitComponentAmountComesFromTheUnroundedPrice)
{
    exec("update jxc_goods set g_sj=4.125 where g_sn='G001'");
    const DocKindDef& xs = dockinds::byKey("XS");
    const docs::Outcome o = docs::addKitLines(xs, docs::Doc::draft("XS26031510001"), "2026-03-15", "K001", 2, "100001");
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    const db::Result r = accountDb().query("select ls_dj,ls_sl,ls_zje from jxc_lsxssp where g_sn='G001'");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), 4.13);
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.rows[0][2].toDouble(), 8.25);
}

// Every goods line a sale posts sets the customer's quote, one sold at 0
// too; a gift line is given, not quoted.
TEST_F(SalesFaults, SaleAtPriceZeroSetsTheQuoteAndAGiftDoesNot)
{
    exec("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values "
         "('G001','100001',25,'','2026-01-01','admin'),('G002','100001',25,'','2026-01-01','admin')");
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 0, 1, 1, 10), giftLine("G002", 20)});
    ASSERT_TRUE(w->checkDj(entrysave::saveEntry(w, ui, false)));
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G001'"), 0);
    EXPECT_EQ(getScalar("select kb_note from jxc_khbj where g_sn='G001'"), "最近交易价");
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G002'"), 25);
}

// The customer return's approval dialog shows the amount due followed by
// its unit, as the receipt's does.
TEST_F(SalesFaults, ReturnApprovalDialogShowsTheAmountDueInYuan)
{
    const DocKindDef& xt = dockinds::byKey("XT");
    const QString n = docs::freshNumber(xt, "2026-03-15");
    docs::Line l = saleLine("G001", 90, 2, 1, 10);
    l.extra = {{"th_dzl", 1}, {"th_cbj", 10}, {"th_zcb", 20}};
    docs::addDraftLine(xt, n, "2026-03-15", l);
    docs::Head h;
    h.party = h.handler = h.warehouse = "100001";
    h.date = "2026-03-15";
    h.extra = {{"th_qk", 0}};
    ASSERT_TRUE(docs::savePending(xt, n, h).ok());
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    zdthDocNo.clear();
    r->FormActivate();
    r->cxPage->setCurrentIndex(1);
    QString shown;
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Xsth_Check*>(m))
            shown = c->sh_yfje->text();
        return 0;
    };
    r->btnRChkClick();
    ui->onModal = nullptr;
    EXPECT_EQ(shown, "180.00元");
}

namespace {
// The whole return of a sale shows, prints and posts its gift line as the
// gift it was, and the sold line of the same goods as sold.
TEST_F(SalesFaults, WholeReturnKeepsTheGiftMarkOfTheSalesGiftLine)
{
    TF_Spxs* w = openSalesWindow();
    entryLines(w, {saleLine("G001", 15, 2, 1, 10), giftLine("G001", 10)});
    const QString sale = entrysave::saveEntry(w, ui, false);
    ASSERT_TRUE(w->checkDj(sale));
    w->cxPage->setCurrentIndex(2);
    w->selectView(0);
    w->searchQuery();
    w->btn_ZdthClick();
    ASSERT_EQ(zdthDocNo, sale);

    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    r->FormActivate();
    DataGrid* g = r->entry->cxGridView;
    QStringList shown;
    for (int i = 0; i < g->model()->rowCount(); ++i)
        shown << g->cellText(i, "g_name");
    EXPECT_EQ(shown, (QStringList{"螺丝刀", "螺丝刀(赠品)"}));
    salesShot(r, "xsth_whole_return_gift");
    ui->answers.enqueue(Ui::Yes);
    r->btnOKClick();
    const QString ret = getScalar("select gl_djh from jxc_xsthd");
    ASSERT_FALSE(ret.isEmpty());
    EXPECT_EQ(getScalar("select t_zp from jxc_xsthsp where th_dj=0 and gl_djh='" + ret + "'"), "(赠品)");
    ASSERT_TRUE(r->checkDj(ret));
    QStringList posted;
    for (const auto& row :
         accountDb().query("select g_name,gl_sl from jxc_goodslist where gl_djh='" + ret + "' order by id").rows)
        posted << row[0].toString() + "|" + db::valueText(row[1]);
    EXPECT_EQ(posted, (QStringList{"螺丝刀|-2", "螺丝刀(赠品)|-1"}));   // the sales ledger's sign
    EXPECT_DOUBLE_EQ(stock("G001"), 10);
}
}  // namespace
