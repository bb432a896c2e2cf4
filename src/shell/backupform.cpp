#include "shell/backupform.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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
    sHours->setRange(1, 24);
    comDays = new QComboBox(bp);
    comDays->addItems({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15")});
    chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), bp);
    auto* pick = new QPushButton(QStringLiteral("..."), bp);
    pick->setFixedWidth(30);
    g->addWidget(new QLabel(QStringLiteral("备份路径："), bp), 0, 0);
    g->addWidget(tpath, 0, 1);
    g->addWidget(pick, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), bp), 1, 0);
    g->addWidget(ProgressBar1, 1, 1, 1, 2);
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
    auto* pickFile = new QPushButton(QStringLiteral("..."), rp);
    pickFile->setFixedWidth(30);
    rg->addWidget(new QLabel(QStringLiteral("恢复文件："), rp), 0, 0);
    rg->addWidget(tfile, 0, 1);
    rg->addWidget(pickFile, 0, 2);
    rg->addWidget(new QLabel(QStringLiteral("恢复进度："), rp), 1, 0);
    rg->addWidget(ProgressBar2, 1, 1, 1, 2);
    rg->setRowStretch(2, 1);
    pages->addTab(rp, QStringLiteral("恢复数据"));

    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    auto* exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    for (QPushButton* b : {pick, pickFile, ok, exit, closeNote, info})
        b->setAutoDefault(false);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(exit);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pages);
    l->addLayout(b);
    resize(480, 320);

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        QProgressBar* bar = pages->currentIndex() == 0 ? ProgressBar1 : ProgressBar2;
        bar->setValue(qMin(100, bar->value() + 20));
        if (bar->value() >= 100)
            Timer1.stop();
    });
    connect(chkAuto, &QCheckBox::toggled, sHours, &QWidget::setEnabled);
    connect(pick, &QPushButton::clicked, this, &TF_Backup::btnPathClick);
    connect(pickFile, &QPushButton::clicked, this, &TF_Backup::btnFileClick);
    connect(info, &QPushButton::clicked, pnlNote, &QWidget::show);
    connect(closeNote, &QPushButton::clicked, pnlNote, &QWidget::hide);
    connect(ok, &QPushButton::clicked, this, &TF_Backup::btnOKClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) {
            tfile->clear();
            ProgressBar2->setValue(0);
        }
    });
    adminutil::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    adminutil::onKey(this, QKeySequence(Qt::Key_Escape), [this] {
        if (pnlNote->isVisible())
            pnlNote->hide();
        else
            reject();
    });
}

void TF_Backup::FormActivate()
{
    pages->setCurrentIndex(0);
    tpath->clear();
    chkAuto->setChecked(false);
    chkExit->setChecked(false);
    sHours->setEnabled(false);
    Timer1.stop();
    ProgressBar1->setValue(0);
    comDays->setCurrentIndex(1);
    openSelect(QStringLiteral("select * from jxc_backup"));
    db::Dataset& q = F_DataModule->QuerySelect;
    if (!q.isEmpty()) {
        tpath->setText(q.fieldByName(QStringLiteral("back_path")).asString());
        chkAuto->setChecked(q.fieldByName(QStringLiteral("back_auto")).asBoolean());
        chkExit->setChecked(q.fieldByName(QStringLiteral("back_exit")).asBoolean());
        sHours->setValue(int(q.fieldByName(QStringLiteral("back_sj")).asInteger()));
        const int i = comDays->findText(q.fieldByName(QStringLiteral("back_days")).asString());
        comDays->setCurrentIndex(i >= 0 ? i : 1);
        sHours->setEnabled(chkAuto->isChecked());
    }
    q.close();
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

bool TF_Backup::backupNow()
{
    const QString path = tpath->text().trimmed();
    if (path.isEmpty()) {
        showMessage(QStringLiteral("备份路径必须填写！"));
        return false;
    }
    if (path.size() > kBackPathLength) {
        showMessage(QStringLiteral("备份路径太长，不能超过%1个字符！").arg(kBackPathLength));
        return false;
    }
    Timer1.start();
    {
        db::Transaction t(accountDb());
        execSql(QStringLiteral("delete from jxc_backup"));
        accountDb().exec(QStringLiteral("insert into jxc_backup (back_auto,back_exit,back_sj,back_days,back_path) "
                                        "values (:a,:e,:h,:d,:p)"),
                         db::Params::of({{"a", qint64(chkAuto->isChecked() ? -1 : 0)},
                                         {"e", qint64(chkExit->isChecked() ? -1 : 0)},
                                         {"h", sHours->value()}, {"d", comDays->currentText().toInt()},
                                         {"p", path}}));
        t.commit();
    }
    backAuto = chkAuto->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    backExit = chkExit->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (chkAuto->isChecked())
        backHours = sHours->value();
    const QString folder = backup::folderPath(path);
    if (!QDir(folder).exists()) {
        showMessage(QStringLiteral("备份失败，文件夹不存在！"));
        return false;
    }
    QString error;
    if (!backup::backupOpenBook(backup::filePath(path, curZtName, Clock::now()), &error)) {
        showMessage(QStringLiteral("备份失败！\r\n") + error);
        return false;
    }
    showMessage(QStringLiteral("备份完成！"));
    backup::deleteOldBackups(folder, comDays->currentText().toInt(), Clock::today());
    return true;
}

bool TF_Backup::restoreNow()
{
    const QString file = tfile->text().trimmed();
    if (file.isEmpty()) {
        showMessage(QStringLiteral("恢复路径必须填写！"));
        return false;
    }
    QString error;
    if (!adminutil::isAccountDatabase(file, &error)) {
        showMessage(QStringLiteral("恢复失败，所选文件不是有效的帐套备份文件！\r\n") + error);
        return false;
    }
    if (!askYesNo(QStringLiteral("恢复后当前帐套的数据将被备份文件中的数据替换，确定要恢复吗？")))
        return false;
    Timer1.start();
    const QString target = ProgramFolder::file(QStringLiteral("data/") + curZtDbName);
    F_DataModule->ADOConn.close();
    const bool replaced = adminutil::replaceFileSafely(file, target, &error);
    // the book is opened again whatever happened: the old one when the copy failed
    connectAccountDb(curZtDbName);
    if (!replaced) {
        showMessage(QStringLiteral("恢复失败！\r\n") + error);
        return false;
    }
    showMessage(QStringLiteral("恢复完成！"));
    return true;
}
