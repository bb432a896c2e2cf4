/*
 * Gives each test its own account and catalogue databases with an operator already set in the
 * login globals, then undoes this in reverse, the base fixture last.
 */
#include "support/accountfixture.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "platform/db/connection.h"

void AccountFixture::SetUp()
{
    ProgramFixture::SetUp();
    resetLoginState();
    F_DataModule = new TF_DataModule;
    createAccountDb(file(QStringLiteral("data/jxc.mdb")));
    createCatalogDb(file(QStringLiteral("data/codeinfo.dll")));
    connectAccountDb(QStringLiteral("jxc.mdb"));

    curAdminName = QStringLiteral("admin");
    curAdminSn = QStringLiteral("100001");
    curRoleSn = QStringLiteral("100001");
    curZtDbName = QStringLiteral("jxc.mdb");
    openCatalogDb();
    // Needs the catalogue open; finds the account's name by its database file name.
    curZtName = getScalarZT(QStringLiteral("select zt_name from jxc_xtzt where zt_dbname='jxc.mdb'"));
    closeCatalogDb();
}

void AccountFixture::TearDown()
{
    delete F_DataModule;
    // The pointer is global and would otherwise dangle into the next test.
    F_DataModule = nullptr;
    resetLoginState();
    ProgramFixture::TearDown();
}
