/*
 * Hands the list frame three functions that make, rebuild and select in a class tree, then enters
 * the report windows in Forms by class name. TF_Kccx_Tb alone goes in through a factory, which
 * fetches TF_kccx_Hd and returns its synchronisation member instead of making a window of its own.
 */
#include "reports/register_reports.h"

#include "masterdata/goodsclasstree.h"
#include "platform/ui/forms.h"
#include "reports/djcx.h"
#include "reports/kccx.h"
#include "reports/ledgerlists.h"
#include "reports/wxcx.h"

void registerReportsForms()
{
    // the list frame's class picker is the goods windows' class tree
    setClassTreeMaker({[](db::Dataset* classes) {
                           auto* t = new GoodsClassTree;
                           t->setDataset(classes);
                           // The tree leaves here as a plain QTreeWidget; the two functions below
                           // cast it back unchecked, so they may only be given trees made here.
                           return static_cast<QTreeWidget*>(t);
                       },
                       [](QTreeWidget* t) { static_cast<GoodsClassTree*>(t)->rebuild(); },
                       [](QTreeWidget* t, int n) { static_cast<GoodsClassTree*>(t)->selectIndex(n); }});
    Forms::registerClass<TF_Rktj>(QStringLiteral("TF_Rktj"));
    Forms::registerClass<TF_Cktj>(QStringLiteral("TF_Cktj"));
    Forms::registerClass<TF_Rkthtj>(QStringLiteral("TF_Rkthtj"));
    Forms::registerClass<TF_Cktktj>(QStringLiteral("TF_Cktktj"));
    Forms::registerClass<TF_Shdzd>(QStringLiteral("TF_Shdzd"));
    Forms::registerClass<TF_Fhdzd>(QStringLiteral("TF_Fhdzd"));
    Forms::registerClass<TF_Kccx>(QStringLiteral("TF_Kccx"));
    Forms::registerClass<TF_kccx_Hd>(QStringLiteral("TF_kccx_Hd"));
    // the synchronisation is the check's own, handed the pairs it lists
    Forms::registerFactory(QStringLiteral("TF_Kccx_Tb"), [] { return Forms::get<TF_kccx_Hd>()->synchronisation; });
    Forms::registerClass<TF_Djcx>(QStringLiteral("TF_Djcx"));
    Forms::registerClass<TF_Wxcx>(QStringLiteral("TF_Wxcx"));
}
