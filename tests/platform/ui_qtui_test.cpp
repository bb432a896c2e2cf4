// The real Ui's message boxes and file pickers speak the system's language.
#include "platform/ui/qtui.h"
#include "platform/ui/progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Saves the window for a look by eye when JXC_SHOTS names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString shots = qEnvironmentVariable("JXC_SHOTS");
    // With the variable unset nothing is written. With it set, a picture that can't be saved fails
    // the test, so the folder must already exist.
    if (!shots.isEmpty()) {
        EXPECT_TRUE(w->grab().save(shots + "/qtui_" + name + ".png"));
    }
}

// Runs look on the modal window the call opens; look closes it.
void whileOpen(const std::function<void(QWidget*)>& look, const std::function<void()>& call)
{
    bool looked = false;
    // The timer is queued before the call because the call blocks in the modal window's own event
    // loop, and that loop is what fires it. The call returns only after look has closed the
    // window.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        EXPECT_NE(w, nullptr);
        if (w) {
            (void)QTest::qWaitForWindowExposed(w);
            // Set before look runs, so a failed ASSERT that leaves look early is not also reported
            // as a window that never opened.
            looked = true;
            look(w);
        }
    });
    call();
    // A call that returns without opening its window would skip every check in look; this turns
    // that into a failure.
    EXPECT_TRUE(looked);
}

// Hidden buttons are left out, since a dialog may own some it doesn't show. The texts come in
// child order, not in screen order.
QStringList buttonTexts(QWidget* w)
{
    QStringList out;
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible())
            out << b->text();
    return out;
}

// The text must match exactly, including any & that marks a shortcut. Null means no visible button
// has it.
QAbstractButton* buttonNamed(QWidget* w, const QString& text)
{
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

TEST(QtUiBoxes, AnswerInTheSystemsWordsUnderTheirWholeTitle)
{
    QtUi ui;
    struct Case {
        const char* kind;
        QStringList buttons;
        const char* press;
        // For ask, 1 is yes and 0 is no. A notice returns nothing, so its 1 only marks that the
        // call came back.
        int answer;
    } cases[] = {
        {"notice", {"确定"}, "确定", 1},
        {"ask", {"是", "否"}, "否", 0},
        {"askYesNoCancel", {"是", "否", "取消"}, "取消", Ui::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString title = QStringLiteral("系统提示");
        int answer = -1;
        whileOpen(
            [&](QWidget* box) {
                QStringList shown = buttonTexts(box);
                // Both lists are sorted because the order of the buttons is not under test, only
                // which ones are there.
                shown.sort();
                QStringList wanted = c.buttons;
                wanted.sort();
                EXPECT_EQ(shown, wanted);
                EXPECT_EQ(box->windowTitle(), title);
                // room for the title beside the window manager's buttons
                EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(title) + 150);
                shot(box, QString::fromLatin1(c.kind));
                QAbstractButton* b = buttonNamed(box, QString::fromUtf8(c.press));
                ASSERT_NE(b, nullptr);
                QTest::mouseClick(b, Qt::LeftButton);
            },
            [&] {
                const QString kind = QString::fromLatin1(c.kind);
                if (kind == "notice") {
                    ui.notice(QStringLiteral("备份完成！"), title, false);
                    answer = 1;
                } else if (kind == "ask") {
                    answer = ui.ask(QStringLiteral("确认吗？"), title) ? 1 : 0;
                } else {
                    answer = ui.askYesNoCancel(QStringLiteral("保存吗？"), title);
                }
            });
        EXPECT_EQ(answer, c.answer);
    }
}

// A question that says 【否(N)】 answers to the key N, and Y to 是.
TEST(QtUiBoxes, QuestionsAnswerToTheKeysTheyName)
{
    QtUi ui;
    struct Case {
        Qt::Key key;
        bool yesNoCancel;
        int answer;
    } cases[] = {
        {Qt::Key_N, false, 0},
        {Qt::Key_Y, false, 1},
        {Qt::Key_N, true, Ui::No},
        {Qt::Key_Y, true, Ui::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.yesNoCancel ? " yes/no/cancel" : " yes/no"));
        int answer = -1;
        // The key goes to the box itself without Alt, so the plain letter must be enough to answer
        // and close it.
        whileOpen([&](QWidget* box) { QTest::keyClick(box, c.key); },
                  [&] {
                      // The casts bring the bool of ask and the answer of askYesNoCancel to one
                      // type, so yes from ask compares as 1 and no as 0.
                      answer = c.yesNoCancel ? int(ui.askYesNoCancel(QStringLiteral("保存吗？"), QStringLiteral("系统提示")))
                                             : int(ui.ask(QStringLiteral("请按【否(N)】"), QStringLiteral("系统提示")));
                  });
        EXPECT_EQ(answer, c.answer);
    }
}

// The file list's columns whole and in Chinese: sizes, types and dates as
// the program writes them, whatever the machine's locale.
TEST(QtUiBoxes, FileListShowsItsColumnsInChinese)
{
    ASSERT_TRUE(installQtTranslation());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    QFile f(dir.filePath(QStringLiteral("goods.css")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 2048 bytes should be listed as 2.0 kB. The file is closed before the dialog opens, so its
    // size and time are final when listed.
    f.write(QByteArray(2048, 'x'));
    f.close();
    QtUi ui;
    whileOpen(
        [&](QWidget* dlg) {
            // This is the object name Qt gives the detail list in its own file dialog; a native
            // system dialog would have no such child.
            auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(list, nullptr);
            QAbstractItemModel* m = list->model();
            const QModelIndex root = list->rootIndex();
            // The file model fills in the background, so the rows are awaited for up to 200 waits
            // of 10 ms, about two seconds. Two rows are due: the folder and the file.
            for (int i = 0; i < 200 && m->rowCount(root) < 2; ++i)
                QTest::qWait(10);
            ASSERT_EQ(m->rowCount(root), 2);
            QStringList cells;
            // Column 0 holds the names and is skipped; size, type and date of both rows give six
            // cells.
            for (int r = 0; r < 2; ++r)
                for (int c = 1; c < 4; ++c)
                    cells << m->index(r, c, root).data().toString();
            const QString all = cells.join('|');
            EXPECT_TRUE(cells.contains(QStringLiteral("文件夹"))) << all.toStdString();
            EXPECT_TRUE(cells.contains(QStringLiteral("2.0 kB"))) << all.toStdString();
            // The expected date is read back from the file, so the check depends on neither the
            // clock nor the machine's date format.
            EXPECT_TRUE(cells.contains(QFileInfo(f).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))))
                << all.toStdString();
            // The search runs over the joined cells, so an English word is caught even as part of
            // a cell, such as a size ending in KiB.
            for (const char* english : {"Folder", "KiB", "bytes"})
                EXPECT_FALSE(all.contains(QLatin1String(english))) << english;
            // the four columns side by side within the dialog
            int columns = 0;
            for (int c = 0; c < 4; ++c)
                columns += list->header()->sectionSize(c);
            // The columns may exceed the visible width by at most 40 pixels.
            EXPECT_LE(columns, list->viewport()->width() + 40);
            EXPECT_LE(dlg->width(), 1366);
            shot(dlg, QStringLiteral("file_list"));
            // Escape cancels the dialog and lets openFileName return; its result doesn't matter
            // here.
            QTest::keyClick(dlg, Qt::Key_Escape);
        },
        [&] { ui.openFileName(QStringLiteral("选择导入文件"), dir.path(), QString()); });
}

TEST(QtUiBoxes, FileAndFolderPickersSpeakChinese)
{
    ASSERT_TRUE(installQtTranslation());
    // the program folder carries the translation for systems without one
    const QString bin = qEnvironmentVariable("JXC_BIN_DIR");
    if (!bin.isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(bin + "/translations/qtbase_zh_CN.qm"));
    }
    QtUi ui;
    struct Case {
        const char* picker;
        const char* accept;
    } cases[] = {{"folder", "选择(&C)"}, {"open", "打开(&O)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker);
        // Starts non-empty, so the final check passes only if the cancelled picker really returned
        // an empty string.
        QString chosen = QStringLiteral("x");
        whileOpen(
            [&](QWidget* dlg) {
                // The dialog must be Qt's own, since the buttons and labels below are found as its
                // child widgets.
                ASSERT_NE(qobject_cast<QFileDialog*>(dlg), nullptr);
                const QStringList buttons = buttonTexts(dlg);
                EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.accept))) << buttons.join('|').toStdString();
                EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join('|').toStdString();
                QStringList labels;
                for (auto* l : dlg->findChildren<QLabel*>())
                    if (l->isVisible())
                        labels << l->text();
                // These are lists of strings, so only a label or button whose whole text equals
                // the English word counts.
                for (const char* english : {"Look in:", "Directory:", "File name:", "Choose", "Cancel", "Open"})
                    EXPECT_FALSE(labels.contains(english) || buttons.contains(english)) << english;
                shot(dlg, QString::fromLatin1(c.picker));
                QTest::keyClick(dlg, Qt::Key_Escape);
            },
            [&] {
                chosen = QString::fromLatin1(c.picker) == "folder" ? ui.folderName(QStringLiteral("选择备份目录"), QString())
                                                                  : ui.openFileName(QStringLiteral("选择恢复文件"), QString(), QString());
            });
        EXPECT_TRUE(chosen.isEmpty());
    }
}

// A list window that is no dialog (报表设计) opens in the middle of the
// screen as the dialogs do, not at its top-left corner; moved by the clerk,
// it opens there the next time.
TEST(QtUiBoxes, PlainWindowOpensInTheMiddleAndStaysWhereMoved)
{
    QtUi ui;
    // A top-level widget on the stack, shown twice, so showModal must leave it alive after it
    // closes.
    QWidget list;
    list.setWindowTitle(QStringLiteral("报表设计"));
    list.resize(400, 300);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint shownAt;
    whileOpen(
        [&](QWidget* w) {
            EXPECT_EQ(w, &list);
            // The centre is taken from the frame, title bar included, and before the move below
            // changes it.
            shownAt = w->frameGeometry().center();
            w->move(room.topLeft() + QPoint(30, 40));
            w->close();
        },
        [&] { ui.showModal(&list); });
    // The distance adds both directions: 25 pixels across and 10 down make 35 and pass, 30 and 20
    // make 50 and fail.
    EXPECT_LE((shownAt - room.center()).manhattanLength(), 40)
        << shownAt.x() << "," << shownAt.y() << " in " << room.width() << "x" << room.height();
    QPoint again;
    whileOpen(
        [&](QWidget* w) {
            // pos() and move() both refer to the frame's top-left corner, so the reopened window
            // can be compared exactly.
            again = w->pos();
            w->close();
        },
        [&] { ui.showModal(&list); });
    EXPECT_EQ(again, room.topLeft() + QPoint(30, 40));
}

}  // namespace

// Long work on the window's thread: the windows go on painting and their
// timers firing from its start, not only once the box shows; work that
// ends at once turns nothing.
TEST(WorkProgressBox, WindowsPaintAndTimersFireBeforeTheBoxShows)
{
    QWidget window;
    int painted = 0;
    struct Counting : QObject {
        int* painted;
        explicit Counting(int* p) : painted(p) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*painted;
            // Returning false passes the event on, so the window still paints while it is counted.
            return false;
        }
    } counting(&painted);
    window.installEventFilter(&counting);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Paints left over from showing the window are handled now, before the counting starts.
    QCoreApplication::processEvents();

    struct Case {
        const char* what;
        int workMs;
        bool turned;
    } const cases[] = {{"work of 250 ms, under the box's delay", 250, true}, {"work that ends at once", 0, false}};
    // a delay well past the work's, as a loaded machine may stretch it
    const int delay = WorkProgress::delayMs();
    // The delay is shared by all WorkProgress objects, so the old value is put back at the end. At
    // 1000 ms the box stays away from the 250 ms of work.
    WorkProgress::setDelayMs(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            // update() only asks for a repaint; it is counted once events are processed, so paints
            // show that the work let the event loop run.
            window.update();
        });
        tick.start(10);
        painted = 0;
        bool boxSeen = false;
        {
            WorkProgress work(QStringLiteral("正在处理"), 100);
            QElapsedTimer clock;
            clock.start();
            // a step at once, then one every 2 ms while the work lasts
            for (int i = 0; i == 0 || clock.elapsed() < c.workMs; ++i) {
                // The first step comes without a pause, so the case of 0 ms makes exactly one step
                // and ends.
                if (i > 0)
                    QThread::msleep(2);
                // The value wraps to stay below the total of 100: step 100 reports 0 again. Work
                // of 250 ms with 2 ms pauses can pass 100 steps.
                EXPECT_TRUE(work.step(i % 100));
                // Once seen, the box stays recorded even if it closes before the work ends.
                boxSeen = boxSeen || QApplication::activeModalWidget();
            }
        }
        tick.stop();
        EXPECT_FALSE(boxSeen);
        // Only whether anything fired is compared, not how often, since the number of ticks
        // depends on the machine's load.
        EXPECT_EQ(ticks > 0, c.turned) << ticks;
        EXPECT_EQ(painted > 0, c.turned) << painted;
    }
    WorkProgress::setDelayMs(delay);
}
