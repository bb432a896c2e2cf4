#include "masterdata/register_masterdata_goods.h"
#include "masterdata/register_masterdata_parties.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/qtui.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "shell/mainform.h"
#include "shell/register_shell.h"
#include "shell/startup.h"

#include <QFont>

int main(int argc, char** argv)
{
    // A second start ends at once, without a window or a message.
    SingleInstance instance(QStringLiteral("zvpelso"));
    if (!instance.acquired())
        return 0;

    JxcApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    installQtTranslation();
    programStart();

    // Every subsystem makes its windows known by class name; the main
    // window opens them by that name.
    registerShellForms();
    registerMasterdataGoodsForms();
    registerMasterdataPartyForms();
    registerPurchasingForms();
    registerSalesForms();
    registerStockForms();

    TF_MainForm mainForm;
    if (!mainForm.FormShow())
        return 0;   // the login was cancelled
    mainForm.FormActivate();
    return app.exec();
}
