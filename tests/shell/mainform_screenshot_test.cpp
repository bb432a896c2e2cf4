/*
 * Walks the main window through its six menu panels and saves a picture of each, with the windows
 * behind the buttons faked. The one check is that each picture could be saved; judging it is left
 * to the eye.
 */
#include "mainform_fixture.h"
#include "shell/loading.h"

#include <QApplication>
#include <QLabel>

namespace {

// Renders each panel of the main window to PNG files for a look by eye;
// runs only when JXC_SHOTS names the folder to write to.
using MainFormScreenshots = MainFormFixture;

TEST_F(MainFormScreenshots, EveryPanel)
{
    const QString shots = qEnvironmentVariable("JXC_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    initConstants();
    fake({"TF_Cgjh", "TF_Cgth", "TF_Spxs", "TF_Kccx", "TF_Spxxgl", "TF_Ghsgl", "TF_Khgl", "TF_Ckgl", "TF_User"});
    form->RzStatusPane_Admin->setText("操作员：" + curAdminName);
    form->RzStatusPane_Rj->setText("当前帐套:" + curZtName);
    form->FormActivate();
    // Activation sizes the window to the screen; going back to normal first lets the fixed size
    // below give pictures of the same size on different screens.
    form->showNormal();
    form->resize(1366, 768);
    void (TF_MainForm::*clicks[])() = {&TF_MainForm::menu1_btnClick, &TF_MainForm::menu2_btnClick,
                                       &TF_MainForm::menu3_btnClick, &TF_MainForm::menu4_btnClick,
                                       &TF_MainForm::menu5_btnClick, &TF_MainForm::menu6_btnClick};
    for (int i = 0; i < 6; ++i) {
        (form->*clicks[i])();
        // Lets the layout and painting of the new panel finish before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/mainform_panel%1.png").arg(i + 1)));
    }
    // Mobile payments change the buttons of panel 4, so it is taken a second time.
    sysParams.cs_wxzf = "1";
    form->menu4_btnClick();
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(shots + "/mainform_panel4_wxzf.png"));
}

}  // namespace
