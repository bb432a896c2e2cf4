#include "purchasing/cgjh_check.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/docframe.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TF_Cgjh_Check::TF_Cgjh_Check(QWidget* parent) : TF_CheckFrame(parent)
{
    QGridLayout* g = checkGrid;
    gl_djh = addValueLabel(g, QStringLiteral("单据编号："), 0);
    sh_rq = addValueLabel(g, QStringLiteral("开单日期："), 1);
    sh_yfje = addValueLabel(g, QStringLiteral("应付金额："), 2);
    ghs_name = addValueLabel(g, QStringLiteral("供  货  商："), 3);
    a_name = addValueLabel(g, QStringLiteral("操  作  员："), 4);
    g->addWidget(new QLabel(QStringLiteral("实付金额：")), 5, 0);
    tsfje = new CurrencyEdit;
    g->addWidget(tsfje, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("结算方式：")), 6, 0);
    comJsfs = new QComboBox;
    g->addWidget(comJsfs, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("单据备注：")), 7, 0);
    tnote = new QLineEdit;
    g->addWidget(tnote, 7, 1);
}

void TF_Cgjh_Check::FormActivate()
{
    tnote->clear();
    fillSettlementCombo(comJsfs, QStringLiteral("cg"));
    db::Dataset& h = F_DataModule->Q_Shdj;
    headId = h.fieldByName(QStringLiteral("id")).asInteger();
    gl_djh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    ghs_name->setText(h.fieldByName(QStringLiteral("ghs_name")).asString());
    sh_rq->setText(h.fieldByName(QStringLiteral("j_jhrq")).asString());
    a_name->setText(h.fieldByName(QStringLiteral("a_name")).asString());
    sh_yfje->setText(plainAmountText(h.fieldByName(QStringLiteral("j_yfje")).asFloat()) +
                     Forms::get<TF_Cgjh>()->kind().dueUnit);
    setMoneyEdit(tsfje);
    tsfje->setValue(h.fieldByName(QStringLiteral("j_sfje")).asFloat());
    tnote->setText(h.fieldByName(QStringLiteral("j_note")).asString());
    comJsfs->setCurrentIndex(int(h.fieldByName(QStringLiteral("j_jsfs")).asInteger()) == 1 ? 1 : 0);
    sh_yfje->setVisible(showCostRight);
    tsfje->setVisible(showCostRight);
}

void TF_Cgjh_Check::saveCheckedValueTab2()
{
    const QString note = sanitizeSql(tnote->text().trimmed().left(100));
    Forms::get<TF_Cgjh>()->approveWith(headId, gl_djh->text(), tsfje->value(), comJsfs->currentIndex(), note);
    accept();
}
