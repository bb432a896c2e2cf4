#include "shell/loading.h"
#include "shell/login.h"
#include "shellfixture.h"

#include <QApplication>

namespace {

// Renders the start-up and login windows to PNG files for a look by eye;
// runs only when JXC_SHOTS names the folder to write to.
using ShellScreenshots = ShellFixture;

TEST_F(ShellScreenshots, StartupAndLoginWindows)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    TF_Loading loading;
    loading.show();
    loading.Timer1.stop();
    QApplication::processEvents();
    EXPECT_TRUE(loading.grab().save(folder + "/loading.png"));

    TF_Login::terminateApplication = [] {};
    TF_Login login;
    login.show();
    QApplication::processEvents();
    EXPECT_TRUE(login.grab().save(folder + "/login.png"));
    login.hide();
    TF_Login::terminateApplication = nullptr;
}

}  // namespace
