/*
 * Lists the roles in a grid over the shared dataset Q_Role and starts adding, modifying and
 * deleting. The role window reads editMode and the current row of Q_Role, so the mode is set just
 * before it is shown and cleared when it returns. Activation opens the dataset and FormClose
 * closes it. The role with code 100001 can be neither modified nor deleted here, and a role
 * assigned to an operator cannot be deleted.
 */
#include "shell/role.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "core/textutil.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"
#include "shell/role_add.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Role::TF_Role(QWidget* parent)
    : QDialog(parent)
    , cxGrid1(new DataGrid(this))
    , btnAdd(new QPushButton(QStringLiteral("增加"), this))
    , btnModi(new QPushButton(QStringLiteral("修改"), this))
    , btnDel(new QPushButton(QStringLiteral("删除"), this))
    , btnExit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("F_Role"));
    setWindowTitle(QStringLiteral("角色管理"));
    resize(560, 420);
    cxGrid1->setDataset(&F_DataModule->Q_Role);
    cxGrid1->addColumn(QStringLiteral("角色编号"), QStringLiteral("r_sn"), 100);
    cxGrid1->addColumn(QStringLiteral("角色名称"), QStringLiteral("r_name"), 300);
    cxGrid1->setSummary(QStringLiteral("r_sn"), Summary::Count, QStringLiteral("记录数：0"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(cxGrid1);
    l->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Role::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Role::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TF_Role::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Role::FormClose);
    // A double click takes the same path as the button, so the check for 100001 covers it too.
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &TF_Role::btnModiClick);
    // Esc is bound to FormClose because QDialog's own handling would only reject, leaving Q_Role
    // open.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormClose(); });
}

void TF_Role::FormActivate()
{
    openQuery(F_DataModule->Q_Role, QStringLiteral("select * from jxc_role order by id"));
}

void TF_Role::FormClose()
{
    F_DataModule->Q_Role.close();
    reject();
}

void TF_Role::btnAddClick()
{
    editMode = QStringLiteral("add");
    Forms::showModal(Forms::get<TF_Role_Add>());
    editMode.clear();
}

void TF_Role::btnModiClick()
{
    db::Dataset& q = F_DataModule->Q_Role;
    // Without a current row there is nothing for the role window to load.
    if (!q.active() || q.isEmpty())
        return;
    if (q.fieldByName(QStringLiteral("r_sn")).asString() == QLatin1String("100001")) {
        showMessage(QStringLiteral("系统管理员不能修改！"));
        return;
    }
    editMode = QStringLiteral("modi");
    Forms::showModal(Forms::get<TF_Role_Add>());
    editMode.clear();
}

void TF_Role::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Role;
    if (!q.active() || q.isEmpty())
        return;
    const QString sn = q.fieldByName(QStringLiteral("r_sn")).asString();
    // The check for use comes first, so while an operator holds role 100001 the answer is the
    // message about use; the check below matters when no operator does.
    if (!accountDb()
             .query(QStringLiteral("select r_sn from jxc_admin where r_sn=:sn"), db::Params::of({{"sn", sn}}))
             .rows.isEmpty()) {
        showMessage(QStringLiteral("该角色已在使用，不能删除！"));
        return;
    }
    if (sn == QLatin1String("100001")) {
        showMessage(QStringLiteral("系统管理员不能删除！"));
        return;
    }
    // Deletes the current row of Q_Role, the one sn was read from.
    if (askYesNo(QStringLiteral("您确定要删除选中的角色吗？")))
        q.deleteRecord();
}
