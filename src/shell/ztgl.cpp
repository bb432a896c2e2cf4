/*
 * Lists the account sets of the catalogue and opens the dialogs that add, change, delete, back up
 * or restore one. FormActivate swaps the account connection for the catalogue connection and loads
 * the list; done swaps them back when the window ends. The shared dataset QueryXtzt carries the
 * selection: its current row is the set the buttons and the sub-dialogs work on, so the handlers
 * that need a row first check that there is one.
 */
#include "shell/ztgl.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"
#include "shell/ztgl_add.h"
#include "shell/ztgl_backup.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
db::Dataset& list() { return F_DataModule->QueryXtzt; }
}

TF_Ztgl::TF_Ztgl(QWidget* parent) : QDialog(parent), cxGrid1(new DataGrid(this))
{
    setObjectName(QStringLiteral("F_Ztgl"));
    setWindowTitle(QStringLiteral("帐套管理"));
    resize(640, 400);
    list().setConnection(&F_DataModule->ADOConnZT);
    cxGrid1->setDataset(&list());
    cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("zt_sn"), 80);
    cxGrid1->addColumn(QStringLiteral("帐套名称"), QStringLiteral("zt_name"), 200);
    cxGrid1->addColumn(QStringLiteral("默认帐套"), QStringLiteral("zt_default"), 70);
    cxGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("zt_note"), 220);
    cxGrid1->setFooterText(QStringLiteral("zt_sn"), QStringLiteral("合计："));
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    auto* modi = new QPushButton(QStringLiteral("修改"), this);
    auto* del = new QPushButton(QStringLiteral("删除"), this);
    auto* br = new QToolButton(this);
    br->setText(QStringLiteral("备份恢复"));
    br->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(br);
    menu->addAction(QStringLiteral("备份帐套数据到文件(&Y)"), this, &TF_Ztgl::N_BackupClick);
    menu->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"), this, &TF_Ztgl::N_RestoreClick);
    br->setMenu(menu);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    for (QWidget* b : {static_cast<QWidget*>(add), static_cast<QWidget*>(modi), static_cast<QWidget*>(del),
                       static_cast<QWidget*>(br), static_cast<QWidget*>(exit)})
        bl->addWidget(b);
    // Enter must not press one of these buttons by default, which QDialog would otherwise arrange.
    for (QPushButton* b : {add, modi, del, exit})
        b->setAutoDefault(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(cxGrid1);
    l->addLayout(bl);
    connect(add, &QPushButton::clicked, this, &TF_Ztgl::btnAddClick);
    connect(modi, &QPushButton::clicked, this, &TF_Ztgl::btnModiClick);
    connect(del, &QPushButton::clicked, this, &TF_Ztgl::btnDelClick);
    connect(exit, &QPushButton::clicked, this, &TF_Ztgl::FormClose);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &TF_Ztgl::btnModiClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormClose(); });
}

void TF_Ztgl::reopenList() { openQuery(list(), QStringLiteral("select * from jxc_xtzt order by id")); }

void TF_Ztgl::FormActivate()
{
    F_DataModule->ADOConn.close();
    openCatalogDb();
    reopenList();
}

void TF_Ztgl::FormClose() { reject(); }

// accept, reject and the window's close button all end here, so the connections are put back
// whichever way the window is left. The list is closed before the connection it reads from. The
// isOpen test skips a second connect when adding a set has already connected the book; with no set
// in use curZtDbName is empty and nothing is connected.
void TF_Ztgl::done(int r)
{
    list().close();
    closeCatalogDb();
    if (!F_DataModule->ADOConn.isOpen() && !curZtDbName.isEmpty())
        connectAccountDb(curZtDbName);
    QDialog::done(r);
}

void TF_Ztgl::btnAddClick()
{
    Forms::showModal(Forms::get<TF_Ztgl_Add>());
}

void TF_Ztgl::btnModiClick()
{
    if (!list().active() || list().isEmpty())
        return;
    Forms::showModal(Forms::get<TF_Ztgl_Modi>());
    // The dialog can untick the default flag and leave the catalogue without a default set.
    setDefaultZT();
}

// Refuses in turn the default set, the built-in set 100001 and the set in use, and asks only when
// none of these applies.
void TF_Ztgl::btnDelClick()
{
    db::Dataset& q = list();
    if (!q.active() || q.isEmpty())
        return;
    if (q.fieldByName(QStringLiteral("zt_default")).asBoolean()) {
        showMessage(QStringLiteral("默认帐套不能删除！"));
        return;
    }
    if (q.fieldByName(QStringLiteral("zt_sn")).asString() == QLatin1String("100001")) {
        showMessage(QStringLiteral("系统内置帐套不能删除！"));
        return;
    }
    // Read before deleteRecord, because afterwards the current row is no longer this one. The
    // comparison ignores case, as file names do on Windows.
    const QString file = q.fieldByName(QStringLiteral("zt_dbname")).asString();
    if (file.compare(curZtDbName, Qt::CaseInsensitive) == 0) {
        showMessage(QStringLiteral("该帐套为当前正在使用帐套，不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？")))
        return;
    // The row goes before the file, the reverse of TF_Ztgl_Add, which makes the file before the
    // row.
    q.deleteRecord();
    QFile::remove(ProgramFolder::file(QStringLiteral("data/") + file));
    setDefaultZT();
}

void TF_Ztgl::N_BackupClick()
{
    if (!list().active() || list().isEmpty())
        return;
    Forms::showModal(Forms::get<TF_Ztgl_BackUp>());
}

void TF_Ztgl::N_RestoreClick()
{
    if (!list().active() || list().isEmpty())
        return;
    // The book in use is not replaced from here; the message sends the user to the restore window
    // of the running set instead.
    if (list().fieldByName(QStringLiteral("zt_dbname")).asString().compare(curZtDbName, Qt::CaseInsensitive) == 0) {
        showMessage(QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n"
                                   "打开“备份恢复数据”窗口进行恢复操作！"));
        return;
    }
    Forms::showModal(Forms::get<TF_Ztgl_Restore>());
}

// Keeps a default set in the catalogue. If one is flagged, nothing changes; if not, set 100001
// gets the flag. For example, after the flag is unticked on 100003 the select finds no row and
// 100001 becomes the default. In that case locate also moves the list's current row to 100001.
void TF_Ztgl::setDefaultZT()
{
    if (!getScalarZT(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")).isEmpty())
        return;
    db::Dataset& q = list();
    if (q.locate(QStringLiteral("zt_sn"), QStringLiteral("100001"))) {
        q.edit();
        q.fieldByName(QStringLiteral("zt_default")).setAsBoolean(true);
        q.post();
    }
}
