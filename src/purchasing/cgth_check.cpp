/*
 * Asks the operator to confirm a pending return, with the amount and note open to change.
 * askApproval copies the return into the dialog, FormActivate fills the fields from that copy, and
 * saveCheckedValueTab2 stores the result before closing. The dialog itself posts nothing; the
 * caller approves with what it gets back.
 */
#include "purchasing/cgth_check.h"

#include "core/loginstate.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "core/textutil.h"
#include "platform/ui/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TF_Cgth_Check::TF_Cgth_Check(QWidget* parent) : TF_CheckFrame(parent)
{
    QGridLayout* g = checkGrid;
    gl_djh = addValueLabel(g, QStringLiteral("单据编号："), 0, 0);
    sh_rq = addValueLabel(g, QStringLiteral("开单日期："), 0, 2);
    u_name = addValueLabel(g, QStringLiteral("经  办  人："), 1, 0);
    sh_yfje = addValueLabel(g, QStringLiteral("应付金额："), 1, 2);
    ghs_name = addValueLabel(g, QStringLiteral("供  货  商："), 2, 0);
    ck_name = addValueLabel(g, QStringLiteral("仓库名称："), 2, 2);
    a_name = addValueLabel(g, QStringLiteral("操  作  员："), 3, 0);
    auto* paidCaption = new QLabel(QStringLiteral("实付金额："));
    g->addWidget(paidCaption, 4, 0);
    auto* hs = new QHBoxLayout;
    tsfje = new CurrencyEdit;
    tsfje->setSign(numberinput::Sign::NotNegative);
    tsfje->setMaxLength(9);
    hs->addWidget(tsfje);
    auto* yuan = new QLabel(QStringLiteral("元"));
    hs->addWidget(yuan);
    g->addLayout(hs, 4, 1);
    captionFollows(paidCaption, tsfje);
    captionFollows(yuan, tsfje);
    g->addWidget(new QLabel(QStringLiteral("结算方式：")), 4, 2);
    g->addWidget(new QLabel(QStringLiteral("余款记入应付帐款")), 4, 3);
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), 5, 0);
    tnote = new QLineEdit;
    g->addWidget(tnote, 5, 1, 1, 3);
}

// The dialog lives only for this call, so the result is returned by value. It stays empty unless
// saveCheckedValueTab2 ran, and the caller must take that as not approved.
std::optional<docs::Approval> TF_Cgth_Check::askApproval(const CheckedHead& ret, QWidget* parent)
{
    TF_Cgth_Check d(parent);
    d.m_return = ret;
    d.FormActivate();
    Ui::get().showModal(&d);
    return d.m_approval;
}

void TF_Cgth_Check::FormActivate()
{
    const CheckedHead& r = m_return;
    gl_djh->setText(r.number);
    ghs_name->setText(r.party);
    sh_rq->setText(r.date);
    ck_name->setText(r.warehouse);
    u_name->setText(r.handler);
    a_name->setText(r.operatorName);
    sh_yfje->setText(amountText(r.due));
    setMoneyEdit(tsfje);
    tsfje->setValue(r.paid);
    tnote->setText(r.note);
    // Without the cost right both amounts are hidden, but tsfje still holds the paid amount set
    // above, so approving passes it on unchanged.
    sh_yfje->setVisible(showCostRight);
    tsfje->setVisible(showCostRight);
}

void TF_Cgth_Check::saveCheckedValueTab2()
{
    docs::Approval a;
    a.withAmounts = true;
    a.paid = tsfje->value();
    // The note is cut to 100 characters last, after trimming and cleaning, so that blanks at the
    // ends do not use up its length.
    a.note = sanitizeName(tnote->text().trimmed()).left(100);
    m_approval = a;
    accept();
}
