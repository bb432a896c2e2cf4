#include "core/loginstate.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/errorhandler.h"
#include "shell/loading.h"
#include "shell/startup.h"

#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    // A second start ends at once, without a window or a message.
    SingleInstance instance(QStringLiteral("zvpelso"));
    if (!instance.acquired())
        return 0;

    JxcApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    programStart();
    if (!firstLogin())
        return 0;

    // TEMPORARY: stands in for the main window until it is built; shows the
    // caption and the status panes the main window will show.
    QMainWindow placeholder;
    placeholder.setWindowTitle(brandName + QStringLiteral("进销存管理系统 [") + companyJc + QStringLiteral("] ")
                               + programVersion);
    placeholder.setCentralWidget(new QLabel(QStringLiteral("主窗口尚未完成"), &placeholder));
    placeholder.statusBar()->addWidget(new QLabel(QStringLiteral("当前帐套:") + curZtName));
    placeholder.statusBar()->addWidget(new QLabel(QStringLiteral("操作员：") + curAdminName));
    placeholder.resize(900, 600);
    placeholder.show();
    return app.exec();
}
