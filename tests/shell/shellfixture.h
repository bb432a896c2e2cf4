#pragma once
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "support/programfixture.h"

#include <QStringList>

// A fresh program folder with the built-in account database and the
// catalogue as a first start makes them, the data module connected to
// jxc.mdb, nobody logged in.
class ShellFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        resetLoginState();
        F_DataModule = new TF_DataModule;
        createAccountDb(file("data/jxc.mdb"));
        createCatalogDb(file("data/codeinfo.dll"));
        F_DataModule->DataModuleCreate();
    }
    void TearDown() override
    {
        delete F_DataModule;
        F_DataModule = nullptr;
        resetLoginState();
        ProgramFixture::TearDown();
    }

    // Runs Jet statements on the catalogue file.
    void catalogue(const QStringList& statements)
    {
        db::Connection c;
        c.open(file("data/codeinfo.dll"), false);
        for (const QString& s : statements)
            c.exec(s);
    }
};
