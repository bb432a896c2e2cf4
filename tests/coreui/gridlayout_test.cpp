/*
 * Runs a list window's column layout through its whole cycle: asking for the hint, storing the
 * layout, loading it into a new grid. The step reached is kept in the global layoutHintOk, where
 * "1" means the hint was confirmed and the next use of the menu item stores. No modal window waits
 * for a person; the fixture's ui calls onModal, which plays the operator. Whether a layout was
 * stored is read from the file Layout/spxxgl.ini.
 */
#include "core/loginstate.h"
#include "coreui/gridlayout.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "support/programfixture.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <memory>

namespace {

// A list window's grid, built afresh as the window would be on each run.
std::unique_ptr<DataGrid> makeGrid(db::Dataset* ds)
{
    auto g = std::make_unique<DataGrid>();
    // These three columns in this order, with automatic widths, are the designed layout the tests
    // expect wherever no stored file is applied.
    g->addColumn("编号", "g_sn", 80);
    g->addColumn("名称", "g_name", 120);
    g->addColumn("单价", "g_sj", 60);
    g->setAutoWidth(true);
    g->setDataset(ds);
    g->resize(400, 200);
    return g;
}

class GridLayoutTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The flag is a global and outlives a test; a "1" left behind would make the first
        // menuItem call store instead of showing the hint.
        layoutHintOk.clear();
        conn.open(":memory:");
        conn.exec("create table g ([id] counter, g_sn text, g_name text, g_sj money, constraint p primary key ([id]))");
        ds.setSql("select * from g");
        ds.open();
    }
    // The menu item "定义列表布局(&B)" as the list windows run it.
    void menuItem(DataGrid* g)
    {
        // Only the exact text "1" leads to storing; an empty or other value shows the hint.
        if (layoutHintOk != "1")
            showLayoutHint(g);
        else
            saveGridLayout("spxxgl", g);
    }
    // Declared before ds, which takes its address: members are built in this order and destroyed
    // in reverse.
    db::Connection conn;
    db::Dataset ds{&conn};
};

TEST_F(GridLayoutTest, HintThenStoreThenHintAgain)
{
    auto g = makeGrid(&ds);
    ui->onModal = [](QWidget* w) {
        static_cast<TF_GridMsg*>(w)->btnOK->click();
        return 1;
    };
    menuItem(g.get());
    EXPECT_EQ(ui->modalShown, QStringList({"TF_GridMsg"}));
    EXPECT_FALSE(g->autoWidth());
    EXPECT_EQ(layoutHintOk, "1");

    menuItem(g.get());
    EXPECT_TRUE(QFile::exists(file("Layout/spxxgl.ini")));
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->messages.last().text, "布局调整成功！");
    EXPECT_EQ(ui->messages.last().title, "系统提示");
    EXPECT_EQ(layoutHintOk, "");

    // Storing cleared the flag, so the third use takes the hint branch again and modalShown grows
    // from 1 to 2.
    menuItem(g.get());
    EXPECT_EQ(ui->modalShown.size(), 2);
}

TEST_F(GridLayoutTest, LeavingTheHintWithEscShowsItAgain)
{
    auto g = makeGrid(&ds);
    ui->onModal = [](QWidget* w) {
        w->show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the button, not to the window, as it would with the focus on a control.
        QApplication::sendEvent(static_cast<TF_GridMsg*>(w)->btnOK, &esc);
        return 0;
    };
    menuItem(g.get());
    EXPECT_FALSE(g->autoWidth());   // unlocked whatever the answer
    EXPECT_EQ(layoutHintOk, "");
    menuItem(g.get());
    EXPECT_EQ(ui->modalShown.size(), 2);
    EXPECT_FALSE(QFile::exists(file("Layout/spxxgl.ini")));

    // F5 on a control confirms: the window sees the key first.
    ui->onModal = [](QWidget* w) {
        w->show();
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(static_cast<TF_GridMsg*>(w)->btnCancel, &f5);
        return 1;
    };
    menuItem(g.get());
    EXPECT_EQ(layoutHintOk, "1");
}

// The hint window's "on show" routine runs on every showing, without
// relying on the window system's activation: a stale confirmation never
// survives a hint the operator left unanswered.
TEST_F(GridLayoutTest, ShowingTheHintClearsAStaleConfirmation)
{
    auto g = makeGrid(&ds);
    // A marker that is neither "" nor "0", so the check below fails if the callback never ran.
    QString seenWhileShown = "unset";
    ui->onModal = [&](QWidget*) {
        seenWhileShown = layoutHintOk;
        return 0;
    };
    layoutHintOk = "0";
    showLayoutHint(g.get());
    EXPECT_EQ(seenWhileShown, "");
    EXPECT_EQ(layoutHintOk, "");
}

TEST_F(GridLayoutTest, LayoutSurvivesARestartOfTheWindow)
{
    {
        // The inner block destroys this grid, so the one built after it can get its widths and
        // order from the file alone.
        auto g = makeGrid(&ds);
        loadGridLayout("spxxgl", g.get());   // first run: no file
        EXPECT_TRUE(g->autoWidth());
        g->setAutoWidth(false);
        g->setColumnWidth("g_name", 222);
        // Moves the section at visual position 2 to position 0: g_sn, g_name, g_sj becomes g_sj,
        // g_sn, g_name.
        g->view()->horizontalHeader()->moveSection(2, 0);   // price first
        layoutHintOk = "1";
        saveGridLayout("spxxgl", g.get());
    }
    auto g = makeGrid(&ds);
    // Set on purpose, so that the empty flag afterwards shows that loading clears it.
    layoutHintOk = "1";
    loadGridLayout("spxxgl", g.get());
    EXPECT_EQ(layoutHintOk, "");
    EXPECT_FALSE(g->autoWidth());
    EXPECT_EQ(g->columnWidth("g_name"), 222);
    EXPECT_EQ(g->visibleFields(), QStringList({"g_sj", "g_sn", "g_name"}));

    // The file deleted: the designed layout with automatic widths.
    QFile::remove(file("Layout/spxxgl.ini"));
    auto fresh = makeGrid(&ds);
    loadGridLayout("spxxgl", fresh.get());
    EXPECT_TRUE(fresh->autoWidth());
    EXPECT_EQ(fresh->visibleFields(), QStringList({"g_sn", "g_name", "g_sj"}));
}

TEST_F(GridLayoutTest, HintWindowLooks)
{
    auto* w = Forms::get<TF_GridMsg>();
    w->show();
    EXPECT_EQ(w->windowTitle(), "列表信息界面布局调整操作提示");
    EXPECT_EQ(w->btnOK->text(), "确定(F5)");
    EXPECT_EQ(w->btnCancel->text(), "退出(Esc)");
}

}  // namespace
