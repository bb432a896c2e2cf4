/*
 * Builds on the account fixture to seed a book and give finance tests short helpers for driving
 * the registers and reading the results. Documents go in through registers::add and
 * registers::approve, while checks read the tables with plain SQL, so the routines under test are
 * compared with what they stored. The helpers share the database behind accountDb(), so SetUp must
 * have run before they are called.
 */
#pragma once
// A book for the receivables and payables: two customers and two suppliers,
// two handlers, the register and statement templates in the program folder
// and the windows registered. chainIsExact() checks the running balances
// of every party against the amounts of its rows.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/registers.h"
#include "core/ysyfk.h"
#include "finance/register_finance.h"
#include "platform/ui/forms.h"
#include "shell/params.h"
#include "support/accountfixture.h"

#include <QDir>
#include <QFile>
#include <cmath>

class FinanceFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerFinanceForms();
        exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_lwje,kh_forbid,kh_default) "
             "values ('100002','华东商贸','HDSM','王经理','0571-1234','杭州',0,0,0)");
        exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje,ghs_forbid,ghs_default) "
             "values ('100002','五金供应商','WJGYS',0,0,0)");
        exec("insert into jxc_user (u_sn,u_name,u_jm,u_jy) values ('100002','李会计','LKJ',0)");
        loadSystemParameters();
        // Set after loadSystemParameters() so that the load cannot replace these values.
        sysParams.cs_shdj = "0";
        amountDecimals = 2;
        // QFile::copy creates no directories, so the target folder has to exist before the loop.
        QDir().mkpath(file("report"));
        const QString source = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/");
        for (const char* t : {"ysyfysk", "ysyfyfk", "ysyfskd", "ysyffkd", "yskdjb", "yfkdjb", "ysksk", "fkdjb",
                              "yskmxb", "yskhzb", "yfkmxb", "yfkhzb"})
            QFile::copy(source + t + ".fr3", file(QStringLiteral("report/%1.fr3").arg(QLatin1String(t))));
    }
    void TearDown() override
    {
        // no message was ever on screen with the write lock held
        EXPECT_TRUE(ui->shownInTransaction().isEmpty()) << ui->shownInTransaction().join(" | ").toStdString();
        Forms::clear();
        AccountFixture::TearDown();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    static int count(const QString& sql) { return getScalar(sql).toInt(); }
    static const registers::Kind& kind(const char* key) { return registers::kind(QLatin1String(key)); }

    // A saved document of the kind; its number.
    static QString entered(const char* key, const QString& party, const QString& date, double amount,
                           double writeOff = 0, const QString& handler = "100001")
    {
        registers::Entry e{party, date, handler, QStringLiteral("备注"), amount, writeOff};
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; after a refusal the test runs on with whatever number came back.
        const docs::Outcome o = registers::add(kind(key), e);
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
        return o.number;
    }
    // Saves through entered() and then approves, so the returned number can be used to look up
    // ledger rows.
    static QString approved(const char* key, const QString& party, const QString& date, double amount,
                            double writeOff = 0)
    {
        const QString n = entered(key, party, date, amount, writeOff);
        const docs::Outcome o = registers::approve(kind(key), n);
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
        return n;
    }
    static double balance(const QString& party, const QString& type) { return getCurrentBalance(party, type).toDouble(); }
    // Reads the total stored on the party's own record, whereas balance() asks getCurrentBalance.
    // Any type other than "kh" is looked up among the suppliers.
    static double partyBalance(const QString& party, const QString& type)
    {
        return type == "kh" ? num("select kh_lwje from jxc_khxx where kh_sn='" + party + "'")
                            : num("select ghs_lwje from jxc_ghsxx where ghs_sn='" + party + "'");
    }
    // Every row's balance is the one before plus its amounts, in the order
    // k_rq, id; the party's stored balance is the last.
    static void expectChainsExact()
    {
        // Sorting by type and party first keeps each party's rows together, so one pass with a
        // single running sum is enough; id settles the order within a day.
        const db::Result r = accountDb().queryNative(
            "select k_type,k_ghskh,k_qcje,k_yfje,k_sfje,k_ljje,gl_djh from jxc_ysyfk order by k_type,k_ghskh,k_rq,id");
        QString party;
        double running = 0;
        auto closeParty = [&] {
            // True before the first row, and at the end if the ledger is empty.
            if (party.isEmpty())
                return;
            const QStringList p = party.split('|');
            EXPECT_NEAR(partyBalance(p[1], p[0]), running, 1e-6) << party.toStdString();
        };
        for (const auto& row : r.rows) {
            const QString key = row[0].toString() + '|' + row[1].toString();
            if (key != party) {
                closeParty();
                party = key;
                running = 0;
            }
            // A receivable of 100, a receipt of 95 and its write-off row of -5 in k_yfje run 100,
            // 5, 0.
            running += row[2].toDouble() + row[3].toDouble() - row[4].toDouble();
            EXPECT_NEAR(row[5].toDouble(), running, 1e-6) << row[6].toString().toStdString();
        }
        // The loop closes a party only when the next one begins, so the last is closed here.
        closeParty();
    }
};
