/*
 * Copies the selected account set's book to a backup folder, or replaces it from a backup file.
 * One dialog class serves both: m_restore picks the texts and the kind of path asked for, and the
 * derived class overrides saveValue for the restore. The set is the current row of QueryXtzt, read
 * when the dialog activates and again when saving, so that row must not move in between. The
 * functions in backup do the copying, while Timer1 and ProgressBar1 show the progress.
 */
#include "shell/ztgl_backup.h"

#include "core/datamodule.h"
#include "platform/os/files.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TF_Ztgl_BackUp::TF_Ztgl_BackUp(QWidget* parent, bool restore)
    : QDialog(parent)
    , lName(new QLabel(this))
    , lNote(new QLabel(this))
    , tpath(new QLineEdit(this))
    , ProgressBar1(new QProgressBar(this))
    , m_restore(restore)
{
    setObjectName(restore ? QStringLiteral("F_Ztgl_Restore") : QStringLiteral("F_Ztgl_BackUp"));
    setWindowTitle(restore ? QStringLiteral("从备份文件恢复帐套数据") : QStringLiteral("帐套数据备份到文件"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0);
    g->addWidget(lName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备        注："), this), 1, 0);
    g->addWidget(lNote, 1, 1);
    QPushButton* pick = backup::addPathRows(g, this, 2, QStringLiteral("备份位置："), tpath,
                                            QStringLiteral("备份进度："), ProgressBar1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    // saveValue is virtual and is called at the time of the click, so in TF_Ztgl_Restore the same
    // button runs the restore.
    l->addLayout(adminutil::okExitButtons(this, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"),
                                          [this] { saveValue(); }));
    resize(440, 200);
    backup::driveProgress(Timer1, this, [this] { return ProgressBar1; });
    connect(pick, &QPushButton::clicked, this, &TF_Ztgl_BackUp::btnPathClick);
}

void TF_Ztgl_BackUp::FormActivate()
{
    tpath->clear();
    backup::resetProgress(Timer1, ProgressBar1);
    db::Dataset& q = F_DataModule->QueryXtzt;
    lName->setText(q.fieldByName(QStringLiteral("zt_name")).asString());
    lNote->setText(q.fieldByName(QStringLiteral("zt_note")).asString());
}

void TF_Ztgl_BackUp::btnPathClick()
{
    // A restore needs a single file, a backup a folder. An empty answer leaves the path entered
    // before.
    const QString p = m_restore ? Ui::get().openFileName(QStringLiteral("选择备份文件"), QString(), QString())
                                : Ui::get().folderName(QStringLiteral("选择备份目录"), QString());
    if (!p.isEmpty())
        tpath->setText(p);
}

void TF_Ztgl_BackUp::saveValue()
{
    if (!backup::pathGiven(tpath->text()))
        return;
    db::Dataset& q = F_DataModule->QueryXtzt;
    const QString source = ProgramFolder::file(QStringLiteral("data/") + q.fieldByName(QStringLiteral("zt_dbname")).asString());
    backup::resetProgress(Timer1, ProgressBar1);
    // the chosen set need not be the open one: its book is copied online
    if (backup::backupInto(tpath->text().trimmed(), q.fieldByName(QStringLiteral("zt_name")).asString(),
                           [&source](const QString& target, QString* error) {
                               // source is captured by reference, so this has to be called before
                               // saveValue returns. The dialog closes only if backupInto reports
                               // success; otherwise it stays open with the path still in place.
                               return backup::backupBookFile(source, target, error);
                           },
                           [this] { Timer1.start(); }))
        accept();
}

TF_Ztgl_Restore::TF_Ztgl_Restore(QWidget* parent) : TF_Ztgl_BackUp(parent, true) {}

// The file is checked before the question is asked, and nothing is touched until the user agrees,
// because the restore overwrites the set's present data.
void TF_Ztgl_Restore::saveValue()
{
    const QString file = tpath->text().trimmed();
    if (!backup::restorableFile(file))
        return;
    if (!askYesNo(QStringLiteral("恢复后帐套【%1】的现有数据将被备份文件替换，确定要恢复吗？").arg(lName->text())))
        return;
    backup::resetProgress(Timer1, ProgressBar1);
    db::Dataset& q = F_DataModule->QueryXtzt;
    // The target is the selected set's own book. TF_Ztgl::N_RestoreClick has already turned away
    // the set in use, so this is not the book the program works with.
    if (backup::restoreInto(file,
                            ProgramFolder::file(QStringLiteral("data/") + q.fieldByName(QStringLiteral("zt_dbname")).asString()),
                            QString(), [this] { Timer1.start(); }))
        accept();
}
