#include "shell/ztgl_backup.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"

#include <QDir>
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
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setFixedWidth(30);
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0);
    g->addWidget(lName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备        注："), this), 1, 0);
    g->addWidget(lNote, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("备份位置："), this), 2, 0);
    g->addWidget(tpath, 2, 1);
    g->addWidget(pick, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), this), 3, 0);
    g->addWidget(ProgressBar1, 3, 1, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    auto* exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    for (QPushButton* b : {pick, ok, exit})
        b->setAutoDefault(false);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(exit);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(b);
    resize(440, 200);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        ProgressBar1->setValue(qMin(100, ProgressBar1->value() + 20));
        if (ProgressBar1->value() >= 100)
            Timer1.stop();
    });
    connect(pick, &QPushButton::clicked, this, &TF_Ztgl_BackUp::btnPathClick);
    connect(ok, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    adminutil::onKey(this, QKeySequence(Qt::Key_F5), [this] { saveValue(); });
    adminutil::onKey(this, QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

void TF_Ztgl_BackUp::FormActivate()
{
    tpath->clear();
    Timer1.stop();
    ProgressBar1->setValue(0);
    db::Dataset& q = F_DataModule->QueryXtzt;
    lName->setText(q.fieldByName(QStringLiteral("zt_name")).asString());
    lNote->setText(q.fieldByName(QStringLiteral("zt_note")).asString());
}

void TF_Ztgl_BackUp::btnPathClick()
{
    const QString p = m_restore ? Ui::get().openFileName(QStringLiteral("选择备份文件"), QString(), QString())
                                : Ui::get().folderName(QStringLiteral("选择备份目录"), QString());
    if (!p.isEmpty())
        tpath->setText(p);
}

void TF_Ztgl_BackUp::saveValue()
{
    if (tpath->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("备份路径必须填写！"));
        return;
    }
    db::Dataset& q = F_DataModule->QueryXtzt;
    const QString source = ProgramFolder::file(QStringLiteral("data/") + q.fieldByName(QStringLiteral("zt_dbname")).asString());
    const QString folder = backup::folderPath(tpath->text().trimmed());
    Timer1.start();
    QString error;
    if (!QDir(folder).exists()) {
        showMessage(QStringLiteral("备份失败，文件夹不存在！"));
        return;
    }
    const QString target = folder + backup::fileName(q.fieldByName(QStringLiteral("zt_name")).asString(), Clock::now());
    if (!files::copyFile(source, target, &error)) {
        showMessage(QStringLiteral("备份失败！\r\n") + error);
        return;
    }
    showMessage(QStringLiteral("备份完成！"));
    accept();
}

TF_Ztgl_Restore::TF_Ztgl_Restore(QWidget* parent) : TF_Ztgl_BackUp(parent, true) {}

void TF_Ztgl_Restore::saveValue()
{
    const QString file = tpath->text().trimmed();
    if (file.isEmpty()) {
        showMessage(QStringLiteral("恢复路径必须填写！"));
        return;
    }
    db::Dataset& q = F_DataModule->QueryXtzt;
    QString error;
    if (!adminutil::isAccountDatabase(file, &error)) {
        showMessage(QStringLiteral("恢复失败，所选文件不是有效的帐套备份文件！\r\n") + error);
        return;
    }
    if (!askYesNo(QStringLiteral("恢复后帐套【%1】的现有数据将被备份文件替换，确定要恢复吗？").arg(lName->text())))
        return;
    Timer1.start();
    const QString target = ProgramFolder::file(QStringLiteral("data/") + q.fieldByName(QStringLiteral("zt_dbname")).asString());
    if (!adminutil::replaceFileSafely(file, target, &error)) {
        showMessage(QStringLiteral("恢复失败！\r\n") + error);
        return;
    }
    showMessage(QStringLiteral("恢复完成！"));
    accept();
}
