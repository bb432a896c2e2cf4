/*
 * Creates an account set and changes the name, note and default flag of an existing one. The two
 * dialogs share their layout and the check for duplicate names, and each does that check and its
 * writes inside one transaction on the catalogue connection. Afterwards they reload QueryXtzt, the
 * dataset the catalogue window shows. The change dialog works on the current row of that dataset,
 * so a row must be selected before it opens.
 */
#include "shell/ztgl_add.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "core/textutil.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// def is null for a new set, which leaves out the default box: a set starts without the flag and
// gets it later through the change dialog. ok runs when the OK button is pressed.
void layoutSetDialog(QDialog* d, QLineEdit* name, QLineEdit* note, QCheckBox* def, std::function<void()> ok)
{
    name->setMaxLength(32);
    note->setMaxLength(32);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), d), 0, 0);
    g->addWidget(name, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("帐套备注："), d), 1, 0);
    g->addWidget(note, 1, 1);
    if (def)
        g->addWidget(def, 2, 1);
    auto* l = new QVBoxLayout(d);
    l->addLayout(g);
    l->addLayout(adminutil::okExitButtons(d, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"), ok));
    d->resize(360, 160);
}

// The refusal for a set name another set already has (the login list
// tells sets apart by name alone); empty when the name is free. The set
// being changed (id) does not count.
QString nameRefusal(const QString& name, qint64 id = 0)
{
    // The stored names are trimmed for the comparison, and callers pass a trimmed name, so spaces
    // at the ends don't make a name different. A new set passes id 0.
    const db::Result r = F_DataModule->ADOConnZT.queryNative(
        QStringLiteral("select count(*) from jxc_xtzt where trim(zt_name)=:name and id<>:id"),
        db::Params::of({{"name", name}, {"id", id}}));
    // A count without grouping gives exactly one row even for an empty table, so the first cell
    // can be read directly.
    if (r.rows[0][0].toInt() == 0)
        return {};
    return QStringLiteral("帐套名称“%1”已经存在，请换一个名称！").arg(name);
}

void reopenList() { openQuery(F_DataModule->QueryXtzt, QStringLiteral("select * from jxc_xtzt order by id")); }

}  // namespace

TF_Ztgl_Add::TF_Ztgl_Add(QWidget* parent) : QDialog(parent), tname(new QLineEdit(this)), tnote(new QLineEdit(this))
{
    setObjectName(QStringLiteral("F_Ztgl_Add"));
    setWindowTitle(QStringLiteral("建立新帐套"));
    layoutSetDialog(this, tname, tnote, nullptr, [this] { saveValue(); });
}

void TF_Ztgl_Add::FormActivate()
{
    tname->clear();
    tnote->clear();
}

void TF_Ztgl_Add::saveValue()
{
    if (tname->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("帐套名称必须填写！"));
        return;
    }
    const QString name = sanitizeSql(tname->text().trimmed());
    // The name is checked and the row written in one transaction: another
    // workstation creating the same name waits and is then refused.
    QString taken;
    {
        db::Transaction t(F_DataModule->ADOConnZT);
        taken = nameRefusal(name);
        if (taken.isEmpty()) {
            // The code is drawn inside the transaction that also inserts it. It names the book as
            // well: code 100002 gives jxc_100002.mdb in the data folder.
            const QString sn = getNextCodeZT(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
            const QString file = QStringLiteral("jxc_") + sn + QStringLiteral(".mdb");
            const QString path = ProgramFolder::file(QStringLiteral("data/") + file);
            // the book first: a catalogue row never points at a file that is not there
            QFile::remove(path);
            createAccountDb(path);
            F_DataModule->ADOConnZT.exec(
                QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                               "zt_dbpwd) values (:sn,:name,:cdefault,:cforbid,:note,:dbname,:dbpwd)"),
                db::Params::of({{"sn", sn}, {"name", name}, {"cdefault", 0},
                                {"cforbid", 0}, {"note", sanitizeSql(tnote->text().trimmed())}, {"dbname", file},
                                {"dbpwd", QString()}}));
            // Reached only when the name was free and both the book and its row were written.
            t.commit();
        }
    }
    // The refusal is shown after the block has ended the transaction, so other workstations don't
    // wait for the catalogue while the message box is open.
    if (!taken.isEmpty()) {
        showMessage(taken);
        tname->setFocus();
        return;
    }
    // The catalogue window closed the account connection when it opened. From here the set in use
    // is connected again, which is why TF_Ztgl::done tests whether the connection is open.
    if (!curZtDbName.isEmpty())
        connectAccountDb(curZtDbName);
    reopenList();
    accept();
}

TF_Ztgl_Modi::TF_Ztgl_Modi(QWidget* parent)
    : QDialog(parent)
    , tname(new QLineEdit(this))
    , tnote(new QLineEdit(this))
    , chkDefault(new QCheckBox(QStringLiteral("默认帐套"), this))
{
    setObjectName(QStringLiteral("F_Ztgl_Modi"));
    setWindowTitle(QStringLiteral("修改帐套"));
    layoutSetDialog(this, tname, tnote, chkDefault, [this] { saveValue(); });
}

void TF_Ztgl_Modi::FormActivate()
{
    db::Dataset& q = F_DataModule->QueryXtzt;
    tname->setText(q.fieldByName(QStringLiteral("zt_name")).asString());
    tnote->setText(q.fieldByName(QStringLiteral("zt_note")).asString());
    chkDefault->setChecked(q.fieldByName(QStringLiteral("zt_default")).asBoolean());
}

void TF_Ztgl_Modi::saveValue()
{
    if (tname->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("帐套名称必须填写！"));
        return;
    }
    db::Dataset& q = F_DataModule->QueryXtzt;
    // Kept as a value of its own: it excludes this row from the name check and from the clearing
    // of the default flags, and finds the row again after the list is reloaded.
    const QString id = q.fieldByName(QStringLiteral("id")).asString();
    const QString name = sanitizeSql(tname->text().trimmed());
    QString taken;
    {
        db::Transaction t(F_DataModule->ADOConnZT);
        taken = nameRefusal(name, id.toLongLong());
        if (taken.isEmpty()) {
            // The dataset runs on ADOConnZT, the connection of the transaction, so this edit and
            // the update below are committed together.
            q.edit();
            q.fieldByName(QStringLiteral("zt_name")).setAsString(name);
            q.fieldByName(QStringLiteral("zt_note")).setAsString(sanitizeSql(tnote->text().trimmed()));
            q.fieldByName(QStringLiteral("zt_default")).setAsBoolean(chkDefault->isChecked());
            q.post();
            // Ticking the flag takes it from every other row, which keeps at most one default set.
            // Unticking it changes this row alone; TF_Ztgl::btnModiClick then sees to it that a
            // default remains.
            if (chkDefault->isChecked())
                F_DataModule->ADOConnZT.exec(QStringLiteral("update jxc_xtzt set zt_default=0 where id<>:id"),
                                             db::Params::of({{"id", id.toLongLong()}}));
            t.commit();
        }
    }
    if (!taken.isEmpty()) {
        showMessage(taken);
        tname->setFocus();
        return;
    }
    // The other rows' flags were cleared by direct SQL, so the list is read again. That loses the
    // position, and locate returns to the changed set.
    reopenList();
    q.locate(QStringLiteral("id"), id);
    accept();
}
