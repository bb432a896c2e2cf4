#pragma once
// A suite of tests on one local payment gateway (started once for the
// suite), with the merchant of the gateway's key set and the program
// folder's gateway setting pointing at it.
#include "core/loginstate.h"
#include "sales/wxfk.h"
#include "support/paygateway.h"

#include <gtest/gtest.h>

template <class Fixture>
class PayFixture : public Fixture {
protected:
    static inline const QString kKey = QStringLiteral("k9Secret");
    static void SetUpTestSuite() { gateway = new PayGateway(kKey, 3.0); }
    static void TearDownTestSuite()
    {
        delete gateway;
        gateway = nullptr;
    }
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_GT(gateway->port(), 0) << "the local gateway did not start";
        gateway->install(this->folder());
        TF_Wxfk::transport = {5000, 5000, QString()};
        sysParams.cs_mchid = QStringLiteral("7551000001");
        sysParams.cs_key = kKey;
        companyJc = QStringLiteral("某公司");
        localIp = QStringLiteral("127.0.0.1");
    }
    void TearDown() override
    {
        TF_Wxfk::transport = {};
        Fixture::TearDown();
    }
    static inline PayGateway* gateway = nullptr;
};
