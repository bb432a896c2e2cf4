/*
 * Offers two print layouts for the document type named in the global prinFrom and keeps the pick
 * in that type's global template name. FormActivate() needs prinFrom to be set beforehand, because
 * it labels the buttons and ticks the one matching the stored name. A click stores the template at
 * once; the OK and exit buttons just close the dialog.
 */
#include "sales/prinsele.h"

#include "core/loginstate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PrinSele::TF_PrinSele(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择打印单据样式"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请选择需要的单据样式：")));
    rPrin1 = new QRadioButton;
    rPrin2 = new QRadioButton;
    v->addWidget(rPrin1);
    v->addWidget(rPrin2);
    auto* h = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
    h->addStretch();
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    // clicked is not emitted by setChecked(), so the ticking in FormActivate() does not write a
    // template.
    connect(rPrin1, &QRadioButton::clicked, this, [this] { rPrin1Click(); });
    connect(rPrin2, &QRadioButton::clicked, this, [this] { rPrin2Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TF_PrinSele::FormActivate()
{
    if (prinFrom == QLatin1String("spxs")) {
        rPrin1->setText(QStringLiteral("销售单"));
        rPrin2->setText(QStringLiteral("销售单(不含售价)"));
        // An empty name becomes the full layout first, so one of the buttons matches. A stored
        // spxs4.fr3 ticks the second.
        if (spxsTemplate.isEmpty())
            spxsTemplate = QStringLiteral("spxs.fr3");
        rPrin1->setChecked(spxsTemplate == QLatin1String("spxs.fr3"));
        rPrin2->setChecked(spxsTemplate == QLatin1String("spxs4.fr3"));
    } else if (prinFrom == QLatin1String("cgjh")) {
        rPrin1->setText(QStringLiteral("采购进货单"));
        rPrin2->setText(QStringLiteral("采购进货单(无进价)"));
        if (cgjhTemplate.isEmpty())
            cgjhTemplate = QStringLiteral("cgjh.fr3");
        rPrin1->setChecked(cgjhTemplate == QLatin1String("cgjh.fr3"));
        rPrin2->setChecked(cgjhTemplate == QLatin1String("cgjh2.fr3"));
    }
}

void TF_PrinSele::rPrin1Click()
{
    if (prinFrom == QLatin1String("spxs"))
        spxsTemplate = QStringLiteral("spxs.fr3");
    else if (prinFrom == QLatin1String("cgjh"))
        cgjhTemplate = QStringLiteral("cgjh.fr3");
}

void TF_PrinSele::rPrin2Click()
{
    if (prinFrom == QLatin1String("spxs"))
        spxsTemplate = QStringLiteral("spxs4.fr3");
    else if (prinFrom == QLatin1String("cgjh"))
        cgjhTemplate = QStringLiteral("cgjh2.fr3");
}

void TF_PrinSele::keyPressEvent(QKeyEvent* e)
{
    // F5 confirms; other keys go to QDialog, which rejects on Escape.
    if (e->key() == Qt::Key_F5) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
