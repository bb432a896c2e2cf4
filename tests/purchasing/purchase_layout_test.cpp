// The look and layout of the purchase windows: each window's names of its
// search controls, the detail captions and panel heights, the handler
// chooser button, the draggable barcode panel, and the goods pickers'
// sort arrows, counts and class tree.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/basket.h"
#include "coreui/docframe.h"
#include "masterdata/goodsclasstree.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "purchasefixture.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace {
// Fixture that holds the two purchase windows, r for receipts and t for returns, with the number
// of each kind's pending document. A test that needs documents calls documents() first, as until
// then r and t are null and both numbers empty. Tests on empty windows open their own instead.
class PurchaseLayout : public PurchaseFixture {
protected:
    TF_Cgjh* r = nullptr;
    TF_Cgth* t = nullptr;
    QString pendingReceipt, pendingReturn;

    // One approved and one pending document of each kind.
    void documents()
    {
        // The receipt comes first, so the goods are already received when the return takes some of
        // them back. Each answer is queued ahead of the click that asks the question, because the
        // question is asked and answered inside that call.
        r = openReceiptWindow();
        entryLine(r, "G001", 10, 5);
        entryLine(r, "G002", 20, 3);
        r->updateBottomJe();
        ui->answers.enqueue(Ui::Yes);
        r->btnOKClick();
        r->cxPage->setCurrentIndex(1);
        ui->answers.enqueue(Ui::Yes);
        r->btn_CheckClick();
        // No where clause is needed here, as this receipt is the only one in the table so far.
        // Once the second is saved, j_status=0 tells the pending one from the approved one.
        ASSERT_EQ(num("select j_status from jxc_jhd"), 1);
        r->FormActivate();
        entryLine(r, "G001", 10, 1);
        r->updateBottomJe();
        ui->answers.enqueue(Ui::Yes);
        r->btnOKClick();
        pendingReceipt = getScalar("select gl_djh from jxc_jhd where j_status=0");

        // The cast is unchecked, so the class name in the string and the type must agree.
        t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
        t->FormActivate();
        entryLine(t, "G001", 10, 2);
        t->updateBottomJe();
        ui->answers.enqueue(Ui::Yes);
        t->btnOKClick();
        t->cxPage->setCurrentIndex(1);
        ui->answers.enqueue(Ui::Yes);
        t->btn_CheckClick();
        ASSERT_EQ(num("select th_status from jxc_thd"), 1);
        t->FormActivate();
        entryLine(t, "G002", 20, 1);
        t->updateBottomJe();
        ui->answers.enqueue(Ui::Yes);
        t->btnOKClick();
        pendingReturn = getScalar("select gl_djh from jxc_thd where th_status=0");
    }
    // Gives the window a fixed width and the height asked for. The events are run before returning
    // so that layout and showing are done when a test reads positions or takes a picture.
    static void showAt(QWidget* w, int height)
    {
        w->resize(1100, height);
        w->show();
        QApplication::processEvents();
    }
};

// Runs the same searches through both windows, on the pending page and then on the query page,
// each time with a text that matches and one that doesn't.
TEST_F(PurchaseLayout, SearchControlsAnswerToEachWindowsOwnNames)
{
    documents();
    // An ASSERT that fails inside documents() leaves only that method, not the test. The numbers
    // are filled in along the way, pendingReturn last, so these checks stop the test if the set-up
    // broke off early.
    ASSERT_FALSE(pendingReceipt.isEmpty());
    ASSERT_FALSE(pendingReturn.isEmpty());
    // The two windows use the same names for different pages: tchkKey with btnSearch2 searches the
    // pending page in the receipt window but the query page in the return window. The table ties
    // each control to its role, so the loop needn't know the names.
    struct Case {
        const char* window;
        TF_DocFrame* w;
        QLineEdit* pendingText;
        QPushButton* pendingSearch;
        QLineEdit* queryKey;
        QPushButton* querySearch;
        QString pendingNumber;
        db::Dataset* queryList;
    } cases[] = {
        {"receipt", r, r->pending->tchkKey, r->pending->btnSearch2, r->query->tGhsname3, r->query->btnSearch3, pendingReceipt, &F_DataModule->Q_GhsDJ},
        {"return", t, t->tSptxt, t->btnSearch3, t->tchkKey, t->btnSearch2, pendingReturn, &F_DataModule->Q_Thd},
    };
    // Taken from the returns but used to search the receipts as well, so both kinds must be for
    // the same supplier.
    const QString supplier = getScalar("select b.ghs_name from jxc_thd a,jxc_ghsxx b where a.ghs_sn=b.ghs_sn");
    for (const Case& c : cases) {
        c.w->cxPage->setCurrentIndex(1);
        EXPECT_TRUE(c.w->cxTab2->isAncestorOf(c.pendingText)) << c.window;
        EXPECT_TRUE(c.w->cxTab3->isAncestorOf(c.queryKey)) << c.window;
        c.pendingText->setText(c.pendingNumber);
        c.pendingSearch->click();
        // Both windows fill the same Q_Shdj, so the result has to be read straight after the
        // click, before the other window searches.
        EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 1) << c.window;
        EXPECT_EQ(F_DataModule->Q_Shdj.fieldByName("gl_djh").asString(), c.pendingNumber) << c.window;
        // Only one document of each kind is pending, so a search that ignored its text would also
        // have found 1. A number that matches nothing shows that the text is really used.
        c.pendingText->setText("无此单据");
        c.pendingSearch->click();
        EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 0) << c.window;

        c.w->cxPage->setCurrentIndex(2);
        // The widest period, so that the date can't keep a document out and only the supplier's
        // name decides.
        c.w->setPeriod("所有时间(&A)");
        c.queryKey->setText(supplier);
        c.querySearch->click();
        // Two documents of the kind exist, one approved and one pending. A count of 1 therefore
        // also shows that the pending one stays out of the query list.
        EXPECT_EQ(c.queryList->recordCount(), 1) << c.window;
        c.queryKey->setText("无此供货商");
        c.querySearch->click();
        EXPECT_EQ(c.queryList->recordCount(), 0) << c.window;
    }
    // the return window's controls carry its names
    EXPECT_EQ(t->tSptxt->objectName(), "tSptxt");
    EXPECT_EQ(t->tchkKey->objectName(), "tchkKey");
    EXPECT_EQ(t->btnSearch3->objectName(), "btnSearch3");
    EXPECT_EQ(t->btnSearch2->objectName(), "btnSearch2");
}

// Checks the text and place of the captions in both views of the query page, then saves pictures
// of the return window's other pages and of the receipt window.
TEST_F(PurchaseLayout, ReturnDetailCaptionsSitAboveTheirGrids)
{
    documents();
    showAt(t, 680);
    t->cxPage->setCurrentIndex(2);
    t->setPeriod("所有时间(&A)");
    const QString approved = getScalar("select gl_djh from jxc_thd where th_status=1");
    const QString supplier = getScalar("select b.ghs_name from jxc_thd a,jxc_ghsxx b where a.ghs_sn=b.ghs_sn");
    // The document view shows the number, two spaces and the supplier; the summary view shows the
    // name of the goods.
    struct Case {
        int view;
        const char* caption;
        QLabel* label;
        QString shows;
        const char* shot;
    } cases[] = {
        {0, "单据的详细信息：", t->gname, approved + "  " + supplier, "cgth_query_djb"},
        {1, "商品退货明细：", t->gname2, "螺丝刀", "cgth_query_hzb"},
    };
    for (const Case& c : cases) {
        t->query->viewButtons[c.view]->click();
        QApplication::processEvents();
        EXPECT_EQ(c.label->text(), c.shows) << c.view;
        DataGrid* grid = t->query->queryDetailGrids[c.view];
        // The caption is looked up by its text among all labels of the window. If none has that
        // text it stays null and the ASSERT ends the test before it is used.
        QLabel* caption = nullptr;
        for (QLabel* l : t->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(c.caption))
                caption = l;
        ASSERT_NE(caption, nullptr) << c.caption;
        // caption and label in the detail's own panel, on one line above its grid
        EXPECT_EQ(caption->parentWidget(), grid->parentWidget()) << c.view;
        EXPECT_EQ(c.label->parentWidget(), grid->parentWidget()) << c.view;
        EXPECT_TRUE(caption->isVisible()) << c.view;
        // Widgets report positions relative to their own parent, so everything is mapped to the
        // window before comparing. The caption must end at or above the top of the detail grid,
        // start at or below the bottom of the list grid, and lie left of its label.
        const int captionBottom = caption->mapTo(t, QPoint(0, caption->height())).y();
        EXPECT_LE(captionBottom, grid->mapTo(t, QPoint(0, 0)).y()) << c.view;
        EXPECT_GE(caption->mapTo(t, QPoint(0, 0)).y(), t->query->queryGrids[c.view]->mapTo(t, QPoint(0, t->query->queryGrids[c.view]->height())).y())
            << c.view;
        EXPECT_LT(caption->mapTo(t, QPoint(0, 0)).x(), c.label->mapTo(t, QPoint(0, 0)).x()) << c.view;
        saveShot(t, c.shot);
    }
    t->cxPage->setCurrentIndex(1);
    QApplication::processEvents();
    saveShot(t, "cgth_pending");
    t->cxPage->setCurrentIndex(0);
    QApplication::processEvents();
    saveShot(t, "cgth_entry_page");
    t->hide();

    showAt(r, 680);
    for (int page : {0, 1, 2}) {
        r->cxPage->setCurrentIndex(page);
        QApplication::processEvents();
        saveShot(r, QString("cgjh_page%1").arg(page));
    }
    r->query->viewButtons[1]->click();
    QApplication::processEvents();
    saveShot(r, "cgjh_query_hzb");
    r->hide();
}

// Both windows must give their three detail panels the same height for a given window height, with
// each grid 36 less than its panel.
TEST_F(PurchaseLayout, DetailPanelsFollowTheWindowHeight)
{
    TF_Cgjh* receipt = openReceiptWindow();
    auto* ret = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    ret->FormActivate();
    // Up to 650 the panel stays at 245. The two taller cases fit half the window height less 130:
    // 652 / 2 - 130 = 196 and 900 / 2 - 130 = 320. So the panel gets smaller just past 650, and
    // 650 and 652 guard that step.
    struct Case {
        int windowHeight;
        int panel;
    } cases[] = {{600, 245}, {650, 245}, {652, 196}, {900, 320}};
    // The casts give the list one element type; two different window pointers would not compile
    // here.
    for (TF_DocFrame* w : {static_cast<TF_DocFrame*>(receipt), static_cast<TF_DocFrame*>(ret)}) {
        // the pending lines and the document and summary details
        ASSERT_EQ(w->detailPanels.size(), 3);
        EXPECT_EQ(w->detailPanelGrids[0], w->pending->cxGrid3View);
        EXPECT_EQ(w->detailPanelGrids[1], w->query->queryDetailGrids[0]);
        EXPECT_EQ(w->detailPanelGrids[2], w->query->queryDetailGrids[1]);
        for (const Case& c : cases) {
            showAt(w, c.windowHeight);
            // Called by hand once the window has its new height, so the result doesn't depend on
            // when a resize event arrives.
            w->FormResize();
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(w->detailPanels[i]->height(), c.panel) << c.windowHeight << " panel " << i;
                EXPECT_EQ(w->detailPanelGrids[i]->height(), c.panel - 36) << c.windowHeight << " grid " << i;
            }
        }
        w->hide();
    }
    // The loop left this window 900 high, so going back to 600 also shows that the barcode panel
    // is placed anew for the smaller height.
    showAt(receipt, 600);
    receipt->FormResize();
    EXPECT_EQ(receipt->entry->RzPanel_Tm->pos(), QPoint(16, 388));
    receipt->hide();
}

// Works in two halves: focus events sent straight to the combo while the window is not yet shown,
// then real focus and a mouse click in the shown window.
TEST_F(PurchaseLayout, HandlerChooserButtonShowsWhileTheComboHasTheFocus)
{
    TF_Cgjh* w = openReceiptWindow();
    // isHidden() is used because the window isn't on screen yet: isVisible() would be false for
    // any child then, whatever the button's own state.
    EXPECT_TRUE(w->entry->btnUser->isHidden());
    // Delivers the event to the combo at once without moving the real focus, so just the reaction
    // to the event and its reason is tested.
    auto focus = [w](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent e(type, reason);
        QApplication::sendEvent(w->entry->comUser, &e);
    };
    focus(QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_FALSE(w->entry->btnUser->isHidden());
    // the combo's own list opening keeps the button
    focus(QEvent::FocusOut, Qt::PopupFocusReason);
    EXPECT_FALSE(w->entry->btnUser->isHidden());
    focus(QEvent::FocusOut, Qt::TabFocusReason);
    EXPECT_TRUE(w->entry->btnUser->isHidden());

    // a click on the button does not take the focus away from the combo
    showAt(w, 680);
    // A widget has the focus only while its window is the active one, so the window is activated
    // before setFocus() and hasFocus().
    w->activateWindow();
    w->entry->comUser->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->entry->comUser->hasFocus());
    EXPECT_TRUE(w->entry->btnUser->isVisible());
    // through the window, as a real click comes
    const QPointF mid(w->entry->btnUser->mapTo(w, w->entry->btnUser->rect().center()));
    const QPointF global(w->mapToGlobal(mid.toPoint()));
    int clicks = 0;
    QObject::connect(w->entry->btnUser, &QPushButton::clicked, w, [&clicks] { ++clicks; });
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: the left button is down after the
        // press, and none is down after the release.
        QMouseEvent click(type, mid, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->windowHandle(), &click);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(w->entry->comUser->hasFocus());
    EXPECT_TRUE(w->entry->btnUser->isVisible());
    w->entry->tnote->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->entry->btnUser->isVisible());
    w->hide();
}

// Presses on each image, moves with the button held and then without it. The start position is
// read anew for each image, since the first drag leaves the panel moved.
TEST_F(PurchaseLayout, BarcodePanelIsDraggedByEitherImage)
{
    TF_Cgjh* w = openReceiptWindow();
    showAt(w, 680);
    for (QLabel* img : {w->entry->img_Move, w->entry->img_Tm}) {
        ASSERT_NE(img, nullptr);
        const QPoint before = w->entry->RzPanel_Tm->pos();
        const QPoint grab = img->mapToGlobal(QPoint(5, 5));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(grab), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(img, &press);
        // The pointer goes from (5, 5) to (35, 25) on the image, and by the same 30 and 20 on the
        // screen, so the panel must shift by exactly that. For a move, the held button is given in
        // the second button argument; the first is none.
        QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), QPointF(grab + QPoint(30, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(img, &move);
        EXPECT_EQ(w->entry->RzPanel_Tm->pos(), before + QPoint(30, 20)) << img->objectName().toStdString();
        // moving without the button held leaves the panel
        QMouseEvent hover(QEvent::MouseMove, QPointF(60, 60), QPointF(grab + QPoint(80, 80)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(img, &hover);
        EXPECT_EQ(w->entry->RzPanel_Tm->pos(), before + QPoint(30, 20));
    }
    w->hide();
}

// Takes each picker through opening, a sort from code, a sort from the header and a reload,
// checking the arrow after each step and the footer count after the first two.
TEST_F(PurchaseLayout, PickerHeadersShowTheOrderAndTheFooterTheFreshCount)
{
    openReceiptWindow();
    sysParams.cs_kc = "1";
    sysParams.cs_ct = "0";
    goodsAddFrom = "cgjh";
    // Both pickers are held by their common base, so one loop can drive them.
    auto* jp = static_cast<TF_BasketPicker*>(Forms::byClassName("TF_Cgjh_Add"));
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    auto* tp = static_cast<TF_BasketPicker*>(Forms::byClassName("TF_Cgth_Add"));
    struct Case {
        const char* picker;
        TF_BasketPicker* p;
        // Shared state that is set again to the case's own key before its picker is activated.
        const char* entryKey;
        const char* countField;
        QString countText;   // %1: the number of goods
    } cases[] = {
        {"receipt", jp, "cgjh", "g_sn", "记录数：%1"},
        {"return", tp, "cgth", "g_name", "%1"},
    };
    // Running count over both pickers, as they list the same table: the receipt picker goes from 2
    // to 3, the return picker from 3 to 4. It also numbers the added goods, G102 and then G103, so
    // the two inserts don't clash.
    int goods = 2;
    for (const Case& c : cases) {
        goodsAddFrom = c.entryKey;
        c.p->FormActivate();
        DataGrid* g = c.p->cxGridView;
        QHeaderView* h = g->view()->horizontalHeader();
        // Section -1 is how the header says that no column carries an arrow.
        EXPECT_EQ(h->sortIndicatorSection(), -1) << c.picker;
        EXPECT_EQ(g->footerText(c.countField), c.countText.arg(goods)) << c.picker;

        // sorted from code: the arrow follows; a goods added meanwhile is counted
        exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,gc_sn) values "
                            "('G10%1','钳子%1','把',5,0,0,0,0,0,'001')")
                 .arg(goods));
        ++goods;
        c.p->sortGoods("g_name", true);
        EXPECT_EQ(h->sortIndicatorSection(), g->columnIndex("g_name")) << c.picker;
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder) << c.picker;
        EXPECT_EQ(g->footerText(c.countField), c.countText.arg(goods)) << c.picker;

        // the operator's click on a header sorts once and shows the arrow
        h->setSortIndicator(g->columnIndex("g_sn"), Qt::AscendingOrder);
        EXPECT_TRUE(c.p->activeGoods()->sql().endsWith("g_sn")) << c.p->activeGoods()->sql().toStdString();
        EXPECT_EQ(h->sortIndicatorSection(), g->columnIndex("g_sn")) << c.picker;

        // reloaded in the list's own order: no arrow
        c.p->loadGoods();
        EXPECT_EQ(h->sortIndicatorSection(), -1) << c.picker;
    }
}

// Checks the font, colour and icon of every node in both pickers' class trees, then grabs the
// selected row from the screen to see what is really painted.
TEST_F(PurchaseLayout, ClassTreeDrawsTheSelectedClassBoldRed)
{
    // 所有类别 holds 默认类别 and 工具
    exec("update jxc_goodsclass set gc_key=3,gc_pid=1,gc_cid=3 where gc_sn='001'");
    openReceiptWindow();
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    struct Case {
        const char* picker;
        const char* window;
        const char* entryKey;
    } cases[] = {{"receipt", "TF_Cgjh_Add", "cgjh"}, {"return", "TF_Cgth_Add", "cgth"}};
    for (const Case& c : cases) {
        goodsAddFrom = c.entryKey;
        auto* p = static_cast<TF_BasketPicker*>(Forms::byClassName(c.window));
        p->FormActivate();
        auto* tree = p->findChild<GoodsClassTree*>("DBTreeView");
        ASSERT_NE(tree, nullptr) << c.picker;
        // Icons can't be compared with each other, so they are drawn at 16 pixels and compared as
        // images. If the style drew both alike the icon check would prove nothing, hence the
        // ASSERT below.
        const QImage folder = tree->style()->standardIcon(QStyle::SP_DirIcon).pixmap(16).toImage();
        const QImage leaf = tree->style()->standardIcon(QStyle::SP_FileIcon).pixmap(16).toImage();
        ASSERT_NE(folder, leaf);
        // Walks the whole tree: the node with the given text must be bold and red and the others
        // plain and black, while nodes with children carry the folder icon. The count of 3 matters
        // because an empty tree would pass the loop without a single check.
        auto check = [&](const QString& selected) {
            int nodes = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it, ++nodes) {
                QTreeWidgetItem* n = *it;
                const bool sel = n->text(0) == selected;
                EXPECT_EQ(n->font(0).bold(), sel) << c.picker << " " << n->text(0).toStdString();
                EXPECT_EQ(n->foreground(0).color(), sel ? QColor(Qt::red) : QColor(Qt::black))
                    << c.picker << " " << n->text(0).toStdString();
                EXPECT_EQ(n->icon(0).pixmap(16).toImage(), n->childCount() ? folder : leaf)
                    << c.picker << " " << n->text(0).toStdString();
            }
            EXPECT_EQ(nodes, 3) << c.picker;
        };
        // the first class without sub-classes is chosen at opening
        check("默认类别");
        tree->selectKey(3);
        check("工具");
        // Brings up the page with the tree; the grab takes what the picker shows at that place.
        p->cxTab->setCurrentIndex(1);
        p->resize(1100, 680);
        p->show();
        QApplication::processEvents();
        // on screen too the selected class shows red, unhidden by a selection bar
        const QRect cell = tree->visualItemRect(tree->currentItem());
        const QImage img = p->grab(QRect(tree->viewport()->mapTo(p, cell.topLeft()), cell.size())).toImage();
        const QColor bar = QApplication::palette(tree).color(QPalette::Highlight);
        int red = 0, barPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The limits leave room for smoothed letter edges, which are not pure red. More
                // than 10 such pixels count as red text, and fewer highlight pixels than one row
                // of the image rule out a bar, which would fill many rows.
                const QColor px = img.pixelColor(x, y);
                red += px.red() > 200 && px.green() < 90 && px.blue() < 90;
                barPixels += px.rgb() == bar.rgb();
            }
        EXPECT_GT(red, 10) << c.picker;
        EXPECT_LT(barPixels, img.width()) << c.picker;
        if (QString(c.entryKey) == "cgth")
            shot(p, "cgth_add_classes");
        p->cxTab->setCurrentIndex(0);
        p->hide();
    }
}
}  // namespace
