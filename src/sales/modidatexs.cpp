#include "sales/modidatexs.h"

#include <QComboBox>

namespace {
TF_ModiDateParty::Setup salesSetup()
{
    TF_ModiDateParty::Setup s;
    s.callers = {{QStringLiteral("spxs"), QStringLiteral("TF_Spxs"), false},
                 {QStringLiteral("xsth"), QStringLiteral("TF_Xsth"), true}};
    s.partyLabel = QStringLiteral("客户名称：");
    s.warehouseLabel = QStringLiteral("出货仓库：");
    s.partyFirst = true;
    s.partyTable = QStringLiteral("jxc_khxx");
    s.partyName = QStringLiteral("kh_name");
    s.partyKey = QStringLiteral("kh_sn");
    s.partyWhere = QStringLiteral("where kh_forbid=0");
    s.handlerWhere = QStringLiteral("where u_jy=0 and  u_xs<>0");
    return s;
}
}  // namespace

TF_ModiDateXs::TF_ModiDateXs(QWidget* parent) : TF_ModiDateParty(salesSetup(), parent), comKh(comParty)
{
    comKh->setObjectName(QStringLiteral("comKh"));
}
