#pragma once
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/ui/forms.h"
#include "support/accountfixture.h"

#include <QStringList>

// The account fixture with the window instances dropped after each test
// (they hold the data module's datasets).
class PartyFixture : public AccountFixture {
protected:
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }
    QString scalar(const QString& sql) { return getScalar(sql); }
    int count(const QString& sql) { return getScalar(sql).toInt(); }
    // Folder for window pictures (JXC_SHOTS), empty when none are wanted.
    static QString shots() { return qEnvironmentVariable("JXC_SHOTS"); }
};
