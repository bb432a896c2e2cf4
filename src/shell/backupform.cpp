/*
 * Runs a two-page dialog in which one OK action serves the page in front: backupNow on the first,
 * restoreNow on the second. FormActivate resets the first page and lays the stored settings over
 * the defaults. backupNow stores the settings, passes them on to the running program, makes the
 * copy and then clears out old files; restoreNow replaces the open book after a question. Both
 * pages share Timer1, which starts only once a copy is made.
 */
#include "shell/backupform.h"
#include "shell/mainform.h"

#include "core/loginstate.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TF_Backup::TF_Backup(QWidget* parent) : QDialog(parent), pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("F_Backup"));
    setWindowTitle(QStringLiteral("备份/恢复数据库"));
    auto* bp = new QWidget;
    auto* g = new QGridLayout(bp);
    tpath = new QLineEdit(bp);
    ProgressBar1 = new QProgressBar(bp);
    chkAuto = new QCheckBox(QStringLiteral("自动备份"), bp);
    sHours = new QSpinBox(bp);
    // setValue clamps to this range, so FormActivate can pass a stored number without checking it:
    // 0 shows as 1, 30 as 24.
    sHours->setRange(1, 24);
    comDays = new QComboBox(bp);
    // The texts are also the values: backupNow reads them with toInt and FormActivate looks the
    // stored number up by text, so entries must stay plain numbers. Index 1, "7", is the fallback
    // there, so the order matters too.
    comDays->addItems({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15")});
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), bp);
    QPushButton* pick = backup::addPathRows(g, bp, 0, QStringLiteral("备份路径："), tpath,
                                            QStringLiteral("备份进度："), ProgressBar1);
    auto* autoLine = new QHBoxLayout;
    autoLine->addWidget(chkAuto);
    autoLine->addWidget(new QLabel(QStringLiteral("每隔"), bp));
    autoLine->addWidget(sHours);
    autoLine->addWidget(new QLabel(QStringLiteral("小时备份一次"), bp));
    autoLine->addStretch();
    g->addLayout(autoLine, 2, 0, 1, 3);
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("保留最近："), bp));
    days->addWidget(comDays);
    days->addWidget(new QLabel(QStringLiteral("天的备份"), bp));
    days->addStretch();
    g->addLayout(days, 3, 0, 1, 3);
    g->addWidget(chkExit, 4, 0, 1, 3);
    pnlNote = new QFrame(bp);
    pnlNote->setFrameShape(QFrame::StyledPanel);
    auto* nl = new QVBoxLayout(pnlNote);
    auto* noteText = new QLabel(QStringLiteral("说明：自动备份的间隔从每次启动程序时开始计算。"), pnlNote);
    noteText->setWordWrap(true);
    auto* closeNote = new QPushButton(QStringLiteral("关闭(Esc)"), pnlNote);
    nl->addWidget(noteText);
    nl->addWidget(closeNote, 0, Qt::AlignRight);
    pnlNote->hide();
    auto* info = new QPushButton(QStringLiteral("ⓘ"), bp);
    info->setFlat(true);
    info->setFixedWidth(28);
    g->addWidget(info, 4, 2);
    g->addWidget(pnlNote, 5, 0, 1, 3);
    pages->addTab(bp, QStringLiteral("备份数据"));

    auto* rp = new QWidget;
    auto* rg = new QGridLayout(rp);
    tfile = new QLineEdit(rp);
    ProgressBar2 = new QProgressBar(rp);
    QPushButton* pickFile = backup::addPathRows(rg, rp, 0, QStringLiteral("恢复文件："), tfile,
                                                QStringLiteral("恢复进度："), ProgressBar2);
    rg->setRowStretch(2, 1);
    pages->addTab(rp, QStringLiteral("恢复数据"));

    // Otherwise Return in an input field could press one of these instead of the dialog's own
    // button.
    for (QPushButton* b : {closeNote, info})
        b->setAutoDefault(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pages);
    l->addLayout(adminutil::okExitButtons(this, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"),
                                          [this] { btnOKClick(); }, {}, [this] {
                                              // Esc closes the note first
                                              if (pnlNote->isVisible())
                                                  pnlNote->hide();
                                              else
                                                  reject();
                                          }));
    resize(480, 320);

    // The bar is asked for at each tick, so the page in front decides which one moves.
    backup::driveProgress(Timer1, this,
                          [this] { return pages->currentIndex() == 0 ? ProgressBar1 : ProgressBar2; });
    connect(chkAuto, &QCheckBox::toggled, sHours, &QWidget::setEnabled);
    connect(pick, &QPushButton::clicked, this, &TF_Backup::btnPathClick);
    connect(pickFile, &QPushButton::clicked, this, &TF_Backup::btnFileClick);
    connect(info, &QPushButton::clicked, pnlNote, &QWidget::show);
    connect(closeNote, &QPushButton::clicked, pnlNote, &QWidget::hide);
    // Coming to the restore page drops a file chosen earlier, so each visit needs a fresh choice;
    // the backup page keeps its input.
    connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) {
            tfile->clear();
            ProgressBar2->setValue(0);
        }
    });
}

void TF_Backup::FormActivate()
{
    pages->setCurrentIndex(0);
    tpath->clear();
    chkAuto->setChecked(false);
    chkExit->setChecked(false);
    // Set by hand because toggled fires only on a change: a box that was already unchecked would
    // leave the hours enabled.
    sHours->setEnabled(false);
    backup::resetProgress(Timer1, ProgressBar1);
    comDays->setCurrentIndex(1);
    backup::Settings s;
    if (backup::loadSettings(s)) {
        tpath->setText(s.path);
        chkAuto->setChecked(s.autoBackup);
        chkExit->setChecked(s.onExit);
        sHours->setValue(s.hours.value_or(0));
        // A stored number missing from the list shows as 7, and the next OK saves that 7. The
        // short backup window stores 0, for example.
        const int i = comDays->findText(QString::number(s.days));
        comDays->setCurrentIndex(i >= 0 ? i : 1);
        sHours->setEnabled(chkAuto->isChecked());
    }
}

void TF_Backup::btnPathClick()
{
    const QString p = Ui::get().folderName(QStringLiteral("选择备份目录"), tpath->text());
    if (!p.isEmpty())
        tpath->setText(p);
}

void TF_Backup::btnFileClick()
{
    const QString p = Ui::get().openFileName(QStringLiteral("选择恢复文件"), QString(), QString());
    if (!p.isEmpty())
        tfile->setText(p);
}

void TF_Backup::btnOKClick()
{
    if (pages->currentIndex() == 0)
        backupNow();
    else
        restoreNow();
}

// The order matters: the settings are stored first and stay even if the copy fails, while old
// backups are deleted last, once a new one exists. False means a refused path or a copy that was
// not made.
bool TF_Backup::backupNow()
{
    const QString path = tpath->text().trimmed();
    if (!backup::storablePath(path))
        return false;
    backup::resetProgress(Timer1, ProgressBar1);
    backup::Settings s;
    s.autoBackup = chkAuto->isChecked();
    s.onExit = chkExit->isChecked();
    // Stored even with the automatic backup off, so the number is there again when the window is
    // next opened.
    s.hours = sHours->value();
    s.days = comDays->currentText().toInt();
    s.path = path;
    backup::saveSettings(s);
    // These variables live outside the dialog and are set along with the row, so that both hold
    // the same choice.
    backAuto = s.autoBackup ? QStringLiteral("1") : QStringLiteral("0");
    backExit = s.onExit ? QStringLiteral("1") : QStringLiteral("0");
    if (s.autoBackup) {
        backHours = sHours->value();
        // the new interval counts from now, not from the next activation
        if (F_MainForm)
            F_MainForm->startBackupTimer(backHours);
    }
    // A failed or cancelled copy ends here, and the old backups are kept.
    if (!backup::backupInto(path, curZtName, &backup::backupOpenBook, [this] { Timer1.start(); }))
        return false;
    // With 7 days on the 20th, backups last written before the start of the 13th go. The list has
    // no 0, which would keep every file.
    backup::deleteOldBackups(backup::folderPath(path), s.days, Clock::today());
    return true;
}

// The file is checked before the question, so the operator is asked only about one that can be
// restored. A refused file or a "no" returns before the bar or the book is touched.
bool TF_Backup::restoreNow()
{
    const QString file = tfile->text().trimmed();
    if (!backup::restorableFile(file))
        return false;
    if (!askYesNo(QStringLiteral("恢复后当前帐套的数据将被备份文件中的数据替换，确定要恢复吗？")))
        return false;
    backup::resetProgress(Timer1, ProgressBar2);
    // curZtDbName serves twice: under data/ it is the file to replace, and as the open book it
    // makes restoreInto close the connection for the copy and open it again.
    return backup::restoreInto(file, ProgramFolder::file(QStringLiteral("data/") + curZtDbName), curZtDbName,
                               [this] { Timer1.start(); });
}
