/*
 * Lists the operators in a grid over the shared dataset Q_Admin and lets them be added, changed,
 * deleted, copied and searched. Modify, delete and copy act on the dataset's current row, and the
 * add and modify dialogs write through the same dataset. FormActivate opens the query and
 * FormClose closes it, so those three handlers first check for an open dataset with rows. Deleting
 * and pasting reopen the query afterwards to bring the grid up to date. Copying only fills members
 * of this window; pasting turns them into a new row.
 */
#include "shell/admin.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"
#include "shell/admin_add.h"
#include "shell/admin_modi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
db::Dataset& qAdmin() { return F_DataModule->Q_Admin; }
void reopenAdmin()
{
    // The inner join leaves out an operator whose r_sn matches no role. Sorting by a_jyt first
    // puts operators saved as disabled (1) after those saved as in use (0).
    openQuery(qAdmin(), QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn "
                                       "order by a.a_jyt,a.id"));
}
}  // namespace

TF_Admin::TF_Admin(QWidget* parent)
    : QDialog(parent), cxGrid1(new DataGrid(this)), tkey(new QLineEdit(this)), PopupMenu1(new QMenu(this))
{
    setObjectName(QStringLiteral("F_Admin"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(620, 440);
    cxGrid1->setDataset(&qAdmin());
    cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("a_sn"), 90);
    cxGrid1->addColumn(QStringLiteral("用户名称"), QStringLiteral("a_name"), 200);
    cxGrid1->addColumn(QStringLiteral("所属角色"), QStringLiteral("r_name"), 200);
    cxGrid1->addColumn(QStringLiteral("停用"), QStringLiteral("a_jy"), 60);
    cxGrid1->addColumn(GridColumn{QStringLiteral("最多抹零金额"), QStringLiteral("a_zreoje"), 90, false,
                                  GridColumn::Display::Auto, QStringLiteral("￥,0.00;￥-,0.00")});
    cxGrid1->setSummary(QStringLiteral("a_sn"), Summary::Count, QStringLiteral("数量：0"));
    windowkeys::discardSearchChars(tkey);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入操作员的相关信息进行查询："), this));
    search->addWidget(tkey, 1);
    auto* query = new QPushButton(QStringLiteral("查询(F2)"), this);
    search->addWidget(query);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    auto* modi = new QPushButton(QStringLiteral("修改"), this);
    auto* del = new QPushButton(QStringLiteral("删除"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter in the search field would
    // press one of them.
    for (QPushButton* b : {query, add, modi, del, exit})
        b->setAutoDefault(false);
    for (QPushButton* b : {add, modi, del, exit})
        buttons->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(search);
    l->addWidget(cxGrid1, 1);
    l->addLayout(buttons);

    PopupMenu1->addAction(QStringLiteral("增加(&V)"), this, &TF_Admin::btnAddClick);
    PopupMenu1->addAction(QStringLiteral("修改(&W)"), this, &TF_Admin::btnModiClick);
    PopupMenu1->addAction(QStringLiteral("删除(&X)"), this, &TF_Admin::btnDelClick);
    PopupMenu1->addAction(QStringLiteral("复制操作员(&Y)"), this, &TF_Admin::btnCopyClick);
    N_Paste = PopupMenu1->addAction(QStringLiteral("粘贴操作员(&Z)"), this, &TF_Admin::btnPasteClick);
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The paste entry is set from copyFlag each time the menu opens, so nothing else has to keep
    // it current. The point arrives in viewport coordinates, as Qt gives it for scroll areas,
    // hence the mapping through the viewport.
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        N_Paste->setEnabled(copyFlag);
        PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(p));
    });
    connect(query, &QPushButton::clicked, this, &TF_Admin::btnQueryClick);
    connect(add, &QPushButton::clicked, this, &TF_Admin::btnAddClick);
    connect(modi, &QPushButton::clicked, this, &TF_Admin::btnModiClick);
    connect(del, &QPushButton::clicked, this, &TF_Admin::btnDelClick);
    connect(exit, &QPushButton::clicked, this, &TF_Admin::FormClose);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &TF_Admin::btnModiClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] { btnQueryClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormClose(); });
}

void TF_Admin::FormActivate()
{
    // Activation starts afresh: a copy taken earlier can no longer be pasted, and the old search
    // is gone before the rows are fetched.
    copyFlag = false;
    tkey->clear();
    cxGrid1->clearFilter();
    reopenAdmin();
}

void TF_Admin::FormClose()
{
    // Leaves Q_Admin inactive; FormActivate opens it again, and the add dialog does so itself when
    // it finds it closed.
    qAdmin().close();
    reject();
}

void TF_Admin::btnAddClick() { Forms::showModal(Forms::get<TF_Admin_Add>()); }

void TF_Admin::btnModiClick()
{
    // The modify dialog reads the current row without checking that there is one, so the check has
    // to be made here.
    if (!qAdmin().active() || qAdmin().isEmpty())
        return;
    Forms::showModal(Forms::get<TF_Admin_Modi>());
}

void TF_Admin::btnDelClick()
{
    db::Dataset& q = qAdmin();
    if (!q.active() || q.isEmpty())
        return;
    const QString name = q.fieldByName(QStringLiteral("a_name")).asString();
    const QString sn = q.fieldByName(QStringLiteral("a_sn")).asString();
    // Documents are matched by the operator's name, and one row from either table is enough to
    // refuse. This check comes before the one for the built-in account, so 100001 with documents
    // gets this message and not the other.
    if (!accountDb()
             .query(QStringLiteral("select top 1 a_name from jxc_jhd where a_name=:op  union "
                                   "select top 1 a_name from jxc_lsxsd where a_name=:op"),
                    db::Params::of({{"op", name}}))
             .rows.isEmpty()) {
        showMessage(QStringLiteral("该操作员已发生过业务，不能删除！"));
        return;
    }
    if (sn == QLatin1String("100001")) {
        showMessage(QStringLiteral("内置系统管理员不能删除！"));
        return;
    }
    if (askYesNo(QStringLiteral("您确定要删除当前操作员吗！"))) {
        // The row is deleted by its code directly in the database, past the dataset, so the grid
        // would go on showing it without the reopening.
        accountDb().exec(QStringLiteral("delete from jxc_admin where a_sn=:sn"), db::Params::of({{"sn", sn}}));
        reopenAdmin();
    }
}

void TF_Admin::btnCopyClick()
{
    db::Dataset& q = qAdmin();
    if (!q.active() || q.isEmpty())
        return;
    // The values are taken, not the row, so the selection may move or the row be deleted before
    // the paste.
    copyName = QStringLiteral("复制 ") + q.fieldByName(QStringLiteral("a_name")).asString();
    copyRole = q.fieldByName(QStringLiteral("r_sn")).asString();
    copyPwd = q.fieldByName(QStringLiteral("a_pwd")).asString();
    copyZreoje = q.fieldByName(QStringLiteral("a_zreoje")).asFloat();
    copyFlag = true;
}

void TF_Admin::btnPasteClick()
{
    // The flag is not cleared by a paste, so one copy can be pasted several times.
    if (!copyFlag)
        return;
    db::Dataset& q = qAdmin();
    const QString sn = getNextCode(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
    q.append();
    q.fieldByName(QStringLiteral("a_sn")).setAsString(sn);
    // The new code at the end keeps repeated pastes apart: 店员 copied and pasted under code 100005
    // becomes 复制 店员100005.
    q.fieldByName(QStringLiteral("a_name")).setAsString(copyName + sn);
    q.fieldByName(QStringLiteral("r_sn")).setAsString(copyRole);
    q.fieldByName(QStringLiteral("a_pwd")).setAsString(copyPwd);
    q.fieldByName(QStringLiteral("a_zreoje")).setAsFloat(copyZreoje);
    q.post();
    // The appended row has no r_name, which comes from the join, so the query is run again to show
    // the role.
    reopenAdmin();
}

void TF_Admin::btnQueryClick()
{
    // The typed text is sanitized before the wildcards go round it. Typing 12 gives %12% for both
    // name and code; an empty field gives %%, which as a LIKE pattern matches any text.
    const QString k = sanitizeSql(tkey->text().trimmed());
    const QString pattern = QStringLiteral("%") + k + QStringLiteral("%");
    cxGrid1->setFilter({{QStringLiteral("a_name"), pattern}, {QStringLiteral("a_sn"), pattern}});
}
