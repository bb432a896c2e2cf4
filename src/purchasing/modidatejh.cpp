/*
 * Sets up the shared date-change dialog for two calling windows with a supplier as party; comGhs
 * is another pointer to comParty, not a second widget.
 */
#include "purchasing/modidatejh.h"

TF_ModiDateJh::TF_ModiDateJh(QWidget* parent)
    : TF_ModiDateParty({.callers = {{QStringLiteral("cgjh"), QStringLiteral("TF_Cgjh"), false},
                                    {QStringLiteral("cgth"), QStringLiteral("TF_Cgth"), true}},
                        .party = PartyType::Supplier,
                        .warehouseLabel = QStringLiteral("进货仓库："),
                        .closeUpToToday = true},
                       parent),
      comGhs(comParty)
{
}
