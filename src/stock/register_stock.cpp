/*
 * Ties the names of the stock windows to their classes in the Forms registry, so that a window can
 * be opened from a string, as TF_StockDoc::btnAddOldClick does with the add window of its kind.
 * Registration has to run before the first such lookup.
 */
#include "stock/register_stock.h"

#include "platform/ui/forms.h"
#include "stock/bsby.h"
#include "stock/bsby_add.h"
#include "stock/bsby_sele.h"
#include "stock/kcdb.h"
#include "stock/kcdb_add.h"
#include "stock/kcdb_sele.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"
#include "stock/kcpd_sele.h"
#include "stock/modidate.h"
#include "stock/qcjz.h"
#include "stock/stockimport.h"

void registerStockForms()
{
    // The compiler does not compare the string with the template argument, so a renamed class
    // needs both changed by hand.
    Forms::registerClass<TF_Kcdb>(QStringLiteral("TF_Kcdb"));
    Forms::registerClass<TF_Kcdb_Cx>(QStringLiteral("TF_Kcdb_Cx"));
    Forms::registerClass<TF_Kcdb_Add>(QStringLiteral("TF_Kcdb_Add"));
    Forms::registerClass<TF_Kcdb_Sele>(QStringLiteral("TF_Kcdb_Sele"));
    Forms::registerClass<TF_Kcpd>(QStringLiteral("TF_Kcpd"));
    Forms::registerClass<TF_Kcpd_Add>(QStringLiteral("TF_Kcpd_Add"));
    Forms::registerClass<TF_Kcpd_Sele>(QStringLiteral("TF_Kcpd_Sele"));
    Forms::registerClass<TF_Bsby>(QStringLiteral("TF_Bsby"));
    Forms::registerClass<TF_Bsby_Cx>(QStringLiteral("TF_Bsby_Cx"));
    Forms::registerClass<TF_Bsby_Add>(QStringLiteral("TF_Bsby_Add"));
    Forms::registerClass<TF_Bsby_Sele>(QStringLiteral("TF_Bsby_Sele"));
    // stockKind names this window as its dateWindow, so the two strings must stay equal.
    Forms::registerClass<TF_ModiDate>(QStringLiteral("TF_ModiDate"));
    Forms::registerClass<TF_Kcpd_Import>(QStringLiteral("TF_Kcpd_Import"));
    Forms::registerClass<TF_Kcdb_Import>(QStringLiteral("TF_Kcdb_Import"));
    Forms::registerClass<TF_Qcjz>(QStringLiteral("TF_Qcjz"));
    Forms::registerClass<TF_Qcjz_Add>(QStringLiteral("TF_Qcjz_Add"));
    Forms::registerClass<TF_Qcjz_Pl>(QStringLiteral("TF_Qcjz_Pl"));
    Forms::registerClass<TF_Qcjz_Dele>(QStringLiteral("TF_Qcjz_Dele"));
}
