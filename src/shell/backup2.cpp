#include "shell/backup2.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/backup.h"
#include "shell/backupform.h"

#include <QCheckBox>
#include <QDir>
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
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setFixedWidth(30);
    g->addWidget(new QLabel(QStringLiteral("备份路径："), this), 0, 0);
    g->addWidget(tpath, 0, 1);
    g->addWidget(pick, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("备份进度："), this), 1, 0);
    g->addWidget(ProgressBar1, 1, 1, 1, 2);
    g->addWidget(chkExit, 2, 0, 1, 3);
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
    resize(440, 180);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        ProgressBar1->setValue(qMin(100, ProgressBar1->value() + 20));
        if (ProgressBar1->value() >= 100)
            Timer1.stop();
    });
    connect(pick, &QPushButton::clicked, this, &TF_Backup2::btnPathClick);
    connect(ok, &QPushButton::clicked, this, &TF_Backup2::btnOKClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    adminutil::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    adminutil::onKey(this, QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

void TF_Backup2::FormActivate()
{
    tpath->clear();
    chkExit->setChecked(false);
    Timer1.stop();
    ProgressBar1->setValue(0);
    openSelect(QStringLiteral("select * from jxc_backup"));
    db::Dataset& q = F_DataModule->QuerySelect;
    if (!q.isEmpty()) {
        tpath->setText(q.fieldByName(QStringLiteral("back_path")).asString());
        chkExit->setChecked(q.fieldByName(QStringLiteral("back_exit")).asBoolean());
    }
    q.close();
}

void TF_Backup2::btnPathClick()
{
    const QString p = Ui::get().folderName(QStringLiteral("选择备份目录"), tpath->text());
    if (!p.isEmpty())
        tpath->setText(p);
}

bool TF_Backup2::btnOKClick()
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
    {
        db::Transaction t(accountDb());
        execSql(QStringLiteral("delete from jxc_backup"));
        accountDb().exec(QStringLiteral("insert into jxc_backup (back_auto,back_days,back_exit,back_path) "
                                        "values (0,0,:e,:p)"),
                         db::Params::of({{"e", qint64(chkExit->isChecked() ? -1 : 0)}, {"p", path}}));
        t.commit();
    }
    Timer1.start();
    if (!QDir(backup::folderPath(path)).exists()) {
        showMessage(QStringLiteral("备份失败，文件夹不存在！"));
        return false;
    }
    QString error;
    if (!backup::backupOpenBook(backup::filePath(path, curZtName, Clock::now()), &error)) {
        showMessage(QStringLiteral("备份失败！\r\n") + error);
        return false;
    }
    showMessage(QStringLiteral("备份完成！"));
    return true;
}
