/*
 * Edits a role as a name and a tree of rights. Each entry of rightGroups() becomes a top node with
 * its rights as children, and is stored in the column named by its module as a string of "1" and
 * "0". FormActivate resets the window and has setChkTree fill it, from the current row of Q_Role
 * in mode "modi"; btnOKClick turns the tree back into strings and posts them to that dataset.
 * Nodes, rights and characters are matched by position alone, so loading and saving must keep the
 * same order.
 */
#include "shell/role_add.h"

#include "core/datamodule.h"
#include "core/codes.h"
#include "core/loginstate.h"
#include "core/rights.h"
#include "core/textutil.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TF_Role_Add::TF_Role_Add(QWidget* parent)
    : QDialog(parent)
    , tname(new QLineEdit(this))
    , chkTree(new QTreeWidget(this))
    , chkAll(new QCheckBox(QStringLiteral("全选"), this))
{
    setObjectName(QStringLiteral("F_Role_Add"));
    setWindowTitle(QStringLiteral("增加角色"));
    resize(460, 560);
    tname->setMaxLength(16);
    chkTree->setHeaderHidden(true);

    auto* info = new QGroupBox(QStringLiteral("角色信息"), this);
    auto* il = new QHBoxLayout(info);
    il->addWidget(new QLabel(QStringLiteral("角色名称："), info));
    il->addWidget(tname);
    auto* rights = new QGroupBox(QStringLiteral("操作权限"), this);
    auto* rl = new QVBoxLayout(rights);
    rl->addWidget(chkTree);
    QHBoxLayout* bl = adminutil::okExitButtons(this, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"),
                                               [this] { btnOKClick(); }, [this] { btnCancelClick(); });
    bl->insertWidget(0, chkAll);
    auto* l = new QVBoxLayout(this);
    l->addWidget(info);
    l->addWidget(rights, 1);
    l->addLayout(bl);

    // clicked is not emitted by setChecked, so the handler below can update the box without
    // changing the whole tree in turn.
    connect(chkAll, &QCheckBox::clicked, this, &TF_Role_Add::chkAllClick);
    // A group node ticks or clears all of its rights and shows theirs (the
    // tree does both for its auto-tristate nodes); "全选" stays ticked only
    // while every right is.
    connect(chkTree, &QTreeWidget::itemChanged, this, [this] {
        // A partly ticked group reports PartiallyChecked, which counts as not all.
        bool all = true;
        for (int i = 0; i < chkTree->topLevelItemCount(); ++i)
            all = all && chkTree->topLevelItem(i)->checkState(0) == Qt::Checked;
        chkAll->setChecked(all);
    });
}

void TF_Role_Add::setChkTree()
{
    // Keeps the itemChanged handler from running for each new item and setting chkAll from a
    // half-built tree.
    const QSignalBlocker b(chkTree);
    chkTree->clear();
    const bool modi = editMode == QLatin1String("modi");
    db::Dataset& q = F_DataModule->Q_Role;
    if (modi)
        tname->setText(q.fieldByName(QStringLiteral("r_name")).asString());
    for (const RightGroup& g : rightGroups()) {
        auto* top = new QTreeWidgetItem(chkTree, {g.caption});
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        top->setCheckState(0, Qt::Unchecked);
        const QString text = modi ? q.fieldByName(g.module).asString() : QString();
        for (int n = 1; n <= g.rights.size(); ++n) {
            auto* child = new QTreeWidgetItem(top, {g.rights[n - 1]});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            // Right n is the character at index n - 1, so "101" ticks the first and third. mid()
            // returns an empty string past the end, so rights beyond a shorter text, and all of
            // them in mode "add", start unticked.
            child->setCheckState(0, text.mid(n - 1, 1) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        }
    }
    chkTree->expandAll();
}

void TF_Role_Add::FormActivate()
{
    tname->clear();
    chkAll->setChecked(false);
    setChkTree();
    if (editMode == QLatin1String("add")) {
        // A new role starts with every right ticked. chkAllClick is called directly because
        // setChecked does not emit clicked.
        chkAll->setChecked(true);
        chkAllClick();
    }
}

void TF_Role_Add::chkAllClick()
{
    // Without the block the itemChanged handler would clear chkAll while later groups are still
    // unticked.
    const QSignalBlocker b(chkTree);
    const Qt::CheckState s = chkAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    // Setting an auto-tristate group carries the state down to its children, so no inner loop is
    // needed.
    for (int i = 0; i < chkTree->topLevelItemCount(); ++i)
        chkTree->topLevelItem(i)->setCheckState(0, s);
}

// The inverse of setChkTree: a group of three rights with only the middle one unticked gives
// "101".
QStringList TF_Role_Add::rightsStrings() const
{
    QStringList out;
    for (int i = 0; i < chkTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = chkTree->topLevelItem(i);
        QString s;
        for (int j = 0; j < top->childCount(); ++j)
            s += top->child(j)->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        out << s;
    }
    return out;
}

// Both checks run before the dataset enters edit or append, so a refused name leaves Q_Role
// untouched and the window open.
void TF_Role_Add::btnOKClick()
{
    if (tname->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("角色名称必须填写！"));
        return;
    }
    // Cleaned before the lookup, so the name compared is the name that gets stored.
    const QString name = sanitizeName(tname->text().trimmed());
    const QStringList strings = rightsStrings();
    db::Dataset& q = F_DataModule->Q_Role;
    const bool modi = editMode == QLatin1String("modi");
    // a role renamed may keep its own name
    const qint64 own = modi ? q.fieldByName(QStringLiteral("id")).asInteger() : 0;
    if (!accountDb()
             .query(QStringLiteral("select r_name from jxc_role where r_name=:name and id<>:id"),
                    db::Params::of({{"name", name}, {"id", own}}))
             .rows.isEmpty()) {
        showMessage(QStringLiteral("角色名称已经存在，请重新输入！"));
        return;
    }
    if (modi) {
        q.edit();
    } else {
        q.append();
        // Only a new role draws a code. A modified one keeps its r_sn, since the operators in
        // jxc_admin refer to the role by it.
        q.fieldByName(QStringLiteral("r_sn")).setAsString(getNextCode(QStringLiteral("jxc_role"), QStringLiteral("r_sn")));
    }
    q.fieldByName(QStringLiteral("r_name")).setAsString(name);
    const QList<RightGroup>& groups = rightGroups();
    for (int i = 0; i < groups.size(); ++i)
        q.fieldByName(groups[i].module).setAsString(strings.value(i));
    // Emptied on every save, for new and modified roles alike.
    q.fieldByName(QStringLiteral("rcgl")).setAsString(QString());
    q.post();
    accept();
}

void TF_Role_Add::btnCancelClick() { reject(); }
