#include "coreui/checkframe.h"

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
