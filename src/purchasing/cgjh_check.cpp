/*
 * Asks the operator to confirm a pending receipt and hands back the paid amount, settlement and
 * note. askApproval() stores the receipt, shows the dialog, FormActivate() fills the boxes from
 * it, and saveCheckedValueTab2() turns them into the approval. Nothing is posted here; the caller
 * does that with the result.
 */
#include "purchasing/cgjh_check.h"

#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

TF_Cgjh_Check::TF_Cgjh_Check(QWidget* parent) : TF_CheckFrame(parent)
{
    QGridLayout* g = checkGrid;
    gl_djh = addValueLabel(g, QStringLiteral("单据编号："), 0);
    sh_rq = addValueLabel(g, QStringLiteral("开单日期："), 1);
    sh_yfje = addValueLabel(g, QStringLiteral("应付金额："), 2);
    ghs_name = addValueLabel(g, QStringLiteral("供  货  商："), 3);
    a_name = addValueLabel(g, QStringLiteral("操  作  员："), 4);
    tsfje = new CurrencyEdit;
    tsfje->setSign(numberinput::Sign::NotNegative);
    addCaptioned(g, QStringLiteral("实付金额："), tsfje, 5);
    g->addWidget(new QLabel(QStringLiteral("结算方式：")), 6, 0);
    comJsfs = new QComboBox;
    g->addWidget(comJsfs, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), 7, 0);
    tnote = new QLineEdit;
    g->addWidget(tnote, 7, 1);
}

std::optional<docs::Approval> TF_Cgjh_Check::askApproval(const CheckedHead& receipt, const QString& dueUnit)
{
    auto* d = Forms::get<TF_Cgjh_Check>();
    // The receipt and unit must be stored before the dialog shows, because FormActivate() reads
    // them. The form instance is kept between calls, so an earlier approval is cleared first, or
    // leaving the dialog could return it.
    d->m_receipt = receipt;
    d->m_dueUnit = dueUnit;
    d->m_approval.reset();
    Forms::showModal(d);
    return std::exchange(d->m_approval, std::nullopt);
}

void TF_Cgjh_Check::FormActivate()
{
    const CheckedHead& r = m_receipt;
    fillSettlementCombo(comJsfs, QStringLiteral("cg"));
    gl_djh->setText(r.number);
    ghs_name->setText(r.party);
    sh_rq->setText(r.date);
    a_name->setText(r.operatorName);
    sh_yfje->setText(plainAmountText(r.due) + m_dueUnit);
    setMoneyEdit(tsfje);
    tsfje->setValue(r.paid);
    tnote->setText(r.note);
    // The combo is filled before this choice. Settlement 1 selects the second entry, any other
    // value the first.
    comJsfs->setCurrentIndex(r.settlement == 1 ? 1 : 0);
    sh_yfje->setVisible(showCostRight);
    // Only the display depends on the cost right: the hidden box still holds the stored paid
    // amount, which goes into the approval.
    tsfje->setVisible(showCostRight);
}

void TF_Cgjh_Check::saveCheckedValueTab2()
{
    docs::Approval a;
    a.withAmounts = true;
    a.paid = tsfje->value();
    a.settlement = comJsfs->currentIndex();
    // The note is trimmed before it is cut, so outer blanks do not use up the 100 characters.
    a.note = sanitizeSql(tnote->text().trimmed().left(100));
    m_approval = a;
    accept();
}
