#pragma once
#include "support/scriptedui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Every test gets a fresh program folder, a fixed clock (2026-03-15
// 10:30:00) and the scripted Ui. Fixtures of the higher layers add the
// account database and a logged-in operator on top.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const;
    QString file(const QString& relative) const;

    ScriptedUi* ui = nullptr;   // owned by Ui

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
