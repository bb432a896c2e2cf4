#include "purchasing/cgth_check.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "purchasing/cgth.h"

#include <QGridLayout>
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
    g->addWidget(new QLabel(QStringLiteral("实付金额：")), 4, 0);
    auto* hs = new QHBoxLayout;
    tsfje = new CurrencyEdit;
    tsfje->setMaxLength(9);
    hs->addWidget(tsfje);
    hs->addWidget(new QLabel(QStringLiteral("元")));
    g->addLayout(hs, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("结算方式：")), 4, 2);
    g->addWidget(new QLabel(QStringLiteral("余款记入应付帐款")), 4, 3);
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), 5, 0);
    tnote = new QLineEdit;
    g->addWidget(tnote, 5, 1, 1, 3);
}

void TF_Cgth_Check::FormActivate()
{
    tnote->clear();
    db::Dataset& h = F_DataModule->Q_Shdj;
    headId = h.fieldByName(QStringLiteral("id")).asInteger();
    gl_djh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    ghs_name->setText(h.fieldByName(QStringLiteral("ghs_name")).asString());
    sh_rq->setText(h.fieldByName(QStringLiteral("th_thrq")).asString());
    ck_name->setText(h.fieldByName(QStringLiteral("ck_name")).asString());
    u_name->setText(h.fieldByName(QStringLiteral("u_name")).asString());
    a_name->setText(h.fieldByName(QStringLiteral("a_name")).asString());
    // the head keeps return amounts negative; shown positive
    sh_yfje->setText(amountText(-h.fieldByName(QStringLiteral("th_yfje")).asFloat()));
    setMoneyEdit(tsfje);
    tsfje->setValue(-h.fieldByName(QStringLiteral("th_sfje")).asFloat());
    tnote->setText(h.fieldByName(QStringLiteral("th_note")).asString());
    sh_yfje->setVisible(showCostRight);
    tsfje->setVisible(showCostRight);
}

void TF_Cgth_Check::saveCheckedValueTab2()
{
    Forms::get<TF_Cgth>()->approveWith(headId, gl_djh->text(), tsfje->value(), tnote->text());
    accept();
}
