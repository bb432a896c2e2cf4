/*
 * Brings the program from launch to a logged-in operator: programStart first, firstLogin after it.
 * The data module must exist before the data files are made, and the files before DataModuleCreate
 * opens the account database, so the order of the steps in programStart is fixed.
 */
#include "shell/startup.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "platform/os/files.h"
#include "platform/os/programfolder.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/ui.h"
#include "shell/backup.h"
#include "shell/loading.h"
#include "shell/login.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

void createMissingDataFiles()
{
    files::ensureFolder(ProgramFolder::file(QStringLiteral("data")));
    backup::removeUnfinishedRestores(ProgramFolder::file(QStringLiteral("data")));
    const QString accountDb = ProgramFolder::file(QStringLiteral("data/jxc.mdb"));
    const QString catalogue = ProgramFolder::file(QStringLiteral("data/codeinfo.dll"));
    // A file left half-made by a failed creation would pass for a database
    // on the next start.
    for (const auto& [path, create] : {std::pair{accountDb, &createAccountDb}, std::pair{catalogue, &createCatalogDb}}) {
        if (QFileInfo::exists(path))
            continue;
        try {
            create(path);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
    }
}

void programStart()
{
    {
        // The inner block destroys the loading window before the data module is created.
        TF_Loading loading;
        Ui::get().showModal(&loading);
    }
    TF_DataModule::errorHandler = &ErrorHandler::handle;
    F_DataModule = new TF_DataModule;
    // the new book's tables are made through the data module's connection
    ErrorHandler::guard(createMissingDataFiles);
    ErrorHandler::guard([] { F_DataModule->DataModuleCreate(); });
}

// The result comes from loginDone, not from how the window was closed, so closing it without a
// login gives false.
bool firstLogin()
{
    TF_Login login;
    Ui::get().showModal(&login);
    return loginDone == QLatin1String("1");
}
