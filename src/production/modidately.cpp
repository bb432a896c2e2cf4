/*
 * Sets up the shared party date dialog for the pending pages of bmly, bmth, scrk and sctk, each
 * caller paired with its window's class name. The base class does the work; what comes from here
 * is its options and comBm, a second pointer to the base's comParty.
 */
#include "production/modidately.h"

#include <QComboBox>

// the entry pages draw their fresh number for today
TF_ModiDateLy::TF_ModiDateLy(QWidget* parent)
    : TF_ModiDateParty({.callers = {{QStringLiteral("bmly"), QStringLiteral("TF_Bmly"), true},
                                    {QStringLiteral("bmth"), QStringLiteral("TF_Bmth"), true},
                                    {QStringLiteral("scrk"), QStringLiteral("TF_Scrk"), true},
                                    {QStringLiteral("sctk"), QStringLiteral("TF_Sctk"), true}},
                        .party = PartyType::Department,
                        .warehouseLabel = QStringLiteral("仓库名称："),
                        .handlerWhere = QStringLiteral("where u_jy=0 and  (u_xs<>0 or u_cg<>0)"),
                        .closeUpToToday = true,
                        .withNote = true},
                       parent),
      comBm(comParty)
{
    // The box belongs to the base and comParty points to it too, so this renames that one widget.
    comBm->setObjectName(QStringLiteral("comBm"));
}
