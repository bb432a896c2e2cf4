// The kept last balance of every goods/warehouse pair against the ledger
// itself: after postings, a back-dated posting, an un-approval, two
// workstations writing, a recalculation, rows mended by hand, a book that
// gets the table on opening and a period closing, each pair holds its last
// ledger row and the stock check lists exactly the pairs a walk of the
// ledger finds off their stock rows.
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/schema.h"
#include "core/kept/keptfigures.h"
#include "core/kept/stockbalances.h"
#include "core/stocksync.h"
#include "engine_support.h"
#include "support/workstation.h"

#include <QMap>
#include <cmath>

namespace {

// A pair's last row: its date, id and balance, as text.
using Last = QStringList;

class StockBalances : public EngineFixture {
protected:
    static QString pairOf(const QVariant& goods, const QVariant& warehouse)
    {
        return goods.toString().toUpper() + "/" + warehouse.toString().toUpper();
    }

    // Each pair's last row as a walk of the ledger's rows finds it: the
    // latest date (a row without one before any dated row), then the
    // highest id.
    static QMap<QString, Last> walked()
    {
        QMap<QString, std::tuple<bool, QString, qint64, QVariant>> last;
        for (const auto& r : accountDb()
                                 .query("select g_sn,ck_sn,gl_kdrq,id,gl_kc from jxc_goodslist where g_sn is not "
                                        "null and ck_sn is not null")
                                 .rows) {
            const auto row = std::make_tuple(!r[2].isNull(), r[2].toString(), r[3].toLongLong(), r[4]);
            const QString pair = pairOf(r[0], r[1]);
            const auto it = last.constFind(pair);
            if (it == last.cend() || std::tie(std::get<0>(row), std::get<1>(row), std::get<2>(row)) >
                                         std::tie(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it)))
                last[pair] = row;
        }
        QMap<QString, Last> out;
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            out[it.key()] = {std::get<0>(*it) ? std::get<1>(*it) : "(none)", QString::number(std::get<2>(*it)),
                             db::valueText(std::get<3>(*it))};
        return out;
    }

    static QMap<QString, Last> kept()
    {
        QMap<QString, Last> out;
        for (const auto& r :
             accountDb().query("select g_sn,ck_sn,sb_lastrq,sb_lastid,sb_kc from jxc_stockbalance").rows) {
            EXPECT_FALSE(out.contains(pairOf(r[0], r[1]))) << pairOf(r[0], r[1]).toStdString();
            out[pairOf(r[0], r[1])] = {r[2].isNull() ? "(none)" : r[2].toString(), r[3].toString(),
                                       db::valueText(r[4])};
        }
        return out;
    }

    // The pairs whose summed stock rows are off the balance of their last
    // row, as the walk finds them and as the check does.
    static QStringList offWalked()
    {
        QMap<QString, double> stock;
        for (const auto& r : accountDb().query("select g_sn,ck_sn,kc_sl from jxc_kcsp").rows)
            stock[pairOf(r[0], r[1])] += r[2].toDouble();
        const QMap<QString, Last> last = walked();
        QStringList out;
        for (auto it = stock.cbegin(); it != stock.cend(); ++it)
            if (last.contains(it.key()) && last[it.key()][2] != "" &&
                std::abs(it.value() - last[it.key()][2].toDouble()) > 1e-7)
                out << it.key();
        return out;
    }

    static QStringList offChecked()
    {
        QStringList out;
        for (const qint64 id : stocksync::disagreeingRows({}, 2))
            out << pairOf(scalar(QStringLiteral("select g_sn from jxc_goodslist where id=%1").arg(id)),
                          scalar(QStringLiteral("select ck_sn from jxc_goodslist where id=%1").arg(id)));
        out.sort();
        return out;
    }

    static void expectKeptIsTheLedger(const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(stockbalances::kept());
        const QMap<QString, Last> want = walked();
        EXPECT_EQ(kept(), want);
        EXPECT_EQ(offChecked(), offWalked());
    }
};

TEST_F(StockBalances, KeptThroughEveryKindOfWrite)
{
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
    purchaseDoc("CJ", "CJ2", "2025-12-28", {{"G002", 4, 48}}, 48, 0, 1, "100002");
    purchaseDoc("CJ", "CJ3", "2026-02-10", {{"G001", 5, 60}}, 60, 0, 1, "100002");
    for (const char* n : {"CJ1", "CJ2", "CJ3"})
        ASSERT_TRUE(approvePurchaseReceipt(n));
    saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
    saleDoc("XS", "XS2", "2026-03-02", {{"G001", 2, 30}}, 30, 0, 12);
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approveSale("XS2"));
    // stock rows off their balance, which the postings carry on
    exec("update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G002'");
    expectKeptIsTheLedger("postings");
    ASSERT_EQ(offChecked().size(), 2);

    // a receipt dated before the sales rewrites their running figures
    purchaseDoc("CJ", "CJ4", "2025-12-31", {{"G001", 4, 32}}, 32, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ4"));
    expectKeptIsTheLedger("back-dated receipt");

    // the pair's last row goes: the one before takes its place
    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS2", [](const QString&) { return true; }).ok());
    expectKeptIsTheLedger("last sale un-approved");

    // while this workstation's operator is asked, another approves a
    // back-dated receipt into the same goods
    purchaseDoc("CJ", "CJ5", "2026-01-20", {{"G001", 7, 77}, {"G003", 2, 20}}, 97, 0);
    Workstation other;
    const docs::Outcome o = docs::unapprove(dockinds::byKey("CJ"), "CJ1", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approvePurchaseReceipt("CJ5"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectKeptIsTheLedger("two workstations");

    // running figures spoilt by hand, then recalculated
    exec("update jxc_goodslist set gl_kc=0,gl_kczje=0 where g_sn='G001'");
    expectKeptIsTheLedger("running figures spoilt");
    ASSERT_FALSE(offChecked().isEmpty());
    ledgertools::recalcLedger("2025-01-01", "-1");
    expectKeptIsTheLedger("recalculated");

    // rows mended by hand, each kept as it leaves or joins a pair
    const struct {
        const char* what;
        const char* sql;
    } mends[] = {
        {"moved to another day and warehouse", "update jxc_goodslist set gl_kdrq='2026-02-03',ck_sn='100002' where "
                                               "gl_djh='CJ4'"},
        {"the last row moved to an earlier day", "update jxc_goodslist set gl_kdrq='2025-10-01' where gl_djh='CJ3'"},
        {"a row without a date", "update jxc_goodslist set gl_kdrq=null where gl_djh='CJ5' and g_sn='G001'"},
        {"a pair with undated rows only", "update jxc_goodslist set gl_kdrq=null where g_sn='G003'"},
        {"a later undated row", "insert into jxc_goodslist (id,gl_flag,g_sn,ck_sn,gl_sl,gl_kc) select max(id)+1,'pd',"
                                "'G003','100001',1,3 from jxc_goodslist"},
        {"an undated row dated", "update jxc_goodslist set gl_kdrq='2026-01-21' where g_sn='G003' and gl_sl=2"},
        {"a new number", "update jxc_goodslist set id=id+1000 where gl_djh='CJ2'"},
        {"to another goods", "update jxc_goodslist set g_sn='G003' where gl_djh='XS1' and g_sn='G002'"},
        {"without a warehouse", "update jxc_goodslist set ck_sn=null where gl_djh='CJ3'"},
        {"a balance changed", "update jxc_goodslist set gl_kc=gl_kc+5 where gl_djh='CJ2'"},
        {"a pair's only row deleted", "delete from jxc_goodslist where gl_djh='CJ2'"},
        {"the warehouse given back", "update jxc_goodslist set ck_sn='100001' where gl_djh='CJ3'"},
        {"a code in other letters", "update jxc_goodslist set g_sn='g001' where gl_djh='CJ5'"},
    };
    for (const auto& m : mends) {
        exec(m.sql);
        expectKeptIsTheLedger(m.what);
    }

    // a book that gets the table on opening gets what the writers kept
    const QMap<QString, Last> before = kept();
    ASSERT_FALSE(before.isEmpty());
    keptfigures::pause({QStringLiteral("jxc_stockbalance")});
    EXPECT_FALSE(stockbalances::kept());
    upgradeDatabase();
    EXPECT_EQ(kept(), before);
    expectKeptIsTheLedger("made on opening");

    // a table no longer kept (a ledger made again by an older program) is
    // not read: the check asks the ledger
    exec("update jxc_kcsp set kc_sl=(select s.sb_kc from jxc_stockbalance s where s.g_sn=jxc_kcsp.g_sn and "
         "s.ck_sn=jxc_kcsp.ck_sn) where g_sn='G001' and ck_sn='100001'");
    ASSERT_FALSE(offChecked().contains("G001/100001"));
    keptfigures::pause({QStringLiteral("jxc_stockbalance")});
    exec("update jxc_goodslist set gl_kc=gl_kc-1 where g_sn='G001' and ck_sn='100001'");
    EXPECT_TRUE(offChecked().contains("G001/100001"));
    EXPECT_EQ(offChecked(), offWalked());
}

// The period closing folds the closed months into one opening row per pair
// and the table is made again from what stays; a cleared book starts it
// empty. Both keep it from the next posting on.
TEST_F(StockBalances, PeriodClosingAndClearingMakeItAgain)
{
    ASSERT_NO_FATAL_FAILURE(tradeAroundTheYearEnd());
    exec("update jxc_kcsp set kc_sl=kc_sl-1 where g_sn='G001' and ck_sn='100001'");
    settlePeriod("2025-12-31");
    expectKeptIsTheLedger("closed");
    saleDoc("XS", "XS3", "2026-01-20", {{"G001", 2, 30}}, 30, 0, 10);
    ASSERT_TRUE(approveSale("XS3"));
    expectKeptIsTheLedger("posted after closing");

    clearBusinessData();
    EXPECT_TRUE(kept().isEmpty());
    purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G002", 3, 30}}, 30, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    expectKeptIsTheLedger("cleared");
}

}  // namespace
