/*
 * Defines the process-wide login, settings, rights and print template variables, and the routines
 * that look up a setting by column name and bring everything back to its starting values. The
 * template names are derived state: resetTemplateNames computes them from the rights and
 * sysParams, once at program start and again on each reset. Nothing recomputes them when a right
 * or setting changes, so a caller that changes one has to call it afterwards.
 */
#include "core/loginstate.h"

QString curAdminName, curAdminSn, curRoleSn, curZtDbName, curZtName, localIp, loginDone;
QString editMode, openFrom, goodsAddFrom, curGoodsSn, curGhsSn, curKhSn, curDeSn, detailGoodsSn, passFlag,
    selectFlag, prinFrom, prinSeleOk, zdthDocNo, freshOpen, payDocNo, payAmount, modiDateFlag, unCheckResult,
    layoutHintOk;
QString companyName, companyTele, companyLxr, companyAddress, companyJc;
// Has to stay defined above templateNamesSet, as do the rights and template names: globals of one
// source file are initialised in order, and that initialiser reads and writes them.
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

// Expands to one case-insensitive comparison per column in JXC_SYS_PARAMS, so "CS_KC" finds cs_kc
// and a column added to the list is found without a change here. The pointer refers into this
// object, so writing through it changes the setting itself.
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
    // A new text variable must be added to this list by hand, or it keeps its value across a
    // reset.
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
    // Comes after the settings and rights are restored, because it reads both; called earlier, it
    // could leave restricted names such as cgjh2.fr3 in place.
    resetTemplateNames();
    backHours = 0;
}

void resetTemplateNames()
{
    // per kind: the full template, and the one printed when the operator
    // may not see what the full one shows
    const bool transferAtSalePrice = sysParams.cs_dbdj == QLatin1String("1");
    const struct {
        QString* name;
        const char* full;
        const char* restricted;
        bool useRestricted;
    } templates[] = {
        {&cgjhTemplate, "cgjh.fr3", "cgjh2.fr3", !showCostRight},
        {&cgthTemplate, "cgth.fr3", "cgth2.fr3", !showCostRight},
        {&bmlyTemplate, "bmlyd.fr3", "bmlyd2.fr3", !showCostRight},
        {&bmthTemplate, "bmthd.fr3", "bmthd2.fr3", !showCostRight},
        {&scrkTemplate, "scrkd.fr3", "scrkd2.fr3", !showCostRight},
        {&sctkTemplate, "sctkd.fr3", "sctkd2.fr3", !showCostRight},
        {&spxsTemplate, "spxs.fr3", "spxs4.fr3", !showPriceRight},
        {&xsthTemplate, "xsth.fr3", "xsth4.fr3", !showPriceRight},
        {&kcdbTemplate, "kcdbd.fr3", "kcdbd2.fr3", transferAtSalePrice},
    };
    for (const auto& t : templates)
        *t.name = QString::fromLatin1(t.useRestricted ? t.restricted : t.full);
}
