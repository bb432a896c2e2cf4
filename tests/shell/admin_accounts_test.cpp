#include "platform/db/connection.h"
#include "admin_fixture.h"
#include "platform/os/programfolder.h"
#include "platform/ui/progress.h"
#include "shell/backup.h"
#include "shell/backup2.h"
#include "shell/backupform.h"
#include "shell/login.h"
#include "shell/ztgl.h"
#include "shell/ztgl_add.h"
#include "shell/ztgl_backup.h"
#include "support/clerkkeys.h"
#include "support/heldcopy.h"
#include "support/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <optional>

namespace {

class AdminAccounts : public AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        TF_Login::setStatusPanes = [](const QString&, const QString&) {};
        TF_Login::startPostLoginTimer = [] {};
        TF_Login::applyOperatorSkin = [] {};
        TF_Login::terminateApplication = [] {};
    }
    void TearDown() override
    {
        TF_Login::setStatusPanes = nullptr;
        TF_Login::startPostLoginTimer = nullptr;
        TF_Login::applyOperatorSkin = nullptr;
        AdminFixture::TearDown();
    }
    void loginTo(const QString& setName)
    {
        TF_Login w;
        w.FormActivate();
        w.comZt->setCurrentIndex(w.comZt->findText(setName));
        w.btnOKClick();
    }
    static QStringList backups(const QString& folder) { return QDir(folder).entryList({"*.DAT"}, QDir::Files); }
    static QString scalarZT(const QString& sql)
    {
        return db::valueText(F_DataModule->ADOConnZT.queryNative(sql).rows.value(0).value(0));
    }
    // The account-set list open with a second set made under the given
    // name, and the dialogs that add and rename sets.
    struct SetDialogs {
        TF_Ztgl* list;
        TF_Ztgl_Add* add;
        TF_Ztgl_Modi* modi;
    };
    static SetDialogs openListWithSet(const QString& name)
    {
        SetDialogs d{Forms::get<TF_Ztgl>(), Forms::get<TF_Ztgl_Add>(), nullptr};
        d.list->FormActivate();
        d.add->FormActivate();
        d.add->tname->setText(name);
        d.add->saveValue();
        d.modi = Forms::get<TF_Ztgl_Modi>();
        return d;
    }
    // Names a new set, or renames the set selected in the list.
    static void nameSet(const SetDialogs& d, bool rename, const QString& name)
    {
        if (rename) {
            d.modi->FormActivate();
            d.modi->tname->setText(name);
            d.modi->saveValue();
        } else {
            d.add->FormActivate();
            d.add->tname->setText(name);
            d.add->saveValue();
        }
    }
    // The account-set catalogue as text, row by row.
    static QString catalogue()
    {
        QString out;
        for (const auto& r : F_DataModule->ADOConnZT.queryNative("select zt_sn,zt_name,zt_note,zt_dbname from jxc_xtzt order by id").rows)
            out += r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString() + "|" + r[3].toString() + "\n";
        return out;
    }
};

TEST_F(AdminAccounts, SecondSetIsCreatedLoggedIntoBackedUpAndRestored)
{
    auto* list = Forms::get<TF_Ztgl>();
    list->FormActivate();
    EXPECT_FALSE(F_DataModule->ADOConn.isOpen());   // no book while the list is open
    auto* add = Forms::get<TF_Ztgl_Add>();
    add->FormActivate();
    add->tname->setText("分店");
    add->tnote->setText("二号");
    add->saveValue();
    EXPECT_TRUE(QFile::exists(file("data/jxc_100002.mdb")));
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");   // still working in the set in use
    ASSERT_TRUE(F_DataModule->QueryXtzt.locate("zt_sn", "100002"));
    EXPECT_EQ(F_DataModule->QueryXtzt.fieldByName("zt_dbname").asString(), "jxc_100002.mdb");
    list->FormClose();
    EXPECT_TRUE(F_DataModule->ADOConn.isOpen());

    loginTo("分店");
    ASSERT_EQ(curZtDbName, "jxc_100002.mdb");
    ASSERT_EQ(curZtName, "分店");
    EXPECT_EQ(scalar("select a_name from jxc_admin"), "admin");   // a new, empty book
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('999','箱')");

    // back up the set through the account-set window
    QTemporaryDir target;
    list->FormActivate();
    ASSERT_TRUE(F_DataModule->QueryXtzt.locate("zt_name", "分店"));
    ui->onModal = [&](QWidget* w) {
        if (auto* b = qobject_cast<TF_Ztgl_BackUp*>(w)) {
            b->tpath->setText(target.path());
            b->saveValue();
        }
        return 0;
    };
    list->N_BackupClick();
    EXPECT_EQ(ui->lastText(), "备份完成！");
    const QStringList made = backups(target.path());
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith("分店26_03_15_10_30_00"));

    // the set in use can be restored only from the backup window; it cannot be deleted
    list->N_RestoreClick();
    EXPECT_TRUE(ui->lastText().startsWith("该帐套为当前正在使用帐套"));
    ui->answers.enqueue(Ui::No);
    list->btnDelClick();
    EXPECT_EQ(ui->lastText(), "该帐套为当前正在使用帐套，不能删除！");
    EXPECT_TRUE(QFile::exists(file("data/jxc_100002.mdb")));
    ui->answers.clear();
    list->FormClose();

    execSql("delete from jxc_dw where dw_sn='999'");
    auto* restore = Forms::get<TF_Backup>();
    restore->FormActivate();
    restore->pages->setCurrentIndex(1);
    restore->tfile->setText(target.path() + "/" + made.first());
    ui->answers.enqueue(Ui::Yes);
    restore->btnOKClick();
    EXPECT_EQ(ui->lastText(), "恢复完成！");
    EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='999'"), "箱");
}

// A restore while another workstation works in the book would leave it on
// the old book, failing on every write: refused, and nothing replaced.
TEST_F(AdminAccounts, RestoreIsRefusedWhileAnotherWorkstationIsInTheBook)
{
    const QString copy = folder() + "/copy.DAT";
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(copy, &error)) << error.toStdString();
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('998','桶')");
    auto* restore = Forms::get<TF_Backup>();
    auto restoreNow = [&] {
        restore->FormActivate();
        restore->pages->setCurrentIndex(1);
        restore->tfile->setText(copy);
        ui->answers.enqueue(Ui::Yes);
        restore->btnOKClick();
    };
    {
        Workstation other;
        restoreNow();
        EXPECT_EQ(ui->lastText(), "恢复失败，该帐套正在其他工作站上使用！\r\n\r\n请其他工作站退出该帐套后再恢复。");
        EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='998'"), "桶");
        // both workstations go on writing in the book
        other.run([] { accountDb().exec("insert into jxc_dw (dw_sn,dw_name) values ('997','袋')"); });
        execSql("insert into jxc_dw (dw_sn,dw_name) values ('996','卷')");
    }
    restoreNow();
    EXPECT_EQ(ui->lastText(), "恢复完成！");
    EXPECT_EQ(scalar("select count(*) from jxc_dw where dw_sn in ('996','997','998')"), "0");
}

TEST_F(AdminAccounts, RestoreAsksFirstAndRefusesFilesThatAreNotBooks)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.DAT"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all");
    junk.close();
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('999','箱')");

    TF_Backup w;
    w.FormActivate();
    w.pages->setCurrentIndex(1);
    w.tfile->setText(junk.fileName());
    EXPECT_FALSE(w.restoreNow());
    EXPECT_TRUE(ui->lastText().startsWith("恢复失败"));
    EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='999'"), "箱");

    // a real backup, but the operator says No: nothing changes
    w.pages->setCurrentIndex(0);
    w.tpath->setText(dir.path());
    ASSERT_TRUE(w.backupNow());
    const QStringList made = QDir(dir.path()).entryList({"*.DAT"}, QDir::Files);
    const QString copy = dir.filePath(made.filter("26_03_15").value(0));
    execSql("delete from jxc_dw where dw_sn='999'");
    w.pages->setCurrentIndex(1);
    w.tfile->setText(copy);
    ui->answers.enqueue(Ui::No);
    EXPECT_FALSE(w.restoreNow());
    EXPECT_EQ(scalar("select count(*) from jxc_dw where dw_sn='999'"), "0");
    EXPECT_TRUE(F_DataModule->ADOConn.isOpen());
}

TEST_F(AdminAccounts, BackupPathUpToTheColumnIsKeptLongerIsRefused)
{
    QTemporaryDir dir;
    QString deep = dir.path();
    while (deep.size() < kBackPathLength - 10)
        deep += "/子目录";
    deep += "/" + QString(kBackPathLength - deep.size() - 1, 'd');
    ASSERT_EQ(deep.size(), kBackPathLength);
    ASSERT_TRUE(QDir().mkpath(deep));
    TF_Backup w;
    w.FormActivate();
    w.tpath->setText(deep);
    EXPECT_TRUE(w.backupNow());
    EXPECT_EQ(scalar("select back_path from jxc_backup"), deep);

    w.tpath->setText(deep + "x");
    ui->clear();
    EXPECT_FALSE(w.backupNow());
    EXPECT_TRUE(ui->lastText().contains("备份路径太长"));
    EXPECT_EQ(scalar("select back_path from jxc_backup"), deep);

    // a folder that does not exist is a failure, never "备份完成！"
    w.tpath->setText(dir.path() + "/missing");
    ui->clear();
    EXPECT_FALSE(w.backupNow());
    EXPECT_EQ(ui->lastText(), "备份失败，文件夹不存在！");
}

TEST_F(AdminAccounts, GuideBackupKeepsNoIntervalAndTheBackupWindowReadsItsChoice)
{
    QTemporaryDir dir;
    TF_Backup full;
    full.FormActivate();
    full.tpath->setText(dir.path());
    full.chkAuto->setChecked(true);
    full.sHours->setValue(5);
    full.comDays->setCurrentIndex(full.comDays->findText("10"));
    ASSERT_TRUE(full.backupNow());
    EXPECT_EQ(scalar("select back_sj from jxc_backup"), "5");
    EXPECT_EQ(scalar("select back_days from jxc_backup"), "10");
    EXPECT_EQ(backAuto, "1");
    EXPECT_EQ(backHours, 5);

    TF_Backup2 guide;
    guide.FormActivate();
    EXPECT_EQ(guide.tpath->text(), dir.path());
    EXPECT_FALSE(guide.chkExit->isChecked());
    guide.tpath->setText("  ");
    ui->clear();
    EXPECT_FALSE(guide.btnOKClick());
    EXPECT_EQ(ui->lastText(), "备份路径必须填写！");
    EXPECT_EQ(scalar("select back_sj from jxc_backup"), "5");

    guide.tpath->setText(dir.path());
    guide.chkExit->setChecked(true);
    ui->clear();
    ASSERT_TRUE(guide.btnOKClick());
    EXPECT_EQ(ui->lastText(), "备份完成！");
    EXPECT_FALSE(backups(dir.path()).isEmpty());
    // the short window sets no interval, no automatic backup, and keeps every backup
    EXPECT_EQ(scalar("select count(*) from jxc_backup"), "1");
    EXPECT_EQ(scalar("select back_sj from jxc_backup"), "");
    EXPECT_EQ(scalar("select back_days from jxc_backup"), "0");
    full.FormActivate();
    EXPECT_FALSE(full.chkAuto->isChecked());
    EXPECT_TRUE(full.chkExit->isChecked());
    EXPECT_FALSE(full.sHours->isEnabled());
    EXPECT_EQ(full.comDays->currentText(), "7");   // 0 is not offered: the usual week

    guide.tpath->setText(dir.path() + "/missing");
    ui->clear();
    EXPECT_FALSE(guide.btnOKClick());
    EXPECT_EQ(ui->lastText(), "备份失败，文件夹不存在！");
}

TEST_F(AdminAccounts, AnotherSetIsBackedUpAndRestoredOnlyFromABook)
{
    const SetDialogs sets = openListWithSet("分店");
    const QString book = file("data/jxc_100002.mdb");
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(book);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(F_DataModule->QueryXtzt.locate("zt_name", "分店"));

    QTemporaryDir dir;
    TF_Ztgl_BackUp b;
    b.FormActivate();
    EXPECT_EQ(b.lName->text(), "分店");
    b.saveValue();
    EXPECT_EQ(ui->lastText(), "备份路径必须填写！");
    b.tpath->setText(dir.path());
    b.saveValue();
    EXPECT_EQ(ui->lastText(), "备份完成！");
    const QStringList made = backups(dir.path());
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith("分店"));
    {
        // the backup holds the set's own rows (an online copy, not the bytes)
        db::Connection copy;
        copy.open(dir.filePath(made.first()), false);
        EXPECT_EQ(copy.query("select count(*) from jxc_xtcs").rows.value(0).value(0).toInt(), 1);
        EXPECT_TRUE(copy.tableExists("jxc_goodslist"));
    }

    // a copy of the first set's book, with a row the new set does not have
    QFile junk(dir.filePath("junk.DAT"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all");
    junk.close();
    TF_Ztgl_Restore r;
    r.FormActivate();
    r.saveValue();
    EXPECT_EQ(ui->lastText(), "恢复路径必须填写！");
    r.tpath->setText(junk.fileName());
    r.saveValue();
    EXPECT_TRUE(ui->lastText().startsWith("恢复失败，所选文件不是有效的帐套备份文件！"));
    EXPECT_EQ(bytes(book), before);

    const QString other = dir.filePath("other.DAT");
    ASSERT_TRUE(QFile::copy(file("data/jxc.mdb"), other));
    r.tpath->setText(other);
    ui->answers.enqueue(Ui::No);
    r.saveValue();
    EXPECT_EQ(bytes(book), before);
    ui->answers.enqueue(Ui::Yes);
    r.saveValue();
    EXPECT_EQ(ui->lastText(), "恢复完成！");
    EXPECT_EQ(bytes(book), bytes(other));
    sets.list->FormClose();
}

TEST_F(AdminAccounts, ProgressFillsOnlyForABackupMade)
{
    QTemporaryDir dir;
    TF_Backup w;
    w.FormActivate();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // a copy that takes a moment shows its progress dialog over the window
    // (取消 pressed on it where the case says so)
    std::atomic<bool> dialogUp{false}, cancelling{false};
    bool cancel = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m->objectName() != "WorkProgress")
            return;
        dialogUp = true;
        if (cancel && !cancelling)
            for (QPushButton* b : m->findChildren<QPushButton*>())
                if (b->text() == "取消") {
                    QTest::mouseClick(b, Qt::LeftButton);
                    cancelling = true;
                }
    });
    watch.start(10);
    struct Case {
        QString path;
        bool slow;   // held until its progress dialog is up
        const char* said;
        int bar;
        bool cancel = false;   // 取消 pressed while it copies
    } cases[] = {
        {dir.path(), false, "备份完成！", 100},
        {dir.path() + "/missing", false, "备份失败，文件夹不存在！", 0},   // a full bar from before is emptied
        {dir.path(), true, "备份完成！", 100},
        {dir.path() + "/missing", false, "备份失败，文件夹不存在！", 0},   // F5 still reaches the window
        {dir.path(), false, "备份完成！", 100},
        // stopped by the clerk: no failure, and no bar filling
        {dir.path(), true, "备份已取消！", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.slow ? " slow" : "") + (c.cancel ? " cancelled" : ""));
        std::optional<HeldCopy> held;
        if (c.slow)
            held.emplace([&] { return c.cancel ? cancelling.load() : dialogUp.load(); });
        dialogUp = false;
        cancelling = false;
        cancel = c.cancel;
        w.tpath->clear();
        w.tpath->setFocus();
        QTest::keyClicks(w.tpath, c.path);
        ui->clear();
        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_EQ(ui->lastText(), c.said);
        if (held) {
            EXPECT_TRUE(held->wentOnReady()) << "no progress dialog";
        }
        // the bar moves a fifth on each tick of its timer, which stops at a
        // full bar: waited for until it stops, however slowly it ticks
        EXPECT_TRUE(clerk::waitUntil([&] { return !w.Timer1.isActive(); }, 60000));
        EXPECT_EQ(w.ProgressBar1->value(), c.bar);
        EXPECT_TRUE(clerk::waitUntil([&] { return QApplication::activeWindow() == &w; })) << "the window lost the keys";
    }
}

// The login list tells account sets apart by name: a name another set has
// is refused when a set is created or renamed, with nothing written.
TEST_F(AdminAccounts, SetNamesAreUnique)
{
    const SetDialogs sets = openListWithSet("分店");
    const QString builtIn = scalarZT("select zt_name from jxc_xtzt where zt_sn='100001'");

    struct Case {
        const char* what;
        QString name;
        bool renameOfBranch;   // else a new set
        bool saved;
    };
    const Case cases[] = {
        {"a new set named as the built-in one", builtIn, false, false},
        {"the same with spaces around it", "  " + builtIn + " ", false, false},
        {"a new set named as the branch", "分店", false, false},
        {"the branch renamed to the built-in name", builtIn, true, false},
        {"the branch keeping its own name", "分店", true, true},
        {"the branch renamed to a free name", "二号分店", true, true},
        {"a new set under a free name", "三号分店", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = catalogue();
        const QStringList books = QDir(file("data")).entryList({"*.mdb"}, QDir::Files);
        ui->clear();
        if (c.renameOfBranch) {
            ASSERT_TRUE(F_DataModule->QueryXtzt.locate("zt_sn", "100002"));
        }
        nameSet(sets, c.renameOfBranch, c.name);
        if (c.saved) {
            EXPECT_EQ(scalarZT("select count(*) from jxc_xtzt where zt_name='" + c.name + "'"), "1");
            EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join("|").toStdString();
        } else {
            EXPECT_EQ(ui->lastText(), "帐套名称“" + c.name.trimmed() + "”已经存在，请换一个名称！");
            EXPECT_EQ(catalogue(), before);
            EXPECT_EQ(QDir(file("data")).entryList({"*.mdb"}, QDir::Files), books);
        }
    }
    EXPECT_EQ(scalarZT("select count(*) from jxc_xtzt"), "3");
    EXPECT_EQ(scalarZT("select count(distinct zt_name) from jxc_xtzt"), "3");
    sets.list->FormClose();
}

// Two workstations naming a set alike at the same moment: the other one
// writes its row while this one waits for the catalogue, and this one is
// then refused, with no book of its own left behind.
TEST_F(AdminAccounts, ANameTakenByAnotherWorkstationMeanwhileIsRefused)
{
    const SetDialogs sets = openListWithSet("待改名");

    db::Connection other;
    other.open(F_DataModule->ADOConnZT.path(), false);
    ScriptedUi::watch(&other);
    ScriptedUi::watch(&F_DataModule->ADOConnZT);
    struct Case {
        const char* what;
        QString name, otherSn;
        bool rename;
    };
    const Case cases[] = {
        {"a new set", "分店", "100101", false},
        {"a set renamed", "二号分店", "100102", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList books = QDir(file("data")).entryList({"*.mdb"}, QDir::Files);
        ui->clear();
        other.begin();
        bool otherWrote = false;
        const auto hook = db::setBusyWaitHook([&](bool waiting) {
            if (!waiting || otherWrote)
                return;
            otherWrote = true;
            other.exec("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) values "
                       "(:sn,:name,0,0,:db)",
                       db::Params::of({{"sn", c.otherSn}, {"name", c.name}, {"db", "jxc_" + c.otherSn + ".mdb"}}));
            other.commit();
        });
        if (c.rename) {
            ASSERT_TRUE(F_DataModule->QueryXtzt.locate("zt_name", "待改名"));
        }
        nameSet(sets, c.rename, c.name);
        db::setBusyWaitHook(hook);
        if (other.transactionDepth() > 0)
            other.rollback();
        EXPECT_TRUE(otherWrote);
        EXPECT_EQ(ui->texts(), QStringList{"帐套名称“" + c.name + "”已经存在，请换一个名称！"});
        EXPECT_TRUE(ui->shownInTransaction().isEmpty());
        EXPECT_EQ(scalarZT("select count(*) from jxc_xtzt where zt_name='" + c.name + "'"), "1");
        EXPECT_EQ(QDir(file("data")).entryList({"*.mdb"}, QDir::Files), books);
    }
    EXPECT_EQ(scalarZT("select count(*) from jxc_xtzt where zt_name='待改名'"), "1");
    ScriptedUi::unwatch(&F_DataModule->ADOConnZT);
    ScriptedUi::unwatch(&other);
    sets.list->FormClose();
}

// 恢复数据 copies on a worker under the progress box, the window answering
// meanwhile: the box shows how far the copy is and, once all is copied,
// that it writes to the disk; 取消 leaves the book as it was. The backup's
// box says the same before "备份完成！".
TEST_F(AdminAccounts, RestoreAndBackupShowHowFarTheyAreAndARestoreGivenUpLeavesTheBook)
{
    const QString copy = folder() + "/copy.DAT";
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(copy, &error)) << error.toStdString();
    {
        // a few megabytes, so the copy goes in several steps
        db::Connection c;
        c.open(copy, false);
        c.execNative("create table padding (b blob)");
        c.execNative("insert into padding values (randomblob(4200000))");
    }
    const int delay = WorkProgress::delayMs();
    WorkProgress::setDelayMs(0);
    // each step of the copy takes a moment; the last one longer
    const auto hook = backup::setSliceHook([](int done, int total) {
        QThread::msleep(done >= total ? 400 : 60);
    });
    struct Seen {
        int most = 0;
        QStringList labels;
    };
    auto watch = [](Seen& seen, bool cancel) {
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [&seen, cancel] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("WorkProgress"))
                return;
            seen.most = std::max(seen.most, box->value());
            if (!seen.labels.contains(box->labelText()))
                seen.labels << box->labelText();
            if (cancel && box->value() > 0)
                box->findChild<QPushButton*>()->click();
        });
        t->start();
        return std::unique_ptr<QTimer>(t);
    };
    struct Case {
        const char* name;
        bool cancel;
        QString told;
        const char* kept;   // the row put in after the backup, when the book stays
    };
    const Case cases[] = {
        {"取消 half way", true, "恢复已取消！", "桶"},
        {"copied whole", false, "恢复完成！", ""},
    };
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('998','桶')");
    auto* restore = Forms::get<TF_Backup>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore->FormActivate();
        restore->pages->setCurrentIndex(1);
        restore->tfile->setText(copy);
        Seen seen;
        {
            const auto watching = watch(seen, c.cancel);
            ui->answers.enqueue(Ui::Yes);
            restore->btnOKClick();
        }
        EXPECT_EQ(ui->lastText(), c.told);
        EXPECT_GT(seen.most, 0);
        EXPECT_TRUE(seen.labels.contains("正在恢复数据，请稍候……")) << seen.labels.join("|").toStdString();
        EXPECT_EQ(seen.labels.contains("正在写入磁盘……"), !c.cancel) << seen.labels.join("|").toStdString();
        EXPECT_TRUE(F_DataModule->ADOConn.isOpen());
        EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='998'"), c.kept);
        EXPECT_FALSE(QFile::exists(file("data/jxc.mdb.part")));
    }

    // the backup: its box says what it does once every page is copied
    QTemporaryDir dir;
    restore->pages->setCurrentIndex(0);
    restore->tpath->setText(dir.path());
    Seen seen;
    {
        const auto watching = watch(seen, false);
        ASSERT_TRUE(restore->backupNow());
    }
    EXPECT_EQ(ui->lastText(), "备份完成！");
    EXPECT_TRUE(seen.labels.contains("正在写入磁盘……")) << seen.labels.join("|").toStdString();
    backup::setSliceHook(hook);
    WorkProgress::setDelayMs(delay);
}

}  // namespace
