/*
 * Builds the approval dialog for one pending document and hands the approval to the document
 * window. The constructor lays out the rows from the window's kind, FormActivate fills them from
 * the row Q_Shdj stands on, and saveCheckedValueTab2 passes on what was typed. FormActivate has to
 * run before saving, since it sets headId and the party, settlement and due that the prepayment
 * question needs.
 */
#include "coreui/kindcheck.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TF_KindCheck::TF_KindCheck(std::function<TF_DocFrame*()> frame, const QString& settlementKind, QWidget* parent)
    : TF_CheckFrame(parent), m_frame(std::move(frame)), m_settlementKind(settlementKind)
{
    // Asked through m_frame because the parameter has been moved from. The window must already
    // exist here, as its kind supplies the captions.
    const DocKind& k = m_frame()->kind();
    QGridLayout* g = checkGrid;
    gl_djh = addValueLabel(g, QStringLiteral("单据编号："), 0);
    sh_rq = addValueLabel(g, QStringLiteral("开单日期："), 1);
    sh_yfje = addValueLabel(g, k.payableLabel, 2);
    ghs_name = addValueLabel(g, k.partySource.noun + QStringLiteral("名称："), 3);
    a_name = addValueLabel(g, QStringLiteral("操  作  员："), 4);
    tssje = new CurrencyEdit;
    tssje->setObjectName(QStringLiteral("tssje"));
    tssje->setSign(numberinput::Sign::NotNegative);
    addCaptioned(g, k.paidLabel, tssje, 5);
    // The remark takes the next free row: 6 without a settlement combo, 7 with one.
    int row = 6;
    if (!settlementKind.isEmpty()) {
        g->addWidget(new QLabel(QStringLiteral("结算方式：")), row, 0);
        comJsfs = new QComboBox;
        comJsfs->setObjectName(QStringLiteral("comJsfs"));
        g->addWidget(comJsfs, row++, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), row, 0);
    tnote = new QLineEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    refuseSearchChars(tnote);
    g->addWidget(tnote, row, 1);
}

void TF_KindCheck::FormActivate()
{
    const DocKindDef& k = m_frame()->def();
    db::Dataset& h = F_DataModule->Q_Shdj;
    tnote->clear();
    headId = h.fieldByName(QStringLiteral("id")).asInteger();
    gl_djh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    ghs_name->setText(h.fieldByName(m_frame()->kind().partySource.name).asString());
    sh_rq->setText(h.fieldByName(k.headDate).asString());
    a_name->setText(h.fieldByName(QStringLiteral("a_name")).asString());
    m_party = h.fieldByName(k.headParty).asString();
    m_storedSettlement = k.headSettlement.isEmpty() ? 0 : int(h.fieldByName(k.headSettlement).asInteger());
    // returns keep their amounts negative; the dialog shows them as entered
    m_due = h.fieldByName(k.headDue).asFloat() * k.ledgerSign;
    const DocKind& kind = m_frame()->kind();
    sh_yfje->setText(kind.dueUnit.isEmpty() ? amountText(m_due) : plainAmountText(m_due) + kind.dueUnit);
    setMoneyEdit(tssje);
    tssje->setValue(h.fieldByName(k.headPaid).asFloat() * k.ledgerSign);
    tnote->setText(h.fieldByName(k.headNote).asString());
    if (comJsfs) {
        fillSettlementCombo(comJsfs, m_settlementKind);
        // Needs the combo filled first. Only a stored 1 picks the second entry; any other value
        // picks the first.
        comJsfs->setCurrentIndex(int(h.fieldByName(k.headSettlement).asInteger()) == 1 ? 1 : 0);
    }
    // The captions hide along with these two, as both were added through addCaptioned.
    sh_yfje->setVisible(showPriceRight);
    tssje->setVisible(showPriceRight);
}

void TF_KindCheck::saveCheckedValueTab2()
{
    docs::Approval a;
    a.withAmounts = true;
    a.paid = tssje->value();
    // -1 stands for a kind without a settlement combo.
    a.settlement = comJsfs ? comJsfs->currentIndex() : -1;
    a.note = sanitizeName(tnote->text().trimmed()).left(100);
    // a No leaves the document pending, as on saving and approving all
    if (m_frame()->prepaymentAllows(m_party, m_storedSettlement, m_due - a.paid))
        m_frame()->approvePending(headId, gl_djh->text(), a);
    // Reached after a No as well, so the dialog closes either way. The question weighs the due
    // less the amount paid: 500 due and 200 typed leaves 300.
    accept();
}
