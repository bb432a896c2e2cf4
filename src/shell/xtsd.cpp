/*
 * Covers the program with a frameless window that lets go only after the current operator's
 * password is found in the account database. FormActivate arms the lock for each showing and
 * btnOKClick, run by the button or F5, releases it. The flag m_unlocked links the two to
 * closeEvent, which turns down every close request while it is false; Esc has no effect because
 * reject is overridden with an empty body.
 */
#include "shell/xtsd.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"
#include "shell/loading.h"
#include "shell/brandpaint.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

TF_Xtsd::TF_Xtsd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), lAdmin(new QLabel(this)), tpwd(new QLineEdit(this))
{
    setObjectName(QStringLiteral("F_Xtsd"));
    setFixedSize(504, 294);
    tpwd->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("解    锁(F5)"), this);
    ok->setAutoDefault(false);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(150, 120, 60, 50);
    auto* t = new QLabel(QStringLiteral("操作员："), this);
    auto* p = new QLabel(QStringLiteral("密  码："), this);
    for (QLabel* x : {t, p, lAdmin})
        x->setStyleSheet(QStringLiteral("color:white;"));
    g->addWidget(t, 0, 0);
    g->addWidget(lAdmin, 0, 1);
    g->addWidget(p, 1, 0);
    g->addWidget(tpwd, 1, 1);
    g->addWidget(ok, 2, 1);
    connect(ok, &QPushButton::clicked, this, &TF_Xtsd::btnOKClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
}

void TF_Xtsd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    brandpaint::fillGround(p, rect(), QColor(0x1f, 0x4e, 0x8c), QColor(0x12, 0x2b, 0x4f));
    brandpaint::drawText(p, font(), 22, true, QRect(0, 30, width(), 40), Qt::AlignCenter,
                         brandName + QStringLiteral("进销存管理系统 · 已锁定"));
}

void TF_Xtsd::closeEvent(QCloseEvent* e)
{
    if (!m_unlocked)
        e->ignore();
}

// Must run at each showing: a dialog object that was unlocked once still has m_unlocked set, and
// closeEvent would then let it close.
void TF_Xtsd::FormActivate()
{
    m_unlocked = false;
    lAdmin->setText(curAdminName);
    tpwd->clear();
    tpwd->setFocus();
}

// The operator name comes from curAdminName, so only the password is typed. It is trimmed before
// the comparison, hence spaces around it don't count.
void TF_Xtsd::btnOKClick()
{
    if (!accountDb()
             .query(QStringLiteral("select a_name from jxc_admin where a_name=:op and a_pwd=:pwd"),
                    db::Params::of({{"op", curAdminName}, {"pwd", sanitizeName(tpwd->text().trimmed())}}))
             .rows.isEmpty()) {
        // Set before accept, so that a close event raised by closing the dialog is let through.
        m_unlocked = true;
        accept();
        return;
    }
    showMessage(QStringLiteral("用户密码错误，请重新输入！"));
    tpwd->clear();
    tpwd->setFocus();
}
