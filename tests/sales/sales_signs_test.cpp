// A price, cost or amount received below zero typed into the sales windows
// is refused where it is typed, before any question (below cost, short
// stock), with its reason, and the book stays as it was: the sale and
// return line dialogs, 实收金额 on the entry page and in the approval dialog.
// A pending return shows its amounts as its lines do.
#include "coreui/formats.h"
#include "coreui/kindcheck.h"
#include "sales/spxs_check.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"
#include "platform/ui/datagrid.h"
#include "salesfixture.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableView>

namespace {

class SalesSigns : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        sysParams.cs_xgdj = "1";     // the price may be changed
        sysParams.cs_cs002 = "1";    // and the cost
        editSaleCostRight = true;
    }
    void TearDown() override
    {
        ui->onModal = nullptr;
        SalesFixture::TearDown();
    }
    // A pending sale of one G002 at 30 (cost 20), as its window saves it.
    static void savedSale()
    {
        const DocKindDef& xs = dockinds::byKey("XS");
        docs::addDraftLine(xs, "XS26031500009", "2026-03-15", saleLine("G002", 30, 1, 1, 20));
        docs::Head h;
        h.party = h.handler = h.warehouse = "100001";
        h.date = "2026-03-15";
        h.settlement = 1;
        h.extra = {{"ls_th", 0}};
        ASSERT_TRUE(docs::savePending(xs, "XS26031500009", h).ok());
    }
    static TF_DocFrame* shown(TF_DocFrame* w)
    {
        clerk::showDocWindow(w);
        return w;
    }
};

TEST_F(SalesSigns, LineDialogsRefuseAPriceOrCostBelowZeroBeforeAnyQuestion)
{
    struct Case {
        const char* window;   // "sale" or "return"
        const char* box;      // "tgpjjj" price, "tcbj" cost
        const char* typed;
        QString refusal;
    };
    const Case cases[] = {
        {"sale", "tgpjjj", "-3", "参考售价不能为负数！"},
        {"sale", "tcbj", "-1", "成本价不能为负数！"},
        {"return", "tgpjjj", "-3", "参考售价不能为负数！"},
    };
    TF_Spxs* sale = openSalesWindow();
    sale->entry->tSptm->setText("6901");
    sale->tSptmKeyDown();
    auto* ret = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    ret->FormActivate();
    ret->entry->jsn->setText(docs::addDraftLine(ret->def(), ret->entry->jsn->text(), ret->docDate(),
                                                [] {
                                                    docs::Line l;
                                                    l.goods = "G001";
                                                    l.price = 15;
                                                    l.qty = 1;
                                                    l.amount = 15;
                                                    l.extra = {{"th_cbj", 10}, {"th_zcb", 10}, {"th_dzl", 1}};
                                                    return l;
                                                }())
                                 .number);
    ret->openGridViewData(ret->entry->jsn->text());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box + " " + c.typed);
        TF_DocFrame* w = QLatin1String(c.window) == QLatin1String("sale") ? static_cast<TF_DocFrame*>(sale) : ret;
        shown(w);
        ui->clear();
        ui->answers.clear();
        const QString before = bookImage();
        EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Spxs_Sele* d) {
            auto* box = d->findChild<CurrencyEdit*>(QLatin1String(c.box));
            EXPECT_TRUE(box && box->isVisible() && box->isEnabled());
            box->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(c.typed));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            // the reason alone: no question was asked about the line
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_TRUE(d->isVisible());
            clerk::shot(d, QStringLiteral("sales_sign_%1").arg(&c - cases));
        }), 1);
        EXPECT_EQ(bookImage(), before);
    }
}

TEST_F(SalesSigns, ReceivedBelowZeroIsRefusedOnTheEntryPageAndInTheApprovalDialog)
{
    TF_Spxs* w = openSalesWindow();
    shown(w);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    savedSale();
    for (const char* where : {"entry", "approval"}) {
        SCOPED_TRACE(where);
        ui->clear();
        const QString before = bookImage();
        if (QLatin1String(where) == QLatin1String("entry")) {
            w->cxPage->setCurrentIndex(0);
            w->entry->tsfje->setFocus(Qt::TabFocusReason);
            clerk::type(QStringLiteral("-3"));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("实收金额不能为负数！")});
            EXPECT_EQ(QApplication::focusWidget(), w->entry->tsfje);
            clerk::shot(w, "sales_sign_entry_paid");
            w->entry->tsfje->setText(QString());
        } else {
            w->cxPage->setCurrentIndex(1);
            EXPECT_EQ(clerk::inDialog<TF_Spxs_Check>(*ui, [&] { w->btnRChkClick(); }, [&](TF_Spxs_Check* d) {
                d->tssje->setFocus(Qt::TabFocusReason);
                clerk::type(QStringLiteral("-3"));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("实收金额不能为负数！")});
                EXPECT_TRUE(d->isVisible());
                clerk::shot(d, "sales_sign_approval_paid");
            }), 1);
        }
        EXPECT_EQ(bookImage(), before);
    }
    EXPECT_EQ(num("select ls_status from jxc_lsxsd"), 0);
}

// A price, quantity or discount rate typed into a sale line's cell on the
// entry or the pending page is read as the line dialog's boxes read it: a
// figure of the wrong sign is refused with the same reason (a figure of none:
// the dialog in its own words) and the line keeps its figures, the book as
// it was; one of the right sign is written.
TEST_F(SalesSigns, GridCellsRefuseWhatTheLineDialogRefuses)
{
    struct Case {
        const char* page;    // "entry" or "pending"
        const char* where;   // "cell" or "dialog" (the line dialog's box of the field)
        const char* field;
        const char* typed;
        QString refusal;     // empty: written as typed
    };
    const Case cases[] = {
        {"entry", "cell", "ls_dj", "-3", "单价不能为负数！"},
        {"entry", "cell", "ls_sl", "-2", "数量必须大于0！"},
        {"entry", "dialog", "ls_sl", "-2", "数量必须大于0！"},
        {"entry", "cell", "ls_dzl", "0", "打折率必须大于0！"},
        {"entry", "dialog", "ls_dzl", "0", "打折率错误，重新输入！"},
        {"entry", "cell", "ls_dzl", "-0.5", "打折率必须大于0！"},
        {"entry", "cell", "ls_dzl", "", "打折率必须大于0！"},
        {"entry", "cell", "ls_sl", "", "数量必须大于0！"},
        {"pending", "cell", "ls_dj", "-3", "单价不能为负数！"},
        {"pending", "cell", "ls_sl", "0", "数量必须大于0！"},
        {"pending", "dialog", "ls_sl", "0", "数量不能为0，重新输入！"},
        {"entry", "cell", "ls_sl", "2", ""},
        {"entry", "cell", "ls_dzl", "0.9", ""},
        {"pending", "cell", "ls_dj", "35", ""},
    };
    TF_Spxs* w = openSalesWindow();
    shown(w);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    savedSale();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.where + " " + c.field + "=" + c.typed);
        const bool pending = QLatin1String(c.page) == QLatin1String("pending");
        w->cxPage->setCurrentIndex(pending ? 1 : 0);
        DataGrid* grid = pending ? w->pending->cxGrid3View : w->entry->cxGridView;
        const QString figure =
            QStringLiteral("select %1 from jxc_lsxssp where g_sn='%2'").arg(c.field, pending ? "G002" : "G001");
        const double old = num(figure);
        ui->clear();
        ui->answers.clear();
        const QString before = bookImage();
        if (QLatin1String(c.where) == QLatin1String("cell")) {
            clerk::typeInCell(grid->view(), 0, grid->columnIndex(c.field), QString::fromUtf8(c.typed));
        } else {
            const auto modify = [&] { pending ? w->btnTab2ModiClick() : w->btnModiClick(); };
            EXPECT_EQ(clerk::inDialog<TF_Spxs_Sele>(*ui, modify, [&](TF_Spxs_Sele* d) {
                CurrencyEdit* box = QLatin1String(c.field) == QLatin1String("ls_sl") ? d->tsl : d->tdzl;
                box->setFocus(Qt::TabFocusReason);
                clerk::type(QString::fromUtf8(c.typed));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                EXPECT_EQ(QApplication::focusWidget(), box);
            }), 1);
        }
        QApplication::processEvents();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_EQ(num(figure), old);
            EXPECT_EQ(bookImage(), before);
            continue;
        }
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
        EXPECT_DOUBLE_EQ(num(figure), QString::fromUtf8(c.typed).toDouble());
        const QString line = QStringLiteral(" from jxc_lsxssp where g_sn='%1'").arg(pending ? "G002" : "G001");
        EXPECT_DOUBLE_EQ(num("select ls_zje" + line), num("select round(ls_dj*ls_sl*ls_dzl,2)" + line));
    }
    EXPECT_DOUBLE_EQ(num("select ls_yfje from jxc_lsxsd"), 35);
    clerk::shot(w, "sales_sign_cells");
}

// A pending customer return's head shows what is owed back as its lines'
// footer and its approval do, returned and positive, while the book keeps
// the head's amounts negative.
TEST_F(SalesSigns, APendingReturnShowsItsAmountsAsItsLinesDo)
{
    const DocKindDef& xt = dockinds::byKey("XT");
    docs::Line l;
    l.goods = "G001";
    l.price = 6;
    l.qty = 2;
    l.amount = 12;
    l.extra = {{"th_cbj", 4}, {"th_zcb", 8}, {"th_dzl", 1}};
    docs::addDraftLine(xt, "XT26031500001", "2026-03-15", l);
    docs::Head h;
    h.party = h.handler = h.warehouse = "100001";
    h.date = "2026-03-15";
    h.paid = 5;
    h.settlement = 1;
    h.extra = {{"th_qk", 0}};
    ASSERT_TRUE(docs::savePending(xt, "XT26031500001", h).ok());
    ASSERT_LT(num("select th_yfje from jxc_xsthd"), 0);
    auto* w = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    w->FormActivate();
    shown(w);
    w->cxPage->setCurrentIndex(1);
    DataGrid* heads = w->pending->cxGrid2View;
    DataGrid* lines = w->pending->cxGrid3View;
    ASSERT_EQ(heads->view()->model()->rowCount(), 1);
    // the head's figure carries the money sign the amounts of heads carry
    EXPECT_EQ(heads->cellText(0, "yfje").remove(u'￥'), lines->footerText("th_zje"));
    EXPECT_TRUE(heads->cellText(0, "yfje").contains(QStringLiteral("12.00")));
    EXPECT_TRUE(heads->cellText(0, "sfje").contains(QStringLiteral("5.00")));
    for (const QString& shown : {heads->cellText(0, "yfje"), heads->cellText(0, "sfje"), heads->footerText("yfje")})
        EXPECT_FALSE(shown.contains(u'-') || shown.contains(u'−')) << shown.toStdString();
    clerk::shot(w, "xsth_pending_amounts");
    w->hide();
}

}  // namespace
