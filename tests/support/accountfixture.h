#pragma once
#include "support/programfixture.h"

// A fresh program folder with a new account database data/jxc.mdb (every
// table with its default rows), the catalogue data/codeinfo.dll, the data
// module connected to the book and the built-in operator "admin" logged in
// (no login window).
class AccountFixture : public ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};
