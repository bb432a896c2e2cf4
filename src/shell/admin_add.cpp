/*
 * Holds the dialogs that add and modify an operator, built on one set of fields and one set of
 * checks. FormActivate fills the fields; OK runs the checks, writes through Q_Admin, reopens the
 * query and accepts, while a refused entry leaves the dialog open. Adding appends a row, but
 * modifying edits whatever row is current at OK, so the current row must not move after
 * FormActivate has read it.
 */
#include "shell/admin_add.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"
#include "shell/admin_modi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The fields are created in the order they are shown, which is Qt's default tab order. The modify
// dialog's box follows them, and the buttons come last, in layOut.
OperatorDialog::OperatorDialog(QWidget* parent)
    : QDialog(parent)
    , tname(new QLineEdit(this))
    , comRole(new QComboBox(this))
    , tpwd(new QLineEdit(this))
    , tpwd2(new QLineEdit(this))
    , tzreoje(new CurrencyEdit(this))
{
}

// Called by the derived constructors and not by the base, because the modify dialog's box does not
// exist until its own members are built.
void OperatorDialog::layOut(QCheckBox* disabled)
{
    tname->setMaxLength(16);
    tpwd->setMaxLength(16);
    tpwd2->setMaxLength(16);
    tpwd->setEchoMode(QLineEdit::Password);
    tpwd2->setEchoMode(QLineEdit::Password);
    tzreoje->setDecimalPlaces(2);
    tzreoje->setSign(numberinput::Sign::NotNegative);
    tzreoje->setEditMaxLength(6);
    tzreoje->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
    auto* g = new QGridLayout;
    // The row goes up only once the field is placed, so label and field share it: the five fields
    // take rows 0 to 4 and the box, when given, row 5.
    int r = 0;
    for (auto [label, w] : {std::pair<const char*, QWidget*>{"用户名称：", tname}, {"所属角色：", comRole},
                            {"用户密码：", tpwd}, {"再次输入密码：", tpwd2}, {"抹零金额：", tzreoje}}) {
        g->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        g->addWidget(w, r++, 1);
    }
    if (disabled)
        g->addWidget(disabled, r++, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    // The lambda makes a virtual call when pressed, which by then reaches the derived dialog's
    // btnOKClick.
    l->addLayout(adminutil::okExitButtons(this, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"),
                                          [this] { btnOKClick(); }));
    windowkeys::enterMovesFocus(this);
    resize(360, 260);
}

namespace {

// The checks both dialogs make; false after showing the refusal.
bool operatorAcceptable(const QString& typedName, const QString& pwd, const QString& pwd2, const QString& otherThan)
{
    // The name query runs last, after the checks that need no database. Adding passes an empty
    // otherThan, which toLongLong() turns into 0; editing row 7 passes 7, so that row is left out
    // of the comparison.
    if (typedName.trimmed().isEmpty()) {
        showMessage(QStringLiteral("用户名称必须填写！"));
        return false;
    }
    // Compared trimmed because the trimmed text is what gets saved. Two empty fields count as
    // equal, which the modify dialog relies on to keep the stored password.
    if (pwd.trimmed() != pwd2.trimmed()) {
        showMessage(QStringLiteral("两次密码输入不一致！"));
        return false;
    }
    // an operator edited may keep its own name
    if (!accountDb()
             .query(QStringLiteral("select a_name from jxc_admin where a_name=:name and id<>:id"),
                    db::Params::of({{"name", sanitizeName(typedName.trimmed())}, {"id", otherThan.toLongLong()}}))
             .rows.isEmpty()) {
        showMessage(QStringLiteral("用户名称不能重复！"));
        return false;
    }
    return true;
}

void reopenAdmin()
{
    // The same statement as in the operators window, whose grid shows this dataset; the two must
    // change together or the grid's columns and order would depend on who reopened it last.
    openQuery(F_DataModule->Q_Admin, QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where "
                                                    "a.r_sn=b.r_sn order by a.a_jyt,a.id"));
}

void fillRoles(QComboBox* c)
{
    fillKeyedCombo(c, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QStringLiteral("r_sn"),
                   QStringLiteral("id"), QString());
}

}  // namespace

TF_Admin_Add::TF_Admin_Add(QWidget* parent) : OperatorDialog(parent)
{
    setObjectName(QStringLiteral("F_Admin_Add"));
    setWindowTitle(QStringLiteral("增加操作员"));
    layOut(nullptr);
}

void TF_Admin_Add::FormActivate()
{
    tname->clear();
    // Filled on each activation, so a role added since the last one can be chosen.
    fillRoles(comRole);
    if (comRole->count() > 0)
        comRole->setCurrentIndex(0);
    tpwd->clear();
    tpwd2->clear();
    tzreoje->setValue(0);
}

void TF_Admin_Add::btnOKClick()
{
    if (!operatorAcceptable(tname->text(), tpwd->text(), tpwd2->text(), QString()))
        return;
    db::Dataset& q = F_DataModule->Q_Admin;
    // The operators window closes the dataset when it is left, and a row can only be appended to
    // an open one.
    if (!q.active())
        reopenAdmin();
    q.append();
    // The code is drawn when saving and not when the dialog opens, which keeps the time short in
    // which another operator could be added.
    q.fieldByName(QStringLiteral("a_sn")).setAsString(getNextCode(QStringLiteral("jxc_admin"), QStringLiteral("a_sn")));
    q.fieldByName(QStringLiteral("a_name")).setAsString(sanitizeName(tname->text().trimmed()));
    q.fieldByName(QStringLiteral("r_sn")).setAsString(getCxComboKey(comRole, comRole->currentIndex()));
    q.fieldByName(QStringLiteral("a_zreoje")).setAsFloat(tzreoje->value());
    q.fieldByName(QStringLiteral("a_pwd")).setAsString(sanitizeName(tpwd->text().trimmed()));
    // The disabled state is kept twice: a_jy is what the grid shows and a_jyt, 0 or 1, is what the
    // list is sorted by. They have to be written together.
    q.fieldByName(QStringLiteral("a_jy")).setAsBoolean(false);
    q.fieldByName(QStringLiteral("a_jyt")).setAsInteger(0);
    q.post();
    reopenAdmin();
    accept();
}

TF_Admin_Modi::TF_Admin_Modi(QWidget* parent)
    : OperatorDialog(parent), chkJy(new QCheckBox(QStringLiteral("停用"), this))
{
    setObjectName(QStringLiteral("F_Admin_Modi"));
    setWindowTitle(QStringLiteral("修改操作员"));
    layOut(chkJy);
}

void TF_Admin_Modi::FormActivate()
{
    db::Dataset& q = F_DataModule->Q_Admin;
    // Kept for the name check, where it stops the operator's own name from counting as a
    // duplicate.
    rowId = q.fieldByName(QStringLiteral("id")).asString();
    tname->setText(q.fieldByName(QStringLiteral("a_name")).asString());
    fillRoles(comRole);
    // Needs the roles filled first. findText gives -1 for a name not in the list, which leaves the
    // box with no role chosen.
    comRole->setCurrentIndex(comRole->findText(q.fieldByName(QStringLiteral("r_name")).asString()));
    tzreoje->setValue(q.fieldByName(QStringLiteral("a_zreoje")).asFloat());
    tpwd->setText(q.fieldByName(QStringLiteral("a_pwd")).asString());
    // Both fields start equal, so saving without touching them passes the comparison.
    tpwd2->setText(tpwd->text());
    chkJy->setChecked(q.fieldByName(QStringLiteral("a_jy")).asBoolean());
    // The built-in administrator, which the operators window also refuses to delete, keeps its
    // role and stays in use. Both boxes are set either way, so that one locked for this account is
    // released when another operator is loaded.
    const bool builtIn = q.fieldByName(QStringLiteral("a_sn")).asString() == QLatin1String("100001");
    comRole->setEnabled(!builtIn);
    chkJy->setEnabled(!builtIn);
}

void TF_Admin_Modi::btnOKClick()
{
    if (!operatorAcceptable(tname->text(), tpwd->text(), tpwd2->text(), rowId))
        return;
    db::Dataset& q = F_DataModule->Q_Admin;
    q.edit();
    q.fieldByName(QStringLiteral("a_name")).setAsString(sanitizeName(tname->text().trimmed()));
    // A locked role box still has its current entry, so the built-in administrator's role is
    // written back as it was.
    q.fieldByName(QStringLiteral("r_sn")).setAsString(getCxComboKey(comRole, comRole->currentIndex()));
    q.fieldByName(QStringLiteral("a_zreoje")).setAsFloat(tzreoje->value());
    // An empty password field means no change, not an empty password.
    if (!tpwd->text().trimmed().isEmpty())
        q.fieldByName(QStringLiteral("a_pwd")).setAsString(sanitizeName(tpwd->text().trimmed()));
    q.fieldByName(QStringLiteral("a_jy")).setAsBoolean(chkJy->isChecked());
    q.fieldByName(QStringLiteral("a_jyt")).setAsInteger(chkJy->isChecked() ? 1 : 0);
    q.post();
    reopenAdmin();
    accept();
}
