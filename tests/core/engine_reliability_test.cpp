// The books survive a workstation dying in the middle of an approval or an
// un-approval and two workstations approving into one book file at the same
// time. Both run this
// executable again as child processes (the disabled test below), pointed at
// the parent's book through the environment.
#include "core/loginstate.h"
#include "core/posting.h"
#include "core/stockledger.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "engine_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <csignal>
#include <unistd.h>

namespace {

constexpr const char* kBookVar = "JXC_RELIABILITY_BOOK";
// "approve:N1,N2,...", "die:N:line" (approval) or "undie:N:step" (un-approval)
constexpr const char* kTaskVar = "JXC_RELIABILITY_TASK";
constexpr const char* kGoVar = "JXC_RELIABILITY_GO";       // file whose appearance starts the task

bool approveAny(const QString& number)
{
    if (number.startsWith(QLatin1String("CJ")))
        return approvePurchaseReceipt(number);
    if (number.startsWith(QLatin1String("CT")))
        return approvePurchaseReturn(number);
    if (number.startsWith(QLatin1String("XT")))
        return approveCustomerReturn(number);
    return approveSale(number);
}

void unapproveAny(const QString& number)
{
    if (number.startsWith(QLatin1String("CJ")))
        unapprovePurchaseReceipt(number);
    else if (number.startsWith(QLatin1String("CT")))
        unapprovePurchaseReturn(number);
    else if (number.startsWith(QLatin1String("XT")))
        unapproveCustomerReturn(number);
    else
        unapproveSale(number);
}

int g_dieAfter = 0;

void dieAfterLine(int lineNo)
{
    if (lineNo != g_dieAfter)
        return;
    // Written before the kill so the parent knows the posting was under way.
    if (::write(STDOUT_FILENO, "posting interrupted\n", 20) < 0) {
    }
    ::kill(::getpid(), SIGKILL);
}

// The other workstation: opens the parent's book and does its task.
class ReliabilityChild : public EngineFixture {};

TEST_F(ReliabilityChild, DISABLED_Run)
{
    const QString book = qEnvironmentVariable(kBookVar);
    const QStringList task = qEnvironmentVariable(kTaskVar).split(QLatin1Char(':'));
    ASSERT_FALSE(book.isEmpty());
    ASSERT_GE(task.size(), 2);
    accountDb().close();
    accountDb().open(book, false);
    if (task[0] == QLatin1String("die")) {
        ASSERT_EQ(task.size(), 3);
        g_dieAfter = task[2].toInt();
        posting_testing::afterLine = dieAfterLine;
        approveAny(task[1]);
        ADD_FAILURE() << "the posting ran to its end";
        return;
    }
    if (task[0] == QLatin1String("undie")) {
        ASSERT_EQ(task.size(), 3);
        g_dieAfter = task[2].toInt();
        uncheck_testing::afterStep = dieAfterLine;
        ui->answers.enqueue(Ui::Yes);   // the confirmation
        unapproveAny(task[1]);
        ADD_FAILURE() << "the un-approval ran to its end: " << ui->lastText().toStdString();
        return;
    }
    // Both workstations start together once the parent says go.
    const QString go = qEnvironmentVariable(kGoVar);
    if (!go.isEmpty()) {
        std::printf("ready\n");
        std::fflush(stdout);
        QElapsedTimer wait;
        wait.start();
        while (!QFileInfo::exists(go) && wait.elapsed() < 30000)
            QThread::msleep(2);
    }
    for (const QString& number : task[1].split(QLatin1Char(','))) {
        EXPECT_TRUE(approveAny(number)) << number.toStdString() << ": " << ui->lastText().toStdString();
    }
}

class Reliability : public EngineFixture {
protected:
    QString book() const { return file(QStringLiteral("data/jxc.mdb")); }

    // This executable on the child test with the task; not yet started.
    std::unique_ptr<QProcess> child(const QString& task, const QString& go = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kBookVar), book());
        env.insert(QString::fromLatin1(kTaskVar), task);
        if (!go.isEmpty())
            env.insert(QString::fromLatin1(kGoVar), go);
        // The child's own program folder lives inside ours and goes with it.
        const QString tmp = folder() + QStringLiteral("/child-tmp");
        QDir().mkpath(tmp);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A share of a sharded run would leave the child's one case out.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--gtest_filter=ReliabilityChild.DISABLED_Run"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
        p->setProcessChannelMode(QProcess::MergedChannels);
        return p;
    }

    static std::string output(QProcess& p) { return QString::fromUtf8(p.readAll()).toStdString(); }

    // Stores the snapshot leaves out: approved heads, log, kept customer
    // quotes, stock costs, balance rows.
    static QString others()
    {
        return scalar("select count(*) from jxc_jhd where j_status=1") + '/' +
               scalar("select count(*) from jxc_lsxsd where ls_status=1") + '/' + scalar("select count(*) from jxc_log") +
               '/' + scalar("select count(*) from jxc_khbj") + '/' + scalar("select sum(kc_cbj) from jxc_kcsp") + '/' +
               scalar("select count(*) from jxc_ysyfk");
    }

    // Runs the task in a child that kills itself half-way, then reopens the
    // book as the next workstation would and finds it as it was before.
    void killHalfWayAndReopen(const QString& task, const std::string& what)
    {
        const QString before = snapshot();
        const QString heads = others();
        auto p = child(task);
        p->start();
        ASSERT_TRUE(p->waitForFinished(60000)) << what;
        const std::string out = output(*p);
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << what << "\n" << out;
        ASSERT_NE(out.find("posting interrupted"), std::string::npos) << out;
        accountDb().close();
        accountDb().open(book(), false);
        EXPECT_EQ(snapshot().toStdString(), before.toStdString()) << what;
        EXPECT_EQ(others().toStdString(), heads.toStdString()) << what;
        expectConsistent();
    }
};

// Every store as the dying approval found it: no approved head, no ledger,
// stock, goods or balance row of the half-posted document.
TEST_F(Reliability, ProcessKilledInTheMiddleOfAnApprovalLeavesTheBookAsItWas)
{
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}, {"G002", 5, 60}}, 160, 60);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    saleDoc("XS", "XS1", "2026-03-12", {{"G001", 4, 80}}, 80, 20, 10);
    ASSERT_TRUE(approveSale("XS1"));
    // Back-dated, so the dying posting has re-walked later rows too.
    purchaseDoc("CJ", "CJ9", "2026-03-05",
                {{"G001", 3, 36}, {"G002", 2, 30}, {"G001", 1, 13}, {"G003", 7, 70}}, 149, 0);
    saleDoc("XS", "XS9", "2026-03-11", {{"G002", 1, 20}, {"G001", 2, 40}, {"G003", 1, 9}}, 69, 0, 11, 1,
            "100002");

    struct Case {
        const char* number;
        int dieAfter;
    };
    for (const Case& c : {Case{"CJ9", 1}, Case{"CJ9", 4}, Case{"XS9", 2}, Case{"XS9", 3}}) {
        const std::string what = std::string(c.number) + " after line " + std::to_string(c.dieAfter);
        killHalfWayAndReopen(QStringLiteral("die:%1:%2").arg(QLatin1String(c.number)).arg(c.dieAfter), what);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='%1'")
                             .arg(QLatin1String(c.number))), "0");
    }

    // The book is usable: the same documents approve in full afterwards.
    ASSERT_TRUE(approvePurchaseReceipt("CJ9"));
    ASSERT_TRUE(approveSale("XS9"));
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 10 - 4 + 3 + 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), -2);
    expectConsistent();
}

// A workstation dying while it un-approves leaves the document approved
// with every row it had: stock and goods undone line by line, ledger rows
// deleted and pairs re-walked are all rolled back together.
TEST_F(Reliability, ProcessKilledInTheMiddleOfAnUnapprovalLeavesTheBookAsItWas)
{
    // Back-dated documents with later movements, two lines of one goods in
    // CJ9, so the dying un-approval re-walks rows of other documents.
    purchaseDoc("CJ", "CJ9", "2026-03-05",
                {{"G001", 3, 36}, {"G002", 2, 30}, {"G001", 1, 13}, {"G003", 7, 70}}, 149, 20);
    ASSERT_TRUE(approvePurchaseReceipt("CJ9"));
    saleDoc("XS", "XS9", "2026-03-06", {{"G002", 1, 20}, {"G001", 2, 40}, {"G003", 1, 9}}, 69, 10, 11);
    ASSERT_TRUE(approveSale("XS9"));
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}, {"G002", 5, 60}, {"G003", 4, 48}}, 208, 60);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    saleDoc("XS", "XS1", "2026-03-12", {{"G001", 4, 80}, {"G003", 2, 30}}, 110, 20, 10);
    ASSERT_TRUE(approveSale("XS1"));
    const QString approved = snapshot();

    // Steps: lines whose stock is undone first (CJ9 has 4, XS9 3), then
    // its goods/warehouse pairs re-walked (3 each) after the ledger rows
    // are deleted.
    struct Case {
        const char* number;
        int dieAfter;
    };
    for (const Case& c : {Case{"CJ9", 1}, Case{"CJ9", 4}, Case{"CJ9", 5}, Case{"CJ9", 7}, Case{"XS9", 2},
                          Case{"XS9", 4}, Case{"XS9", 6}}) {
        const std::string what = std::string(c.number) + " after step " + std::to_string(c.dieAfter);
        killHalfWayAndReopen(QStringLiteral("undie:%1:%2").arg(QLatin1String(c.number)).arg(c.dieAfter), what);
    }
    EXPECT_EQ(snapshot().toStdString(), approved.toStdString());

    // The book is usable: both un-approve in full afterwards, and approving
    // them again gives the rows they had.
    using Unapprove = bool (*)(const QString&);
    for (auto [number, unapproveFn] : {std::pair<const char*, Unapprove>{"XS9", unapproveSale},
                                       std::pair<const char*, Unapprove>{"CJ9", unapprovePurchaseReceipt}}) {
        unCheckResult.clear();
        sysParams.cs_kc = QStringLiteral("1");
        ui->answers.enqueue(Ui::Yes);   // the confirmation
        unapproveFn(QString::fromLatin1(number));
        ASSERT_EQ(unCheckResult, "ok") << number << ": " << ui->lastText().toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='%1'").arg(QLatin1String(number))),
                  "0");
        expectConsistent();
    }
    ASSERT_TRUE(approvePurchaseReceipt("CJ9"));
    ASSERT_TRUE(approveSale("XS9"));
    expectConsistent();
}

// Two workstations approving documents of the same goods at once: each
// approval takes the book's write lock up front, so one waits for the
// other and every figure comes out as if they had taken turns.
TEST_F(Reliability, TwoProcessesApprovingIntoOneBookKeepExactFigures)
{
    constexpr int perSide = 25;
    QStringList side[2];
    double stock[2][2] = {};   // [goods G001/G002][warehouse 100001/100002]
    double payable = 0, receivable = 0;
    for (int i = 0; i < perSide; ++i) {
        for (int s = 0; s < 2; ++s) {
            const QString tag = s ? QStringLiteral("B") : QStringLiteral("A");
            const int w = (i + s) % 2;
            const QString wh = w ? QStringLiteral("100002") : QStringLiteral("100001");
            // Dates interleave and run backwards so walks of the two sides overlap.
            const QString rq = QStringLiteral("2026-03-%1").arg(20 - (i % 10), 2, 10, QLatin1Char('0'));
            const double q = 5 + i + s;
            const QString cj = QStringLiteral("CJ%1%2").arg(tag).arg(i, 2, 10, QLatin1Char('0'));
            purchaseDoc("CJ", cj, rq, {{"G001", q, q * (10 + i % 3)}, {"G002", 2, 15}}, q * (10 + i % 3) + 15, 7,
                        1, wh);
            const QString xs = QStringLiteral("XS%1%2").arg(tag).arg(i, 2, 10, QLatin1Char('0'));
            saleDoc("XS", xs, rq, {{"G001", 3, 60}, {"G002", 1, 17.5}}, 77.5, 30, 10, 1, wh);
            side[s] << cj << xs;
            stock[0][w] += q - 3;
            stock[1][w] += 2 - 1;
            payable += q * (10 + i % 3) + 15 - 7;
            receivable += 77.5 - 30;
        }
    }

    const QString go = folder() + QStringLiteral("/go");
    auto a = child(QStringLiteral("approve:") + side[0].join(','), go);
    auto b = child(QStringLiteral("approve:") + side[1].join(','), go);
    a->start();
    b->start();
    std::string outA, outB;
    for (auto [p, out] : {std::pair{a.get(), &outA}, std::pair{b.get(), &outB}}) {
        while (out->find("ready") == std::string::npos && p->waitForReadyRead(60000))
            *out += output(*p);
        ASSERT_NE(out->find("ready"), std::string::npos) << *out;
    }
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    outA += output(*a);
    outB += output(*b);
    ASSERT_EQ(a->exitStatus(), QProcess::NormalExit) << outA;
    ASSERT_EQ(b->exitStatus(), QProcess::NormalExit) << outB;
    EXPECT_EQ(a->exitCode(), 0) << outA;
    EXPECT_EQ(b->exitCode(), 0) << outB;

    EXPECT_EQ(scalar("select count(*) from jxc_jhd where j_status=1"), QString::number(2 * perSide));
    EXPECT_EQ(scalar("select count(*) from jxc_lsxsd where ls_status=1"), QString::number(2 * perSide));
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist"), QString::number(8 * perSide));
    const char* goods[] = {"G001", "G002"};
    const char* whs[] = {"100001", "100002"};
    for (int g = 0; g < 2; ++g) {
        for (int w = 0; w < 2; ++w)
            EXPECT_NEAR(num(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='%1' and ck_sn='%2'")
                                .arg(QLatin1String(goods[g]), QLatin1String(whs[w]))),
                        stock[g][w], 1e-9)
                << goods[g] << "@" << whs[w];
        EXPECT_NEAR(num(QStringLiteral("select g_kc from jxc_goods where g_sn='%1'").arg(QLatin1String(goods[g]))),
                    stock[g][0] + stock[g][1], 1e-9);
    }
    EXPECT_NEAR(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), payable, 1e-9);
    EXPECT_NEAR(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), receivable, 1e-9);
    expectConsistent();

    // The running columns are those a walk of the whole ledger gives.
    const QString posted = snapshot();
    db::Transaction t(accountDb());
    for (const char* g : goods)
        for (const char* w : whs)
            ledger::recalcPair(QLatin1String(g), QLatin1String(w), QStringLiteral("0000-00-00"));
    t.commit();
    EXPECT_EQ(snapshot().toStdString(), posted.toStdString());
}

}  // namespace
