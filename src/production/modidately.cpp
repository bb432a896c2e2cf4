#include "production/modidately.h"

#include <QComboBox>

namespace {
TF_ModiDateParty::Setup departmentSetup()
{
    TF_ModiDateParty::Setup s;
    // the entry pages draw their fresh number for today
    s.callers = {{QStringLiteral("bmly"), QStringLiteral("TF_Bmly"), true},
                 {QStringLiteral("bmth"), QStringLiteral("TF_Bmth"), true},
                 {QStringLiteral("scrk"), QStringLiteral("TF_Scrk"), true},
                 {QStringLiteral("sctk"), QStringLiteral("TF_Sctk"), true}};
    s.partyLabel = QStringLiteral("部门名称：");
    s.warehouseLabel = QStringLiteral("仓库名称：");
    s.partyTable = QStringLiteral("jxc_dept");
    s.partyName = QStringLiteral("de_name");
    s.partyKey = QStringLiteral("de_sn");
    s.handlerWhere = QStringLiteral("where u_jy=0 and  (u_xs<>0 or u_cg<>0)");
    s.closeUpToToday = true;
    s.withNote = true;
    return s;
}
}  // namespace

TF_ModiDateLy::TF_ModiDateLy(QWidget* parent) : TF_ModiDateParty(departmentSetup(), parent), comBm(comParty)
{
    comBm->setObjectName(QStringLiteral("comBm"));
}
