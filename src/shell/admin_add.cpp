#include "shell/admin_add.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "shell/admin_modi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void layoutOperatorDialog(QDialog* d, QLineEdit* name, QComboBox* role, QLineEdit* pwd, QLineEdit* pwd2,
                          CurrencyEdit* amount, QCheckBox* disabled, void (*ok)(QDialog*))
{
    name->setMaxLength(16);
    pwd->setMaxLength(16);
    pwd2->setMaxLength(16);
    pwd->setEchoMode(QLineEdit::Password);
    pwd2->setEchoMode(QLineEdit::Password);
    amount->setDecimalPlaces(2);
    amount->setEditMaxLength(6);
    amount->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
    auto* g = new QGridLayout;
    int r = 0;
    for (auto [label, w] : {std::pair<const char*, QWidget*>{"用户名称：", name}, {"所属角色：", role},
                            {"用户密码：", pwd}, {"再次输入密码：", pwd2}, {"抹零金额：", amount}}) {
        g->addWidget(new QLabel(QString::fromUtf8(label), d), r, 0);
        g->addWidget(w, r++, 1);
    }
    if (disabled)
        g->addWidget(disabled, r++, 1);
    auto* okBtn = new QPushButton(QStringLiteral("确定(F5)"), d);
    auto* cancel = new QPushButton(QStringLiteral("取消(Esc)"), d);
    okBtn->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(okBtn);
    b->addWidget(cancel);
    auto* l = new QVBoxLayout(d);
    l->addLayout(g);
    l->addLayout(b);
    QObject::connect(okBtn, &QPushButton::clicked, d, [d, ok] { ok(d); });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    adminutil::onKey(d, QKeySequence(Qt::Key_F5), [d, ok] { ok(d); });
    adminutil::onKey(d, QKeySequence(Qt::Key_Escape), [d] { d->reject(); });
    adminutil::enterMovesFocus(d);
    d->resize(360, 260);
}

namespace {

// The checks both dialogs make; false after showing the refusal.
bool operatorAcceptable(const QString& typedName, const QString& pwd, const QString& pwd2, const QString& otherThan)
{
    if (typedName.trimmed().isEmpty()) {
        showMessage(QStringLiteral("用户名称必须填写！"));
        return false;
    }
    if (pwd.trimmed() != pwd2.trimmed()) {
        showMessage(QStringLiteral("两次密码输入不一致！"));
        return false;
    }
    QString sql = QStringLiteral("select a_name from jxc_admin where a_name='%1'")
                      .arg(adminutil::quoted(sanitizeName(typedName.trimmed())));
    if (!otherThan.isEmpty())
        sql += QStringLiteral(" and id<>") + otherThan;
    if (!getScalar(sql).isEmpty()) {
        showMessage(QStringLiteral("用户名称不能重复！"));
        return false;
    }
    return true;
}

void reopenAdmin()
{
    openQuery(F_DataModule->Q_Admin, QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where "
                                                    "a.r_sn=b.r_sn order by a.a_jyt,a.id"));
}

void fillRoles(QComboBox* c)
{
    fillKeyedCombo(c, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QStringLiteral("r_sn"),
                   QStringLiteral("id"), QString());
}

}  // namespace

TF_Admin_Add::TF_Admin_Add(QWidget* parent)
    : QDialog(parent)
    , tname(new QLineEdit(this))
    , comRole(new QComboBox(this))
    , tpwd(new QLineEdit(this))
    , tpwd2(new QLineEdit(this))
    , tzreoje(new CurrencyEdit(this))
{
    setObjectName(QStringLiteral("F_Admin_Add"));
    setWindowTitle(QStringLiteral("增加操作员"));
    layoutOperatorDialog(this, tname, comRole, tpwd, tpwd2, tzreoje, nullptr,
                         [](QDialog* d) { static_cast<TF_Admin_Add*>(d)->btnOKClick(); });
}

void TF_Admin_Add::FormActivate()
{
    tname->clear();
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
    if (!q.active())
        reopenAdmin();
    q.append();
    q.fieldByName(QStringLiteral("a_sn")).setAsString(getNextCode(QStringLiteral("jxc_admin"), QStringLiteral("a_sn")));
    q.fieldByName(QStringLiteral("a_name")).setAsString(sanitizeName(tname->text().trimmed()));
    q.fieldByName(QStringLiteral("r_sn")).setAsString(getCxComboKey(comRole, comRole->currentIndex()));
    q.fieldByName(QStringLiteral("a_zreoje")).setAsFloat(tzreoje->value());
    q.fieldByName(QStringLiteral("a_pwd")).setAsString(sanitizeName(tpwd->text().trimmed()));
    q.fieldByName(QStringLiteral("a_jy")).setAsBoolean(false);
    q.fieldByName(QStringLiteral("a_jyt")).setAsInteger(0);
    q.post();
    reopenAdmin();
    accept();
}

TF_Admin_Modi::TF_Admin_Modi(QWidget* parent)
    : QDialog(parent)
    , tname(new QLineEdit(this))
    , comRole(new QComboBox(this))
    , tpwd(new QLineEdit(this))
    , tpwd2(new QLineEdit(this))
    , tzreoje(new CurrencyEdit(this))
    , chkJy(new QCheckBox(QStringLiteral("停用"), this))
{
    setObjectName(QStringLiteral("F_Admin_Modi"));
    setWindowTitle(QStringLiteral("修改操作员"));
    layoutOperatorDialog(this, tname, comRole, tpwd, tpwd2, tzreoje, chkJy,
                         [](QDialog* d) { static_cast<TF_Admin_Modi*>(d)->btnOKClick(); });
}

void TF_Admin_Modi::FormActivate()
{
    db::Dataset& q = F_DataModule->Q_Admin;
    rowId = q.fieldByName(QStringLiteral("id")).asString();
    tname->setText(q.fieldByName(QStringLiteral("a_name")).asString());
    fillRoles(comRole);
    comRole->setCurrentIndex(comRole->findText(q.fieldByName(QStringLiteral("r_name")).asString()));
    tzreoje->setValue(q.fieldByName(QStringLiteral("a_zreoje")).asFloat());
    tpwd->setText(q.fieldByName(QStringLiteral("a_pwd")).asString());
    tpwd2->setText(tpwd->text());
    chkJy->setChecked(q.fieldByName(QStringLiteral("a_jy")).asBoolean());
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
    q.fieldByName(QStringLiteral("r_sn")).setAsString(getCxComboKey(comRole, comRole->currentIndex()));
    q.fieldByName(QStringLiteral("a_zreoje")).setAsFloat(tzreoje->value());
    if (!tpwd->text().trimmed().isEmpty())
        q.fieldByName(QStringLiteral("a_pwd")).setAsString(sanitizeName(tpwd->text().trimmed()));
    q.fieldByName(QStringLiteral("a_jy")).setAsBoolean(chkJy->isChecked());
    q.fieldByName(QStringLiteral("a_jyt")).setAsInteger(chkJy->isChecked() ? 1 : 0);
    q.post();
    reopenAdmin();
    accept();
}
