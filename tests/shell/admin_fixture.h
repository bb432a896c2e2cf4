#pragma once
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/ui/forms.h"
#include "support/accountfixture.h"

#include <QStringList>

// An account with admin logged in; the windows made in a test are dropped
// before the data module they point into.
class AdminFixture : public AccountFixture {
protected:
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }
    QString scalar(const QString& sql) { return getScalar(sql); }
    QStringList column(const QString& sql)
    {
        QStringList out;
        for (const auto& row : accountDb().query(sql).rows)
            out << db::valueText(row.value(0));
        return out;
    }
};
