#include "mainform_fixture.h"

#include <QWidget>

namespace {

// A window whose on-show routine is a plain member, not a slot.
class PlainActivated : public QWidget {
public:
    int activations = 0;
    void FormActivate() { ++activations; }
};

// How every window is opened, from the main window and from the other
// windows alike: its on-show routine first, then modally through the Ui.
using FormsShow = MainFormFixture;

TEST_F(FormsShow, OnShowRoutineRunsBeforeTheWindowIsShown)
{
    fake({"TF_Probe"});
    int activationsWhenShown = -1;
    onShow["TF_Probe"] = [&] { activationsWhenShown = fakeWindow("TF_Probe")->activations; };
    Forms::showByClassName("TF_Probe");
    EXPECT_EQ(activationsWhenShown, 1);
    EXPECT_EQ(shown, QStringList{"TF_Probe"});

    // the main window opens it the same way, and again on every showing
    EXPECT_TRUE(form->showWindow("TF_Probe"));
    EXPECT_EQ(activationsWhenShown, 2);
    EXPECT_EQ(shown, (QStringList{"TF_Probe", "TF_Probe"}));
}

TEST_F(FormsShow, ResultComesBackAndNothingIsShownForAnUnknownName)
{
    fake({"TF_Probe"});
    ui->onModal = [](QWidget*) { return 7; };
    EXPECT_EQ(Forms::showByClassName("TF_Probe"), 7);
    EXPECT_EQ(Forms::showByClassName("TF_NoSuchWindow"), -1);
    EXPECT_EQ(Forms::showModal(nullptr), -1);
    EXPECT_FALSE(form->showWindow("TF_NoSuchWindow"));
    EXPECT_EQ(ui->modalShown, QStringList{"FakeWindow"});
}

TEST_F(FormsShow, WindowWithoutOnShowRoutineIsShownAsItIs)
{
    QWidget plain;
    plain.setObjectName("plain");
    EXPECT_EQ(Forms::showModal(&plain), 0);
    Forms::activate(&plain);
    Forms::activate(nullptr);
    EXPECT_EQ(shown, QStringList{"QWidget"});
}

TEST_F(FormsShow, OnShowRoutineRunsAlsoWhenItIsNoSlot)
{
    Forms::registerClass<PlainActivated>("PlainActivated");
    EXPECT_EQ(Forms::showByClassName("PlainActivated"), 0);
    EXPECT_EQ(Forms::get<PlainActivated>()->activations, 1);
    Forms::showModal(Forms::get<PlainActivated>());
    EXPECT_EQ(Forms::get<PlainActivated>()->activations, 2);
}

}  // namespace
