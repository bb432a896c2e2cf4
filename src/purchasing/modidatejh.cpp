#include "purchasing/modidatejh.h"

namespace {
TF_ModiDateParty::Setup purchaseSetup()
{
    TF_ModiDateParty::Setup s;
    s.callers = {{QStringLiteral("cgjh"), QStringLiteral("TF_Cgjh"), false},
                 {QStringLiteral("cgth"), QStringLiteral("TF_Cgth"), true}};
    s.partyLabel = QStringLiteral("供货商名称：");
    s.warehouseLabel = QStringLiteral("进货仓库：");
    s.partyTable = QStringLiteral("jxc_ghsxx");
    s.partyName = QStringLiteral("ghs_name");
    s.partyKey = QStringLiteral("ghs_sn");
    s.partyWhere = QStringLiteral("where ghs_forbid=0");
    s.handlerWhere = QStringLiteral("where u_jy=0 and  u_cg<>0");
    s.closeUpToToday = true;
    return s;
}
}  // namespace

TF_ModiDateJh::TF_ModiDateJh(QWidget* parent) : TF_ModiDateParty(purchaseSetup(), parent), comGhs(comParty) {}
