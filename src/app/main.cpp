#include "masterdata/register_masterdata_goods.h"
#include "masterdata/register_masterdata_parties.h"
#include "platform/os/heap.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/qtui.h"
#include "platform/ui/windowkeys.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "production/register_production.h"
#include "reports/register_reports.h"
#include "finance/register_finance.h"
#include "reports/register_ledger.h"
#include "stock/register_stock.h"
#include "shell/mainform.h"
#include "shell/register_shell.h"
#include "shell/startup.h"

#include <QFont>
#include <QLocale>

int main(int argc, char** argv)
{
    heap::tune();
    // A second start ends at once, without a window or a message.
    SingleInstance instance(QStringLiteral("zvpelso"));
    if (!instance.acquired())
        return 0;

    JxcApplication app(argc, argv);
    // Nothing escapes: what fails before the message loop is shown as any
    // other error is (an unreadable book ends the program with its message).
    int result = 1;
    ErrorHandler::guard([&] {
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        installQtTranslation();
        // Qt's own dates and texts (file types among them) in Chinese
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        windowkeys::wholeDatesTake();
        programStart();

        // Every subsystem makes its windows known by class name; the main
        // window opens them by that name.
        registerShellForms();
        registerMasterdataGoodsForms();
        registerMasterdataPartyForms();
        registerPurchasingForms();
        registerSalesForms();
        registerStockForms();
        registerProductionForms();
        registerReportsForms();
        registerFinanceForms();
        registerLedgerReportForms();

        TF_MainForm mainForm;
        bool loggedIn = false;
        if (!ErrorHandler::guard([&] { loggedIn = mainForm.FormShow(); }) || !loggedIn) {
            result = 0;   // the login was cancelled, or the first show failed and was told
            return;
        }
        mainForm.FormActivate();
        result = app.exec();
    });
    return result;
}
