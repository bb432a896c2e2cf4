/*
 * Lets the logged-in operator change the password. Activation shows curAdminName and empties the
 * three entry fields. The OK handler first compares the two new entries, then looks up the current
 * password in jxc_admin, and a failed check shows a message and leaves the dialog open. Only after
 * the update has run is the dialog accepted.
 */
#include "shell/pwdmodi.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_PwdModi::TF_PwdModi(QWidget* parent)
    : QDialog(parent)
    , lAdmin(new QLabel(this))
    , tOldPwd(new QLineEdit(this))
    , tnewpwd(new QLineEdit(this))
    , tnewpwd2(new QLineEdit(this))
{
    setObjectName(QStringLiteral("F_PwdModi"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* g = new QGridLayout;
    int r = 0;
    for (auto [t, w] : {std::pair<const char*, QWidget*>{"操  作  员：", lAdmin}, {"当前密码：", tOldPwd},
                        {"新 密  码：", tnewpwd}, {"再次输入新密码：", tnewpwd2}}) {
        // The label uses row r and the field below it advances r, so each pair shares one grid
        // row.
        g->addWidget(new QLabel(QString::fromUtf8(t), this), r, 0);
        g->addWidget(w, r++, 1);
    }
    for (QLineEdit* e : {tOldPwd, tnewpwd, tnewpwd2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(16);
    }
    windowkeys::discardSearchChars(tnewpwd);
    windowkeys::discardSearchChars(tnewpwd2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(adminutil::okExitButtons(this, QStringLiteral("修改(F5)"), QStringLiteral("退出(Esc)"),
                                          [this] { btnOKClick(); }));
    resize(340, 180);
    windowkeys::enterMovesFocus(this);
}

// Clears the entries on every activation, so nothing typed in an earlier showing stays behind.
void TF_PwdModi::FormActivate()
{
    lAdmin->setText(curAdminName);
    tOldPwd->clear();
    tnewpwd->clear();
    tnewpwd2->clear();
}

void TF_PwdModi::btnOKClick()
{
    if (tnewpwd->text().trimmed() != tnewpwd2->text().trimmed()) {
        showMessage(QStringLiteral("两次密码输入不一致，不能修改密码！"));
        return;
    }
    // No row means that name and password do not belong together. The typed text is trimmed and
    // passed through sanitizeName just as the update below does, so a password stored by this
    // window matches when it is typed again.
    if (accountDb()
            .query(QStringLiteral("select a_sn from jxc_admin where a_name=:op and a_pwd=:pwd"),
                   db::Params::of({{"op", curAdminName}, {"pwd", sanitizeName(tOldPwd->text().trimmed())}}))
            .rows.isEmpty()) {
        showMessage(QStringLiteral("当前密码错误，不能修改密码！"));
        return;
    }
    accountDb().exec(QStringLiteral("update jxc_admin set a_pwd=:pwd where a_name=:op"),
                     db::Params::of({{"pwd", sanitizeName(tnewpwd->text().trimmed())}, {"op", curAdminName}}));
    showMessage(QStringLiteral("密码修改成功！"));
    accept();
}
