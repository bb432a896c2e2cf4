// A kept window gives back its native window and screen buffer once it is
// closed, and comes back whole when it is opened again.
#include "platform/ui/forms.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class TF_KeptWindow : public QDialog {
public:
    TF_KeptWindow()
    {
        resize(900, 600);
        auto* l = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        l->addWidget(edit);
        l->addWidget(new QTableView(this));
    }
    QLineEdit* edit;
};

bool hasNativeWindow(QWidget* w) { return w->windowHandle() != nullptr; }

class FormsTest : public ::testing::Test {
protected:
    void TearDown() override { Forms::clear(); }

    TF_KeptWindow* shown()
    {
        auto* w = Forms::get<TF_KeptWindow>();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
};

TEST_F(FormsTest, ClosedWindowGivesBackItsNativeWindowAndOpensAgainAsItWas)
{
    TF_KeptWindow* w = shown();
    QTest::keyClicks(w->edit, QStringLiteral("G000012"));
    w->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasNativeWindow(w));

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(hasNativeWindow(w));
    EXPECT_EQ(w->edit->text(), QStringLiteral("G000012"));
    EXPECT_EQ(w->size(), QSize(900, 600));
    EXPECT_EQ(Forms::get<TF_KeptWindow>(), w);
}

// shown again before the events after its closing ran, or only minimised:
// the window in use is left alone
TEST_F(FormsTest, WindowInUseKeepsItsNativeWindow)
{
    TF_KeptWindow* w = shown();
    QPointer<QWindow> native = w->windowHandle();
    w->hide();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasNativeWindow(w));
    EXPECT_EQ(w->windowHandle(), native.data());

    w->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasNativeWindow(w));
}

// a modal window: released once its loop has returned, and run again
TEST_F(FormsTest, ModalWindowIsReleasedAfterItsLoopAndRunsAgain)
{
    auto* w = Forms::get<TF_KeptWindow>();
    for (int round = 0; round < 2; ++round) {
        QTimer::singleShot(0, w, [w] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            w->accept();
        });
        EXPECT_EQ(w->exec(), QDialog::Accepted);
        QCoreApplication::processEvents();
        EXPECT_FALSE(hasNativeWindow(w)) << "round " << round;
    }
}

}  // namespace
