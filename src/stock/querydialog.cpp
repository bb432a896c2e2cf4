/*
 * Builds the common frame of a stock query dialog: a grid that addCombo extends by one row per
 * choice, above an OK and an exit button. The button and F5 both end in btnOkClick, which marks
 * the query as confirmed and closes. The two static helpers serve the combos: fillHandlers loads
 * one, and chosenKey turns its selection into a filter key.
 */
#include "stock/querydialog.h"

#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_StockQueryDialog::TF_StockQueryDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    rows = new QGridLayout;
    v->addLayout(rows);
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnOk = namedButton(QStringLiteral("btnOk"), QStringLiteral("确定(F5)"), this);
    btnExit = namedButton(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), this);
    h->addWidget(btnOk);
    h->addWidget(btnExit);
    v->addLayout(h);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox* TF_StockQueryDialog::addCombo(const QString& caption, const QString& name)
{
    // Read once before the label is added, because adding it makes the row count grow and the
    // combo would land one row lower.
    const int row = rows->rowCount();
    auto* label = new QLabel(caption);
    label->setObjectName(name + QStringLiteral("Label"));
    rows->addWidget(label, row, 0);
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumWidth(160);
    rows->addWidget(c, row, 1);
    return c;
}

void TF_StockQueryDialog::fillHandlers(QComboBox* c)
{
    fillKeyedComboWhereFirst(c, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                             QStringLiteral("id"),
                             QStringLiteral("where u_jy=0 and u_kc<>0 and u_name<>'' and u_name is not null"),
                             QStringLiteral("所有经办人"));
    c->setCurrentIndex(c->count() ? 0 : -1);
}

QString TF_StockQueryDialog::chosenKey(QComboBox* c)
{
    if (c->currentIndex() < 0)
        return {};
    const QString key = getCxComboKey(c, c->currentIndex());
    // The "all" item carries the key "-1". It comes back empty, just like a combo with nothing
    // chosen, so both mean no restriction.
    return key == QLatin1String("-1") ? QString() : key;
}

void TF_StockQueryDialog::btnOkClick()
{
    // Set before accept() closes the dialog; leaving by btnExit does not touch it.
    selectFlag = QStringLiteral("1");
    accept();
}

void TF_StockQueryDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnOkClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
