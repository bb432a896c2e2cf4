/*
 * Sets up the shared date-change dialog for sales and customer returns, with customers as the
 * party.
 */
#include "sales/modidatexs.h"

#include <QComboBox>

TF_ModiDateXs::TF_ModiDateXs(QWidget* parent)
    : TF_ModiDateParty({.callers = {{QStringLiteral("spxs"), QStringLiteral("TF_Spxs"), false},
                                    {QStringLiteral("xsth"), QStringLiteral("TF_Xsth"), true}},
                        .party = PartyType::Customer,
                        .warehouseLabel = QStringLiteral("出货仓库："),
                        .partyFirst = true},
                       parent),
      comKh(comParty)
{
    // comKh and the base's comParty are the same box, so this renames that one.
    comKh->setObjectName(QStringLiteral("comKh"));
}
