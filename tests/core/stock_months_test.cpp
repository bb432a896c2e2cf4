// The ledger's kept month figures against the ledger itself: after
// postings, back-dated postings, un-approvals, a recalculation, rows mended
// by hand and two workstations writing, the movement summary read through
// them equals a walk of the ledger's rows for whole months, a year, all
// time and periods that start or end inside a month; and a book that gets
// them on opening gets the same figures the writers kept.
#include "core/kept/docfigures.h"
#include "core/kept/goodsmonths.h"
#include "core/kept/goodsspans.h"
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/kept/stockmonths.h"
#include "core/stocksync.h"
#include "core/kept/warehousemonths.h"
#include "core/schema.h"
#include "engine_support.h"
#include "reports/fhcb.h"
#include "reports/jxcmx.h"
#include "reports/movementsummary.h"
#include "reports/xsmltj.h"
#include "support/workstation.h"

#include <QMap>
#include <cmath>
#include <optional>

namespace {

// One goods' line of the summary: opening qty/amount, in, out, closing.
using Figures = std::array<double, 8>;

class StockMonths : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        curRoleSn = QStringLiteral("100001");
        // the list shows goods of a class
        exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('01','五金')");
        exec("update jxc_goods set gc_sn='01'");
    }

    // The summary of a period as a walk of the ledger's rows finds it: each
    // row of the period counted in or out by its kind, each goods'
    // warehouses' running figures before the period and at its end.
    static QMap<QString, Figures> walked(const QString& from, const QString& to, bool periodOnly)
    {
        QMap<QString, Figures> out;
        QSet<QString> moved;
        QMap<QPair<QString, QString>, std::pair<QString, std::array<double, 2>>> opening, closing;
        const QString end = to + " 23:59:59";
        for (const auto& r : accountDb()
                                 .query("select g_sn,ck_sn,gl_kdrq,gl_flag,gl_sl,gl_zje,gl_kc,gl_kczje from "
                                        "jxc_goodslist order by g_sn,ck_sn,gl_kdrq,id")
                                 .rows) {
            const QString g = r[0].toString().toUpper(), date = r[2].toString(), flag = r[3].toString();
            const double qty = r[4].toDouble(), amount = r[5].toDouble();
            if (date > end)
                continue;
            const QPair<QString, QString> pair{g, r[1].toString().toUpper()};
            closing[pair] = {g, {r[6].toDouble(), r[7].toDouble()}};
            if (date < from) {
                opening[pair] = {g, {r[6].toDouble(), r[7].toDouble()}};
                continue;
            }
            moved.insert(g);
            Figures& f = out[g];
            // an opening row (the period closing's) in as it stands
            if (flag == "qc") {
                f[2] += qty;
                f[3] += amount;
                continue;
            }
            // purchases and customer returns in, sales and purchase returns out
            const bool in = flag == "cj" || flag == "xt" || (flag == "xs" && qty < 0);
            f[in ? 2 : 4] += std::abs(qty);
            f[in ? 3 : 5] += std::abs(amount);
        }
        for (auto it = closing.cbegin(); it != closing.cend(); ++it)
            if (!periodOnly || moved.contains(it->first)) {
                out[it->first][6] += it->second[0];
                out[it->first][7] += it->second[1];
            }
        for (auto it = opening.cbegin(); it != opening.cend(); ++it)
            if (out.contains(it->first)) {
                out[it->first][0] += it->second[0];
                out[it->first][1] += it->second[1];
            }
        return out;
    }

    static QMap<QString, Figures> summarised(const QString& from, const QString& to, bool periodOnly)
    {
        movementsummary::Filter f;
        f.from = from;
        f.to = to;
        f.periodOnly = periodOnly;
        movementsummary::fill(f);
        QMap<QString, Figures> out;
        for (const auto& r : accountDb()
                                 .query("select g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,"
                                        "hz_glkczje from jxc_jxchz where a_name=:op",
                                        db::Params::of({{"op", curAdminName}}))
                                 .rows) {
            Figures& f = out[r[0].toString().toUpper()];
            for (int i = 0; i < 8; ++i)
                f[size_t(i)] = r[i + 1].toDouble();
        }
        return out;
    }

    // The same read as the list reads it goods by goods (empty when the
    // list would use the work rows instead).
    static std::optional<QMap<QString, Figures>> readLazily(const QString& from, const QString& to, bool periodOnly)
    {
        movementsummary::Filter f;
        f.from = from;
        f.to = to;
        f.periodOnly = periodOnly;
        return readLazily(f);
    }
    static std::optional<QMap<QString, Figures>> readLazily(const movementsummary::Filter& f)
    {
        if (!movementsummary::lazy(f))
            return std::nullopt;
        db::Params p;
        p.named = movementsummary::listValues(f);
        QMap<QString, Figures> out;
        for (const auto& r : accountDb()
                                 .queryNative("select g_sn,gl_kc,gl_kczje,rksl,rkzje,cksl,ckzje,glkc,glkczje from (" +
                                                  movementsummary::lazySql(f) + ")",
                                              p)
                                 .rows) {
            Figures& g = out[r[0].toString().toUpper()];
            for (int i = 0; i < 8; ++i)
                g[size_t(i)] = r[i + 1].toDouble();
        }
        return out;
    }

    // The footer of the list read goods by goods: its count and sums, as
    // the footer adds them up (empty when the list uses the work rows).
    static std::optional<std::array<double, 9>> footer(const QString& from, const QString& to, bool periodOnly)
    {
        movementsummary::Filter f;
        f.from = from;
        f.to = to;
        f.periodOnly = periodOnly;
        return footer(f);
    }
    static std::optional<std::array<double, 9>> footer(const movementsummary::Filter& f)
    {
        if (!movementsummary::lazy(f))
            return std::nullopt;
        db::Params p;
        p.named = movementsummary::listValues(f);
        const QVector<QVariant> r =
            accountDb()
                .queryNative("select total(" + movementsummary::countField() +
                                 "),total(gl_kc),total(gl_kczje),total(rksl),total(rkzje),total(cksl),"
                                 "total(ckzje),total(glkc),total(glkczje) from (" +
                                 movementsummary::totalsSql(f) + ")",
                             p)
                .rows.value(0);
        std::array<double, 9> out{};
        for (size_t i = 0; i < 9; ++i)
            out[i] = r.value(int(i)).toDouble();
        return out;
    }

    // The pairs whose stock rows disagree with the balance of their last
    // ledger row, as a walk of the ledger finds them: "goods/warehouse".
    static QStringList disagreeingWalked()
    {
        QMap<QString, double> stock, balance;
        for (const auto& r : accountDb().query("select g_sn,ck_sn,kc_sl from jxc_kcsp").rows)
            stock[r[0].toString().toUpper() + "/" + r[1].toString().toUpper()] += r[2].toDouble();
        QMap<QString, QVariant> last;
        for (const auto& r : accountDb()
                                 .query("select g_sn,ck_sn,gl_kc from jxc_goodslist where ck_sn is not null order by "
                                        "gl_kdrq,id")
                                 .rows)
            last[r[0].toString().toUpper() + "/" + r[1].toString().toUpper()] = r[2];
        QStringList out;
        for (auto it = stock.cbegin(); it != stock.cend(); ++it)
            if (last.contains(it.key()) && !last[it.key()].isNull() &&
                std::abs(it.value() - last[it.key()].toDouble()) > 1e-7)
                out << it.key();
        return out;
    }

    static QStringList disagreeingChecked()
    {
        QStringList out;
        for (const qint64 id : stocksync::disagreeingRows({}, 2))
            out << getScalar(QStringLiteral("select upper(g_sn)+'/'+upper(ck_sn) from jxc_goodslist where id=%1")
                                 .arg(id));
        out.sort();
        return out;
    }

    // The footers of the movement detail, the sales margins and the issue
    // costs, as they add up (the kept document figures), against the rows
    // their lists read: for a month, all time, a warehouse and a customer;
    // the lines and the summaries per goods and party.
    static void expectFootersMatchTheirLists()
    {
        const QString customer = scalar("select min(ghs_sn) from jxc_goodslist where gl_flag='xs'");
        const struct {
            const char* from;
            const char* to;
            QString warehouse, party;
        } filters[] = {{"2026-01-01", "2026-01-31", {}, {}},
                       {"2000-01-01", "2026-12-31", {}, {}},
                       {"2000-01-01", "2026-12-31", "100002", {}},
                       {"2000-01-01", "2026-12-31", {}, customer}};
        for (const auto& [d, view] : {std::pair{TF_Jxcmx::desc(), 0}, std::pair{TF_Xsmltj::desc(), 0},
                                      std::pair{TF_Fhcb::desc(), 0}, std::pair{TF_Xsmltj::desc(), 1},
                                      std::pair{TF_Fhcb::desc(), 1}}) {
            const StatView& v = d.views[view];
            for (const auto& c : filters) {
                SCOPED_TRACE(d.caption.toStdString() + " " + v.caption.toStdString() + " " + c.from + " " +
                             c.warehouse.toStdString() + " " + c.party.toStdString());
                StatFilter f;
                f.date1 = c.from;
                f.date2 = c.to;
                f.warehouse = c.warehouse;
                f.partyCode = c.party;
                const QString totals = v.totalsSql(f);
                EXPECT_EQ(totals.contains("jxc_docfigures"), docfigures::kept());
                db::Params p = db::Params::of({{"d1", f.date1}, {"d2", f.date2 + " 23:59:59"}, {"key", "%%"},
                                               {"party", f.partySn()}, {"ck", f.warehouse}});
                // the period's whole months, as every statistics window binds them
                p.named.insert(goodsmonths::periodValues(QDate::fromString(f.date1, Qt::ISODate),
                                                         QDate::fromString(f.date2, Qt::ISODate), true));
                QString listed = "select count(*)", added = "select coalesce(sum(df_rows),0)";
                for (const QString& field : v.totalsFields) {
                    listed += ",total(" + field + ")";
                    added += ",total(" + field + ")";
                }
                const QVector<QVariant> want =
                    accountDb().queryNative(listed + " from (" + accountDb().translate(v.sql(f)).value(0) + ")", p)
                        .rows.value(0);
                const QVector<QVariant> have =
                    accountDb().queryNative(added + " from (" + accountDb().translate(totals).value(0) + ")", p)
                        .rows.value(0);
                ASSERT_EQ(have.size(), want.size());
                for (int i = 0; i < want.size(); ++i)
                    EXPECT_NEAR(have[i].toDouble(), want[i].toDouble(), 1e-6) << "#" << i;
            }
        }
    }

    // Kept sums against the sums a walk finds, key by key: every walked key
    // kept with its figures; a kept key the walk lacks holds only zeros
    // (a span or month whose rows all went may keep its emptied sums).
    template <size_t N>
    static void expectSumsAgree(const QMap<QString, std::array<double, N>>& kept,
                                const QMap<QString, std::array<double, N>>& walked)
    {
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (!walked.contains(it.key())) {
                for (const double v : it.value())
                    EXPECT_NEAR(v, 0, 1e-6) << it.key().toStdString();
            }
        for (auto it = walked.cbegin(); it != walked.cend(); ++it) {
            ASSERT_TRUE(kept.contains(it.key())) << it.key().toStdString();
            for (size_t i = 0; i < N; ++i)
                EXPECT_NEAR(kept[it.key()][i], it.value()[i], 1e-6) << it.key().toStdString() << " #" << i;
        }
    }

    // The warehouses' month sums as a walk of the month figures finds them:
    // each warehouse and month's receipts and issues, and the change of its
    // goods' balances there against each pair's month before.
    static void expectWarehouseSumsMatchTheMonths()
    {
        if (!warehousemonths::kept())
            return;
        QMap<QString, std::array<double, 8>> want;
        QString pair;
        double before[2] = {};
        for (const auto& r : accountDb()
                                 .queryNative("select upper(g_sn),upper(ck_sn),sm_nowh,sm_month,sm_rksl,sm_rkje,"
                                              "sm_rkcb,sm_cksl,sm_ckje,sm_ckcb,sm_kc,sm_kczje from jxc_stockmonth "
                                              "order by 1,2,3,4")
                                 .rows) {
            std::array<double, 8>& w =
                want[r[1].toString() + "/" + r[2].toString() + "/" + r[3].toString()];
            for (int i = 0; i < 6; ++i)
                w[size_t(i)] += r[4 + i].toDouble();
            if (r[2].toInt() != 0 || r[0].toString() == "00000000")
                continue;
            const QString p = r[0].toString() + "/" + r[1].toString();
            if (p != pair)
                before[0] = before[1] = 0;
            pair = p;
            for (int i = 0; i < 2; ++i) {
                w[size_t(6 + i)] += r[10 + i].toDouble() - before[i];
                before[i] = r[10 + i].toDouble();
            }
        }
        QMap<QString, std::array<double, 8>> have;
        for (const auto& r : accountDb()
                                 .queryNative("select upper(ck_sn),wm_nowh,wm_month,wm_rksl,wm_rkje,wm_rkcb,wm_cksl,"
                                              "wm_ckje,wm_ckcb,wm_kc,wm_kczje from jxc_warehousemonth")
                                 .rows) {
            std::array<double, 8>& h = have[r[0].toString() + "/" + r[1].toString() + "/" + r[2].toString()];
            for (int i = 0; i < 8; ++i)
                h[size_t(i)] = r[3 + i].toDouble();
        }
        expectSumsAgree(have, want);
    }

    // The goods' months of movement as a walk of the month figures finds
    // them: every month with a row of the goods, the next such month and
    // whether the goods holds stock by then; and their sums by
    // month and next with the goods' stock then (each stock-holding pair's
    // last month up to it).
    static void expectGoodsSpansMatchTheMonths()
    {
        if (!goodsspans::kept())
            return;
        QMap<QString, QMap<QString, std::array<double, 4>>> goods;   // goods -> month -> rows, kc, kczje, holds
        QMap<QString, QMap<QString, std::pair<double, double>>> pairs;   // goods/warehouse -> month -> running
        for (const auto& r : accountDb()
                                 .queryNative("select upper(g_sn),upper(ck_sn),sm_nowh,sm_month,sm_kc,sm_kczje from "
                                              "jxc_stockmonth")
                                 .rows) {
            goods[r[0].toString()][r[3].toString()][0] += 1;
            if (r[2].toInt() == 0 && r[0].toString() != "00000000") {
                goods[r[0].toString()][r[3].toString()][3] = 1;
                pairs[r[0].toString() + "/" + r[1].toString()][r[3].toString()] = {r[4].toDouble(), r[5].toDouble()};
            }
        }
        QStringList want;
        QMap<QString, std::array<double, 4>> sums;
        for (auto g = goods.begin(); g != goods.end(); ++g) {
            const QStringList months = g->keys();
            bool holds = false;   // a stock-holding row up to the month
            for (int i = 0; i < months.size(); ++i) {
                std::array<double, 4>& m = (*g)[months[i]];
                holds = holds || m[3] != 0;
                for (auto p = pairs.cbegin(); p != pairs.cend(); ++p) {
                    if (!p.key().startsWith(g.key() + "/"))
                        continue;
                    // the pair's last month up to this one
                    auto last = p->upperBound(months[i]);
                    if (last == p->cbegin())
                        continue;
                    --last;
                    m[1] += last->first;
                    m[2] += last->second;
                }
                const QString next = i + 1 < months.size() ? months[i + 1] : QString(goodsspans::noNext());
                want << QStringLiteral("%1 %2 %3 %4").arg(g.key(), months[i], next).arg(holds ? 1 : 0);
                std::array<double, 4>& s = sums[months[i] + " " + next];
                s[0] += 1;
                s[1] += holds ? 1 : 0;
                s[2] += m[1];
                s[3] += m[2];
            }
        }
        QStringList have;
        for (const auto& r : accountDb()
                                 .queryNative("select upper(g_sn),gs_month,gs_next,gs_stock from jxc_goodsspan "
                                              "order by 1,2")
                                 .rows)
            have << QStringLiteral("%1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString()).arg(r[3].toInt());
        EXPECT_EQ(have.join("\n").toStdString(), want.join("\n").toStdString());
        QMap<QString, std::array<double, 4>> added;
        for (const auto& r :
             accountDb().queryNative("select gs_month,gs_next,gs_goods,gs_stock,gs_kc,gs_kczje from jxc_goodsspansum")
                 .rows)
            added[r[0].toString() + " " + r[1].toString()] = {r[2].toDouble(), r[3].toDouble(), r[4].toDouble(),
                                                              r[5].toDouble()};
        expectSumsAgree(added, sums);

        // each warehouse's pairs by month and the pair's next: how many,
        // how many hold stock, and their running figures
        QMap<QString, std::array<double, 4>> pairSums;
        QString pair, at;
        std::array<double, 4> share{};
        const auto stand = [&](const QString& next) {
            if (pair.isEmpty())
                return;
            std::array<double, 4>& w = pairSums[pair.section('/', 1) + " " + at + " " + next];
            for (size_t i = 0; i < 4; ++i)
                w[i] += share[i];
        };
        for (const auto& r : accountDb()
                                 .queryNative("select upper(g_sn),upper(ck_sn),sm_month,sm_kc,sm_kczje from "
                                              "jxc_stockmonth where sm_nowh=0 order by 1,2,3")
                                 .rows) {
            const QString p = r[0].toString() + "/" + r[1].toString();
            stand(p == pair ? r[2].toString() : QString(goodsspans::noNext()));
            pair = p;
            at = r[2].toString();
            const bool stock = r[0].toString() != "00000000";
            share = {1, stock ? 1.0 : 0.0, stock ? r[3].toDouble() : 0, stock ? r[4].toDouble() : 0};
        }
        stand(goodsspans::noNext());
        QMap<QString, std::array<double, 4>> kept;
        for (const auto& r : accountDb()
                                 .queryNative("select upper(ck_sn),gs_month,gs_next,gs_pairs,gs_stock,gs_kc,gs_kczje "
                                              "from jxc_goodsspanwh")
                                 .rows)
            kept[r[0].toString() + " " + r[1].toString() + " " + r[2].toString()] = {
                r[3].toDouble(), r[4].toDouble(), r[5].toDouble(), r[6].toDouble()};
        expectSumsAgree(kept, pairSums);
    }

    // Every period of the table agrees, goods by goods, figure by figure,
    // and so do the footers and the stock check.
    static void expectSummariesMatchTheLedger(const char* after)
    {
        SCOPED_TRACE(after);
        expectWarehouseSumsMatchTheMonths();
        expectGoodsSpansMatchTheMonths();
        EXPECT_EQ(disagreeingChecked(), disagreeingWalked());
        expectFootersMatchTheirLists();
        struct Period {
            const char* from;
            const char* to;
            bool periodOnly;
        };
        const Period periods[] = {
            {"2026-01-01", "2026-01-31", true},    // a whole month
            {"2025-01-01", "2025-12-31", true},    // a year
            {"2000-01-01", "2026-03-31", true},    // all time
            {"2025-12-15", "2026-02-14", true},    // from and to inside months
            {"2026-01-03", "2026-01-20", true},    // inside one month
            {"2025-12-31", "2025-12-31", true},    // the last day of a month
            {"2026-02-01", "2026-02-28", false},   // every goods with stock
            {"2025-11-10", "2026-01-31", false},
        };
        // as the book is, and among many goods that never moved (the few
        // that did are then sought one by one)
        for (const bool quietGoods : {false, true}) {
            SCOPED_TRACE(quietGoods ? "among quiet goods" : "");
            if (quietGoods)
                for (int i = 0; i < 20; ++i)
                    exec(QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('Q%1','静止')").arg(i));
            for (const Period& p : periods) {
                SCOPED_TRACE(std::string(p.from) + " " + p.to + (p.periodOnly ? "" : " all goods"));
                const QMap<QString, Figures> want = walked(p.from, p.to, p.periodOnly);
                // the work rows, and the list reading each goods as it reaches it
                const auto lazily = readLazily(p.from, p.to, p.periodOnly);
                EXPECT_EQ(lazily.has_value(), stockmonths::kept());
                for (const QMap<QString, Figures>& have : {summarised(p.from, p.to, p.periodOnly),
                                                           lazily.value_or(want)}) {
                    EXPECT_EQ(have.keys(), want.keys());
                    for (auto it = want.cbegin(); it != want.cend(); ++it)
                        for (size_t i = 0; i < 8; ++i)
                            EXPECT_NEAR(have.value(it.key())[i], it.value()[i], 1e-6)
                                << it.key().toStdString() << " #" << i;
                }
                std::array<double, 9> sums{double(want.size())};
                for (const Figures& g : want)
                    for (size_t i = 0; i < 8; ++i)
                        sums[i + 1] += g[i];
                const auto totals = footer(p.from, p.to, p.periodOnly);
                EXPECT_EQ(totals.has_value(), stockmonths::kept());
                for (size_t i = 0; i < 9; ++i)
                    EXPECT_NEAR(totals.value_or(sums)[i], sums[i], 1e-6) << "footer #" << i;
            }
            if (quietGoods)
                exec("delete from jxc_goods where g_sn like 'Q%'");
        }
    }

    static QStringList keptRows()
    {
        return rows("select g_sn,ck_sn,sm_nowh,sm_month,sm_rows,round(sm_rksl,6),round(sm_rkje,6),round(sm_rkcb,6),"
                    "round(sm_cksl,6),round(sm_ckje,6),round(sm_ckcb,6),sm_lastrq,sm_lastid,sm_kc,sm_kczje from "
                    "jxc_stockmonth order by 1,2,3,4");
    }
};

TEST_F(StockMonths, SummaryEqualsTheLedgerThroughEveryKindOfWrite)
{
    const DocKindDef& receipt = dockinds::byKey("CJ");
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
    purchaseDoc("CJ", "CJ2", "2025-12-28", {{"G002", 4, 48}}, 48, 0, 1, "100002");
    purchaseDoc("CJ", "CJ3", "2026-02-10", {{"G001", 5, 60}}, 60, 0, 1, "100002");
    for (const char* n : {"CJ1", "CJ2", "CJ3"})
        ASSERT_TRUE(approvePurchaseReceipt(n));
    saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
    saleDoc("XS", "XS2", "2026-03-02", {{"G001", 2, 30}}, 30, 0, 12, 1, "100002");
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approveSale("XS2"));
    // a stock row off its balance, which the postings carry on
    exec("update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G002'");
    expectSummariesMatchTheLedger("postings");

    // a receipt dated before the sales rewrites their running figures
    purchaseDoc("CJ", "CJ4", "2025-12-31", {{"G001", 4, 32}}, 32, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ4"));
    expectSummariesMatchTheLedger("back-dated receipt");

    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectSummariesMatchTheLedger("sale un-approved");

    // while this workstation's operator is asked, another approves a
    // back-dated receipt into the same goods
    purchaseDoc("CJ", "CJ5", "2026-01-20", {{"G001", 7, 77}, {"G003", 2, 20}}, 97, 0);
    Workstation other;
    const docs::Outcome o = docs::unapprove(receipt, "CJ1", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approvePurchaseReceipt("CJ5"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectSummariesMatchTheLedger("two workstations");

    // running figures spoilt by hand, then recalculated
    exec("update jxc_goodslist set gl_kc=0,gl_kczje=0 where g_sn='G001'");
    expectSummariesMatchTheLedger("running figures spoilt");
    ledgertools::recalcLedger("2025-01-01", "-1");
    expectSummariesMatchTheLedger("recalculated");

    // rows mended by hand: one moved to another month and warehouse, one
    // without a warehouse, one deleted
    exec("update jxc_goodslist set gl_kdrq='2026-02-03',ck_sn='100002' where gl_djh='CJ4'");
    exec("update jxc_goodslist set gl_zje=gl_zje*2 where gl_djh='CJ5' and g_sn='G003'");
    exec("delete from jxc_goodslist where gl_djh='CJ2'");
    exec("update jxc_goodslist set g_name=null where gl_djh='XS2'");
    ledgertools::recalcLedger("2025-01-01", "-1");
    expectSummariesMatchTheLedger("rows mended");

    // a book that gets the figures on opening gets what the writers kept
    const auto dropTriggers = [] {
        for (const auto& t : accountDb().queryNative("select name from sqlite_master where type='trigger' and name "
                                                     "like 'jxc_kept_%'").rows)
            accountDb().execNative("drop trigger " + t.value(0).toString());
        accountDb().invalidateSchema();
    };
    const QStringList kept = keptRows();
    ASSERT_FALSE(kept.isEmpty());
    dropTriggers();
    accountDb().execNative("drop table jxc_stockmonth");
    upgradeDatabase();
    EXPECT_EQ(keptRows(), kept);
    expectSummariesMatchTheLedger("figures made on opening");

    // figures no longer kept (a ledger made again by an older program) are
    // not read: the ledger's rows answer
    dropTriggers();
    exec("delete from jxc_goodslist where gl_djh='CJ5' and g_sn='G003'");
    expectSummariesMatchTheLedger("figures no longer kept");
}

// The period closing folds the closed months into one opening row per
// goods and warehouse; the figures are made again from what stays.
TEST_F(StockMonths, PeriodClosingMakesTheFiguresAgain)
{
    ASSERT_NO_FATAL_FAILURE(tradeAroundTheYearEnd());
    settlePeriod("2025-12-31");
    EXPECT_TRUE(stockmonths::kept());
    expectSummariesMatchTheLedger("closed");
    // and they are kept again from the next posting on
    saleDoc("XS", "XS3", "2026-01-20", {{"G001", 2, 30}}, 30, 0, 10);
    ASSERT_TRUE(approveSale("XS3"));
    expectSummariesMatchTheLedger("posted after closing");
}

// A book whose triggers are of another form (an earlier program's) gets
// this program's on opening; the figures kept stay and are kept on.
TEST_F(StockMonths, TriggersOfAnotherFormAreMadeAgainOnOpening)
{
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    const QStringList kept = keptRows();
    // a book whose triggers are this program's keeps them as they are
    const auto triggers = [] {
        return rows("select rowid,name,sql from sqlite_master where type='trigger' order by rowid");
    };
    const QStringList current = triggers();
    upgradeDatabase();
    EXPECT_EQ(triggers(), current);
    accountDb().execNative("create trigger jxc_stockmonth_ins after insert on jxc_goodslist begin select 1; end");
    accountDb().invalidateSchema();
    upgradeDatabase();
    EXPECT_EQ(keptRows(), kept);
    purchaseDoc("CJ", "CJ2", "2025-12-02", {{"G001", 4, 48}, {"G002", 2, 20}}, 68, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    expectSummariesMatchTheLedger("triggers made again");
}

// A book cleared of its business starts its figures empty, and a book
// made again keeps them from its first row.
TEST_F(StockMonths, ClearedBookStartsItsFiguresEmpty)
{
    purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    ASSERT_FALSE(keptRows().isEmpty());
    clearBusinessData();
    EXPECT_TRUE(keptRows().isEmpty());
    purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G002", 3, 30}}, 30, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    expectSummariesMatchTheLedger("cleared");
}

// The footer adds up the goods the list shows, whatever it leaves out:
// goods gone or without a class, another class asked, another warehouse,
// goods that did not move; for whole months and periods inside them.
TEST_F(StockMonths, FooterAddsUpTheGoodsListed)
{
    exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('02','工具')");
    exec("update jxc_goods set gc_sn='02' where g_sn='G003'");
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}, {"G003", 5, 50}}, 216, 0);
    purchaseDoc("CJ", "CJ2", "2025-12-28", {{"G002", 4, 48}, {"G003", 2, 22}}, 70, 0, 1, "100002");
    purchaseDoc("CJ", "CJ3", "2026-02-10", {{"G001", 5, 60}}, 60, 0, 1, "100002");
    for (const char* n : {"CJ1", "CJ2", "CJ3"})
        ASSERT_TRUE(approvePurchaseReceipt(n));
    saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G003", 1, 15}}, 60, 0, 10);
    saleDoc("XS", "XS2", "2026-02-12", {{"G002", 2, 30}}, 30, 0, 12, 1, "100002");
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approveSale("XS2"));

    const struct {
        const char* from;
        const char* to;
        const char* warehouse;
        const char* classCode;
    } filters[] = {{"2026-01-01", "2026-01-31", "-1", ""},         {"2025-01-01", "2026-12-31", "-1", ""},
                   {"2026-02-01", "2026-02-28", "100002", ""},     {"2025-12-10", "2026-02-11", "-1", ""},
                   {"2025-12-10", "2026-02-11", "100002", ""},     {"2026-01-01", "2026-03-31", "-1", "01"},
                   {"2026-02-01", "2026-02-28", "-1", ""}};
    const struct {
        const char* what;
        const char* sql;
    } books[] = {{"as posted", "select 1"},
                 {"a goods gone", "delete from jxc_goods where g_sn='G002'"},
                 {"a goods' class gone", "delete from jxc_goodsclass where gc_sn='02'"}};
    // the footer of the filter against the sums of the goods listed; how
    // many goods were listed
    const auto expectFooterAddsUp = [&](const auto& c, bool periodOnly, bool ownWarehouse) {
        movementsummary::Filter f;
        f.from = c.from;
        f.to = c.to;
        if (ownWarehouse)
            f.warehouse = c.warehouse;
        f.classCode = c.classCode;
        f.periodOnly = periodOnly;
        const auto listed = readLazily(f);
        const auto totals = footer(f);
        EXPECT_TRUE(listed && totals);
        if (!listed || !totals)
            return qsizetype(0);
        std::array<double, 9> want{double(listed->size())};
        for (const Figures& g : *listed)
            for (size_t i = 0; i < 8; ++i)
                want[i + 1] += g[i];
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR((*totals)[i], want[i], 1e-6) << "#" << i;
        return listed->size();
    };
    for (const auto& book : books) {
        exec(book.sql);
        for (const auto& c : filters)
            for (const bool periodOnly : {true, false}) {
                SCOPED_TRACE(std::string(book.what) + " " + c.from + ".." + c.to + " " + c.warehouse + " " +
                             c.classCode + (periodOnly ? "" : " every goods"));
                expectFooterAddsUp(c, periodOnly, true);
            }
        // an operator held to the warehouses he is named in
        if (std::string(book.what) != "as posted")
            continue;
        exec(QStringLiteral("update jxc_ckxx set ck_asn=case when ck_sn='100002' then '%1' else '' end")
                 .arg(curAdminSn));
        sysParams.cs_cgyh = "1";
        curRoleSn = "100002";
        qsizetype shown = 0;
        for (const auto& c : filters)
            for (const bool periodOnly : {true, false}) {
                if (std::string(c.warehouse) != "-1")
                    continue;
                SCOPED_TRACE(std::string("held to a warehouse ") + c.from + ".." + c.to + " " + c.classCode +
                             (periodOnly ? "" : " every goods"));
                shown += expectFooterAddsUp(c, periodOnly, false);
            }
        EXPECT_GT(shown, 0);
        sysParams.cs_cgyh = "0";
        curRoleSn = "100001";
    }
}

}  // namespace
