/*
 * Saves a backup path and the exit option, then copies the open book at once. FormActivate fills
 * the widgets from the settings row; btnOKClick checks the path, replaces the row and hands the
 * copy to backup::backupInto. Timer1 starts only from the copied step, so the bar stays empty when
 * no copy was made.
 */
#include "shell/backup2.h"

#include "core/loginstate.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TF_Backup2::TF_Backup2(QWidget* parent)
    : QDialog(parent)
    , tpath(new QLineEdit(this))
    , ProgressBar1(new QProgressBar(this))
    , chkExit(new QCheckBox(QStringLiteral("系统退出时自动备份"), this))
{
    setObjectName(QStringLiteral("F_Backup2"));
    setWindowTitle(QStringLiteral("备份当前数据库"));
    auto* g = new QGridLayout;
    QPushButton* pick = backup::addPathRows(g, this, 0, QStringLiteral("备份路径："), tpath,
                                            QStringLiteral("备份进度："), ProgressBar1);
    // Row 2, because addPathRows has filled rows 0 and 1.
    g->addWidget(chkExit, 2, 0, 1, 3);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(adminutil::okExitButtons(this, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"),
                                          [this] { btnOKClick(); }));
    resize(440, 180);
    backup::driveProgress(Timer1, this, [this] { return ProgressBar1; });
    connect(pick, &QPushButton::clicked, this, &TF_Backup2::btnPathClick);
}

void TF_Backup2::FormActivate()
{
    tpath->clear();
    chkExit->setChecked(false);
    backup::resetProgress(Timer1, ProgressBar1);
    backup::Settings s;
    // Without a settings row the cleared widgets above stand.
    if (backup::loadSettings(s)) {
        tpath->setText(s.path);
        chkExit->setChecked(s.onExit);
    }
}

void TF_Backup2::btnPathClick()
{
    const QString p = Ui::get().folderName(QStringLiteral("选择备份目录"), tpath->text());
    // An empty answer keeps the path already typed.
    if (!p.isEmpty())
        tpath->setText(p);
}

bool TF_Backup2::btnOKClick()
{
    const QString path = tpath->text().trimmed();
    if (!backup::storablePath(path))
        return false;
    // the guide's short window sets no interval and keeps every backup
    backup::Settings s;
    s.onExit = chkExit->isChecked();
    s.path = path;
    // Saved before the copy, so the path and the exit option stay stored even if the backup then
    // fails.
    backup::saveSettings(s);
    backup::resetProgress(Timer1, ProgressBar1);
    return backup::backupInto(path, curZtName, &backup::backupOpenBook, [this] { Timer1.start(); });
}
