/*
 * Exercises the goods-class tree twice over: through the goodsstore functions directly, and
 * through the windows that let a clerk edit it. Both kinds of test read jxc_goodsclass back with
 * SQL, and the window tests also compare what the tree and the list show. The fixture starts with
 * classes 1 (the root) and 2 (the default class), so the first class a test creates gets key 3.
 * Literal keys in the tests rest on that, and an extra class created early in a test shifts them.
 */
#include "goods_support.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_move.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "support/typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using GoodsClasses = GoodsFixture;

// Creates a class under the parent and gives back its key. A refusal is recorded as a failure but
// does not stop the test, so the caller goes on with whatever key was returned.
qint64 child(qint64 parent)
{
    QString refusal;
    const qint64 k = goodsstore::addChildClass(parent, &refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    return k;
}

// The popup menu now open; nullptr when none.
QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Shows the window as the clerk sees it.
void showWindow(QWidget* w)
{
    w->show();
    w->activateWindow();
    // ASSERT leaves only this helper, not the calling test. Without an active window the key
    // presses that follow may not reach the widget that should have the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// A right click on the tree's node of that key, through the window as the
// mouse would send it.
void rightClickNode(GoodsClassTree* tree, qint64 key)
{
    // The node must be current before its rectangle is taken, because the position is read from
    // currentItem().
    ASSERT_TRUE(tree->selectKey(key));
    const QPoint at = tree->visualItemRect(tree->currentItem()).center();
    // The item's rectangle is in viewport coordinates, while the click goes to the native window,
    // hence the mapping. Sent this way the click passes through Qt's window-level dispatch, which
    // also produces the context menu event; a click on the widget itself would bring mouse events
    // alone.
    QTest::mouseClick(tree->window()->windowHandle(), Qt::RightButton, {},
                      tree->viewport()->mapTo(tree->window(), at));
}

// Types the new name into the editor the rename opened and presses Enter;
// the class as stored afterwards.
QString typeNewName(GoodsClassTree* tree, qint64 key, const QString& name)
{
    // An editor that was closed can linger as a hidden child until its deferred deletion runs, so
    // the visible one is picked rather than the first found.
    QLineEdit* editor = nullptr;
    for (auto* e : tree->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    // EXPECT with an early return stands in for ASSERT, which cannot be used in a function that
    // returns a value. The empty name returned then fails the caller's comparison as well.
    EXPECT_NE(editor, nullptr);
    if (!editor)
        return {};
    EXPECT_TRUE(editor->hasFocus());
    // Selects the old name so that the typed text replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeText(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    // the rename is reported once the editor has closed
    auto stored = [key] {
        return goodsstore::scalar("select gc_name from jxc_goodsclass where gc_key=:k", {{"k", key}}).toString();
    };
    // The result of the wait is dropped: after a timeout the name read below is still the old one,
    // and the caller's comparison reports it.
    static_cast<void>(QTest::qWaitFor([&] { return stored() == name; }));
    return stored();
}

// Keys run on in sequence but leave out 20, while codes grow from the parent's code: 1001 for the
// first new class under the root, then 1001 + 100 for its first child.
TEST_F(GoodsClasses, NewClassesGetCodesUnderTheirParentAndSkipKeysOfTens)
{
    const qint64 top = child(1);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=3"), "1001");
    // The short code is made from the pinyin initials of the default name 新类别, which gives XLB.
    EXPECT_EQ(text("select gc_jm from jxc_goodsclass where gc_key=3"), "XLB");
    EXPECT_EQ(num("select gc_cid from jxc_goodsclass where gc_key=3"), 3);
    // This class takes key 4, so the fifteen created in the loop fill 5 to 19 and 20 would be next
    // in turn.
    const qint64 sub = child(top);
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", sub}}), "1001100");
    // Keys 5..19 then the next is 21, not 20; 10 itself is allowed.
    for (int i = 0; i < 15; ++i)
        child(1);
    EXPECT_EQ(count("select count(*) from jxc_goodsclass where gc_key=10"), 1);
    EXPECT_EQ(child(1), 21);
    EXPECT_EQ(count("select count(*) from jxc_goodsclass where gc_key=20"), 0);
}

// A code has 4 characters at the top and 3 more for each level below it, so four nested classes
// under class 2 reach 4 + 4 × 3 = 16. That is the deepest level; one more is refused with -1 and a
// message.
TEST_F(GoodsClasses, DepthLimitAndDeleteGuard)
{
    qint64 k = child(2);   // 1000001
    k = child(k);          // 1000001001
    k = child(k);          // 13 characters
    const qint64 deepest = child(k);
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", deepest}}).size(), 16);
    QString refusal;
    EXPECT_EQ(goodsstore::addChildClass(deepest, &refusal), -1);
    EXPECT_EQ(refusal, QStringLiteral("该类别层数已到底层，不能添加下级类别！"));

    // Goods two levels down block the top; the built-in class is never deleted.
    const QString deepCode = text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", deepest}});
    goodsstore::NewGoods g;
    g.sn = "X1";
    g.name = "x";
    // The goods go into the deepest class, not into class 3 itself, so the refusal below shows
    // that the check looks through the whole subtree.
    g.gcSn = deepCode;
    goodsstore::insertGoods(g);
    EXPECT_EQ(goodsstore::deleteClassChecked(3), QStringLiteral("该类别下有商品信息，不能删除！"));
    accountDb().exec("delete from jxc_goods where g_sn='X1'");
    // The check answers in three ways: a message for the clerk, "-" for the built-in class, and an
    // empty string when nothing stands against the deletion.
    EXPECT_EQ(goodsstore::deleteClassChecked(2), "-");
    EXPECT_EQ(goodsstore::deleteClassChecked(3), "");
    goodsstore::deleteClassSubtree(3);
    // Five classes had codes beginning with 1000: class 2 and the four nested under it. Class 2
    // alone remains.
    EXPECT_EQ(count("select count(*) from jxc_goodsclass where gc_sn like '1000%'"), 1);
}

// The last argument of moveClass chooses the place: 0 puts the class under the target, 1 puts it
// beside the target. An empty string means the move was made; other results are the reason for
// refusing it.
TEST_F(GoodsClasses, MoveRefusesItsOwnSubtreeAndAMissingTarget)
{
    const qint64 a = child(1);   // 1001
    const qint64 b = child(a);   // 1001100
    const auto s = goodsstore::classByKey(a);
    // An empty class record stands for no target chosen.
    EXPECT_EQ(goodsstore::moveClass(s, {}, 0), QStringLiteral("请选择类别！"));
    EXPECT_EQ(goodsstore::moveClass(s, goodsstore::classByKey(b), 0),
              QStringLiteral("不能移动到本类别的下级类别，请选择其他类别！"));
    EXPECT_EQ(goodsstore::moveClass(s, s, 0), QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！"));
    // Beside the root would mean a second class at the highest level, which the tree does not
    // allow.
    EXPECT_EQ(goodsstore::moveClass(s, goodsstore::classByKey(1), 1),
              QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！"));
    // After four refusals the child's code is as it was, so a refused move leaves the subtree's
    // codes alone.
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", b}}), "1001100");
}

TEST_F(GoodsClasses, MoveUnderAnotherClassRecodesSubtreeAndGoods)
{
    const qint64 a = child(1);   // 1001
    const qint64 a1 = child(a);  // 1001100
    const qint64 t = child(1);   // 1002
    goodsstore::NewGoods g;
    g.sn = "G1";
    g.name = "g";
    g.gcSn = "1001100";
    g.gcCid = a1;
    goodsstore::insertGoods(g);
    // Class a becomes the first child of 1002 and so gets 1002100. Its own child keeps its last
    // three digits behind the new prefix: 1001100 turns into 1002100100, and the goods in it must
    // carry the same code.
    EXPECT_EQ(goodsstore::moveClass(goodsstore::classByKey(a), goodsstore::classByKey(t), 0), "");
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", a}}), "1002100");
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", a1}}), "1002100100");
    EXPECT_EQ(text("select gc_sn from jxc_goods where g_sn='G1'"), "1002100100");
    // Moving under another class changes codes but not keys, so the goods still point at a1.
    EXPECT_EQ(num("select gc_cid from jxc_goods where g_sn='G1'"), a1);
}

TEST_F(GoodsClasses, SiblingMovesRenumberKeysAndKeepChildren)
{
    // Keys 3 (S), 4, 5, 6 (T) top-level; a child under 4.
    const qint64 s = child(1), k4 = child(1), k5 = child(1), t = child(1);
    const qint64 c4 = child(k4);
    Q_UNUSED(k5);
    // The move renumbers gc_key among the siblings, so the moved class has to be followed by its
    // row id.
    const qint64 sId = goodsstore::classByKey(s).id;
    EXPECT_EQ(goodsstore::moveClass(goodsstore::classByKey(s), goodsstore::classByKey(t), 1), "");
    // The moved class takes the target's key 6, and the classes between shift down to fill the gap
    // it left at 3.
    EXPECT_EQ(num("select gc_key from jxc_goodsclass where id=:i", {{"i", sId}}), t);
    // A new code: the next free top-level code.
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where id=:i", {{"i", sId}}), "1005");
    // The former key-4 class is now key 3 and its child points at it.
    EXPECT_EQ(num("select gc_pid from jxc_goodsclass where gc_key=:k", {{"k", c4}}), 3);
    // A row left with -9999 as its key or parent would be cut off from the tree.
    EXPECT_EQ(count("select count(*) from jxc_goodsclass where gc_pid=-9999 or gc_key=-9999"), 0);
}

TEST_F(GoodsClasses, MoveDialogNeedsAClickedTarget)
{
    child(1);
    auto* list = Forms::get<TF_Spxxgl>();
    list->FormActivate();
    // The class selected in the list window is the one the dialog will move.
    list->DBTreeView->selectKey(3);
    auto* move = Forms::get<TF_Spxxgl_Move>();
    move->FormActivate();
    // Opening the dialog does not count as choosing a target, so OK is refused until a node has
    // been picked.
    move->btnOKClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("请选择类别！"));
    // Follows the order of a real click: the node becomes current, then selectNode takes it as the
    // target.
    move->DBTreeView->selectKey(1);
    move->selectNode();
    move->btnOKClick();
    EXPECT_TRUE(ui->saw(QStringLiteral("类别移动成功！")));
}

TEST_F(GoodsClasses, ListWindowCreatesRenamesAndFindsClasses)
{
    auto* w = Forms::get<TF_Spxxgl>();
    w->FormActivate();
    w->DBTreeView->selectKey(1);
    w->btnAddClick();
    EXPECT_EQ(w->DBTreeView->currentKey(), 3);
    // Reports an edited name straight to the window, without an editor. The short code follows the
    // new name, 饮料 giving YL, while the class code stays 1001.
    w->DBTreeViewEdited(QStringLiteral("饮料"));
    EXPECT_EQ(text("select gc_jm from jxc_goodsclass where gc_key=3"), "YL");
    EXPECT_EQ(text("select gc_sn from jxc_goodsclass where gc_key=3"), "1001");
    // Goes back to the root first, so that the jump to key 3 can come only from the search.
    w->DBTreeView->selectKey(1);
    w->tname->setText("Y");
    w->btnSearchClick();
    EXPECT_EQ(w->DBTreeView->currentKey(), 3);
    // The root's own short code finds nothing: the root is selected.
    w->tname->setText("SYLB");
    w->btnSearchClick();
    EXPECT_EQ(w->DBTreeView->currentKey(), 1);
    // A quote in the search text is only text.
    w->tname->setText("'");
    w->btnSearchClick();
    EXPECT_EQ(w->DBTreeView->currentKey(), 1);
}

// After a class is created or deleted from the tree's menu, the list and
// its footer show the goods of the class the tree then selects, not those
// of the class selected before.
TEST_F(GoodsClasses, TheListShowsTheClassTheTreeSelectsAfterAnEdit)
{
    addGoods("A1", QStringLiteral("甲"), {}, 5);
    auto* w = Forms::get<TF_Spxxgl>();
    w->FormActivate();
    showWindow(w);
    // The list may reload after the selection changes, so the row count is waited for. The footer
    // of the name column counts the rows too, which catches a footer left over from the class
    // shown before.
    const auto shows = [w](int rows) {
        return QTest::qWaitFor([&] { return w->cxGrid->model()->rowCount() == rows; }, 2000) &&
               w->cxGrid->footerText("g_name") == QString::number(rows);
    };
    // Taken before a class is chosen, as the number of rows to expect again once the root is
    // selected.
    const int all = w->cxGrid->model()->rowCount();
    ASSERT_TRUE(w->DBTreeView->selectKey(2));
    QTest::mouseClick(w->DBTreeView->viewport(), Qt::LeftButton, {},
                      w->DBTreeView->visualItemRect(w->DBTreeView->currentItem()).center());
    EXPECT_TRUE(shows(1)) << "默认类别 clicked: its goods";

    rightClickNode(w->DBTreeView, 2);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_W);
    const qint64 created = w->DBTreeView->currentKey();
    ASSERT_NE(created, 2);
    EXPECT_TRUE(shows(0)) << "the new class selected: no goods";

    // The answer must be queued before the menu key is sent, because the confirmation is asked
    // while that key is being handled.
    ui->answers.enqueue(Ui::Yes);
    rightClickNode(w->DBTreeView, created);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_Y);
    EXPECT_EQ(w->DBTreeView->currentKey(), 1);
    EXPECT_TRUE(shows(all)) << "deleted: the root selected, every goods";
    w->hide();
}

TEST_F(GoodsClasses, RenameFromTheMenuEditsTheNodeInPlace)
{
    // the list window: right click, 重命名 by its key, type, Enter
    auto* w = Forms::get<TF_Spxxgl>();
    w->FormActivate();
    showWindow(w);
    w->DBTreeView->selectKey(1);
    w->btnAddClick();
    const qint64 created = w->DBTreeView->currentKey();
    rightClickNode(w->DBTreeView, created);
    ASSERT_NE(openMenu(), nullptr);
    // Menu letters belong to one menu only. Here X renames and Y deletes, while in the goods
    // dialog further down X creates a class and Y renames.
    QTest::keyClick(openMenu(), Qt::Key_X);
    EXPECT_EQ(typeNewName(w->DBTreeView, created, QStringLiteral("饮料")), QStringLiteral("饮料"));
    EXPECT_EQ(text("select gc_jm from jxc_goodsclass where gc_key=:k", {{"k", created}}), "YL");
    EXPECT_EQ(w->DBTreeView->currentKey(), created);
    EXPECT_EQ(w->DBTreeView->currentItem()->text(0), QStringLiteral("饮料"));

    // Esc drops the edit; the node is not left editable by a double click
    rightClickNode(w->DBTreeView, created);
    QTest::keyClick(openMenu(), Qt::Key_X);
    auto* editor = w->DBTreeView->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    typeText(editor, QStringLiteral("茶"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Lets pending events run first, so that a rename reported late would still be caught by the
    // check below.
    QApplication::processEvents();
    EXPECT_EQ(text("select gc_name from jxc_goodsclass where gc_key=:k", {{"k", created}}), QStringLiteral("饮料"));
    const QRect node = w->DBTreeView->visualItemRect(w->DBTreeView->currentItem());
    QTest::mouseDClick(w->DBTreeView->viewport(), Qt::LeftButton, {}, node.center());
    // Hidden leftovers of earlier editors are allowed; a visible one would mean that the double
    // click had opened the node for editing.
    for (auto* e : w->DBTreeView->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->isVisible());
    w->hide();

    // the goods dialog's class panel: 操作 -> 创建类别, 操作 -> 重命名
    goodsAddFrom = "spxxgl";
    auto* d = Forms::get<TF_Spxxgl_Add>();
    d->FormActivate();
    showWindow(d);
    QTest::mouseClick(d->btnClass, Qt::LeftButton);
    ASSERT_TRUE(d->classPanel->isVisible());
    d->DBTreeView->selectKey(created);
    QTest::mouseClick(d->btnOperate, Qt::LeftButton);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_X);
    const qint64 sub = d->DBTreeView->currentKey();
    // Creating a class moves the selection to it, so the rename below acts on the new class and
    // not on its parent.
    ASSERT_NE(sub, created);
    EXPECT_EQ(text("select gc_name from jxc_goodsclass where gc_key=:k", {{"k", sub}}), QStringLiteral("新类别"));
    QTest::mouseClick(d->btnOperate, Qt::LeftButton);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_Y);
    EXPECT_EQ(typeNewName(d->DBTreeView, sub, QStringLiteral("果汁")), QStringLiteral("果汁"));
    EXPECT_EQ(d->DBTreeView->currentItem()->text(0), QStringLiteral("果汁"));
    d->hide();
}

}  // namespace
