/*
 * Lays out the common part of the approval dialogs and reads the pending head they show. The
 * constructor builds an empty grid for a derived class to fill, plus a button row. The approve
 * button and F5 both lead to saveCheckedValueTab2, which is pure virtual, so the approval itself
 * is the derived class's work. selectedPendingHead turns the current row of the pending list into
 * a plain CheckedHead.
 */
#include "coreui/checkframe.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "platform/ui/windowkeys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TF_CheckFrame::TF_CheckFrame(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("单据审核确认"));
    // wide enough for the head's values and a typed amount
    setMinimumWidth(440);
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("待审核单据信息"));
    checkGrid = new QGridLayout(box);
    v->addWidget(box);
    auto* h = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("审核通过(F5)"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"));
    h->addStretch();
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    // The lambda puts the virtual call off until a click, when the derived object is complete.
    connect(btnOK, &QPushButton::clicked, this, [this] { saveCheckedValueTab2(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    windowkeys::enterMovesFocus(this);
}

void TF_CheckFrame::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // the dialog opens on its first field (实付金额), not on a button
    if (QWidget* first = windowkeys::nextField(this))
        first->setFocus(Qt::TabFocusReason);
}

void TF_CheckFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        saveCheckedValueTab2();
        return;
    }
    QDialog::keyPressEvent(e);
}

CheckedHead selectedPendingHead(const DocKindDef& k, const QString& partyName)
{
    // The list must be open and standing on the wanted row before this is called.
    db::Dataset& h = F_DataModule->Q_Shdj;
    CheckedHead c;
    c.number = h.fieldByName(QStringLiteral("gl_djh")).asString();
    c.date = h.fieldByName(k.headDate).asString();
    c.party = h.fieldByName(partyName).asString();
    c.handler = h.fieldByName(QStringLiteral("u_name")).asString();
    c.warehouse = h.fieldByName(QStringLiteral("ck_name")).asString();
    c.operatorName = h.fieldByName(QStringLiteral("a_name")).asString();
    // returns keep their amounts negative
    c.due = h.fieldByName(k.headDue).asFloat() * k.ledgerSign;
    // A stored -30 with a ledgerSign of -1 comes out as 30.
    c.paid = h.fieldByName(k.headPaid).asFloat() * k.ledgerSign;
    // A kind without a settlement column names no field here, so nothing is looked up and 0
    // stands.
    c.settlement = k.headSettlement.isEmpty() ? 0 : int(h.fieldByName(k.headSettlement).asInteger());
    c.note = h.fieldByName(k.headNote).asString();
    return c;
}
