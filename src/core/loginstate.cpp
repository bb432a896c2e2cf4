#include "core/loginstate.h"

QString curAdminName, curAdminSn, curRoleSn, curZtDbName, curZtName, localIp, loginDone;
QString editMode, openFrom, goodsAddFrom, curGoodsSn, curGhsSn, curKhSn, curDeSn, detailGoodsSn, passFlag,
    selectFlag, prinFrom, prinSeleOk, zdthDocNo, freshOpen, payDocNo, payAmount, modiDateFlag, unCheckResult,
    layoutHintOk;
QString companyName, companyTele, companyLxr, companyAddress, companyJc;
SysParams sysParams;
int amountDecimals = 2;
int qtyDecimals = 2;
bool showCostRight = true;
bool showPriceRight = true;
bool editSaleCostRight = true;
QString cgjhTemplate, cgthTemplate, bmlyTemplate, bmthTemplate, scrkTemplate, sctkTemplate, spxsTemplate,
    xsthTemplate, kcdbTemplate;
// The first template names are the ones every reset brings back.
[[maybe_unused]] static const bool templateNamesSet = (resetTemplateNames(), true);
int backHours = 0;
QString backAuto, backExit, emailDue;

QString* SysParams::byName(const QString& column)
{
#define JXC_FIND(name)                                          \
    if (column.compare(QLatin1String(#name), Qt::CaseInsensitive) == 0) \
        return &name;
    JXC_SYS_PARAMS(JXC_FIND)
#undef JXC_FIND
    return nullptr;
}

void resetLoginState()
{
    for (QString* s : {&curAdminName, &curAdminSn, &curRoleSn, &curZtDbName, &curZtName, &localIp, &loginDone,
                       &editMode, &openFrom, &goodsAddFrom, &curGoodsSn, &curGhsSn, &curKhSn, &curDeSn,
                       &detailGoodsSn, &passFlag, &selectFlag, &prinFrom, &prinSeleOk, &zdthDocNo, &freshOpen,
                       &payDocNo, &payAmount, &modiDateFlag, &unCheckResult, &layoutHintOk, &companyName,
                       &companyTele, &companyLxr, &companyAddress, &companyJc, &backAuto, &backExit, &emailDue})
        s->clear();
    sysParams = SysParams();
    amountDecimals = 2;
    qtyDecimals = 2;
    showCostRight = showPriceRight = editSaleCostRight = true;
    resetTemplateNames();
    backHours = 0;
}

void resetTemplateNames()
{
    cgjhTemplate = QStringLiteral("cgjh.fr3");
    cgthTemplate = QStringLiteral("cgth.fr3");
    bmlyTemplate = QStringLiteral("bmlyd.fr3");
    bmthTemplate = QStringLiteral("bmthd.fr3");
    scrkTemplate = QStringLiteral("scrkd.fr3");
    sctkTemplate = QStringLiteral("sctkd.fr3");
    spxsTemplate = QStringLiteral("spxs.fr3");
    xsthTemplate = QStringLiteral("xsth.fr3");
    kcdbTemplate = QStringLiteral("kcdbd.fr3");
}
