/*
 * Tests settlePeriod, which collapses the ledger rows up to a given day into carry-forward rows,
 * counts the approved documents of that time into jxc_nj and deletes the old documents. Both
 * fixtures fill the book with rows on either side of 2024-12-31: the first writes the running
 * figures by hand, the second lets the ledger code work them out. The tests read the positions,
 * settle, and read them again, so where each ledger ends is the measure they share. One test
 * settles through the TF_Nzjs window instead, with its answers queued beforehand.
 */
#include "admin_fixture.h"
#include "core/periodclose.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "shell/nzjs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QPushButton>

namespace {

// Stock, value and average per goods and warehouse and balance per party
// where each ledger ends.
QMap<QString, QString> ledgerEnds()
{
    // Both queries sort by date and then id, and each row overwrites the entry of its key, so the
    // last row of a ledger is what stays. The id decides between rows of the same second: in
    // AdminSettlement, goods 20000001 in warehouse 100001 have two rows at 2024-12-31 18:00:00,
    // with stock 10 and then 0.
    QMap<QString, QString> out;
    for (const auto& r : accountDb()
                             .query("select g_sn,ck_sn,gl_kc,gl_kczje,gl_pjjj from jxc_goodslist order by gl_kdrq,id")
                             .rows)
        out["stock " + r[0].toString() + "/" + r[1].toString()] =
            db::valueText(r[2]) + " " + db::valueText(r[3]) + " " + db::valueText(r[4]);
    // The type belongs to the key because a ghs and a kh party may share a code; with the code
    // alone one balance would overwrite the other.
    for (const auto& r : accountDb().query("select k_type,k_ghskh,k_ljje from jxc_ysyfk order by k_rq,id").rows)
        out["party " + r[0].toString() + "/" + r[1].toString()] = db::valueText(r[2]);
    return out;
}


// Two years of ledger rows: goods in two warehouses and parties with
// running balances, documents in both years.
class AdminSettlement : public AdminFixture {
protected:
    // The running columns are typed in here, so each kc and ljje has to agree with the earlier
    // rows of its ledger. For 20000001/100001 the stock goes 10, 6, 10, 0 and then 8. A row put in
    // the middle means changing those after it.
    void SetUp() override
    {
        AdminFixture::SetUp();
        struct Row {
            // sl is the quantity moved and kc the stock after it. The flag gives the direction,
            // since sl is positive for xs as well.
            const char *g, *ck, *date, *flag, *djh;
            double sl, kc, pjjj;
        } rows[] = {
            {"20000001", "100001", "2024-02-01 09:00:00", "cj", "JH24020110001", 10, 10, 5},
            {"20000001", "100001", "2024-06-01", "xs", "XS24060110001", 4, 6, 5},
            {"20000001", "100001", "2024-12-31 18:00:00", "cj", "JH24123110001", 4, 10, 5.5},
            {"20000001", "100001", "2024-12-31 18:00:00", "xs", "XS24123110001", 10, 0, 5.5},
            {"20000001", "100001", "2025-03-01", "cj", "JH25030110001", 8, 8, 6},
            {"20000001", "100002", "2024-03-01", "cj", "JH24030110002", 3, 3, 7},
            {"20000002", "100001", "2024-04-01", "cj", "JH24040110001", 5, 5, 2},
            {"20000002", "100001", "2025-01-02", "xs", "XS25010210001", 2, 3, 2},
            {"20000003", "100001", "2025-05-05", "cj", "JH25050510001", 1, 1, 9},
        };
        // The five texts go in with one arg call, then each number takes the lowest marker left.
        // %8 stands twice, so the average also becomes gl_dj. gl_kczje is stock times average and
        // gl_zje quantity times average: the second row gets 6 * 5 = 30 and 4 * 5 = 20.
        for (const Row& r : rows)
            execSql(QStringLiteral("insert into jxc_goodslist (g_sn,ck_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_kc,gl_pjjj,"
                                   "gl_kczje,gl_dj,gl_zje) values ('%1','%2','%3','%4','%5',%6,%7,%8,%9,%8,%10)")
                        .arg(r.g, r.ck, r.date, r.flag, r.djh)
                        .arg(r.sl)
                        .arg(r.kc)
                        .arg(r.pjjj)
                        .arg(r.kc * r.pjjj)
                        .arg(r.sl * r.pjjj));
        // je is the change and ljje the balance after it, so ghs 100001 goes 100, 60, 70. kh
        // 100001 reaches zero in 2024 and has no later row, and kh 100002 has two rows at the same
        // second, where only the id order makes 35 the balance and not 30.
        struct Party {
            const char *type, *code, *date;
            double je, ljje;
        } parties[] = {
            {"ghs", "100001", "2024-01-05", 100, 100}, {"ghs", "100001", "2024-08-01", -40, 60},
            {"ghs", "100001", "2025-02-01", 10, 70},   {"kh", "100001", "2024-03-03", 50, 50},
            {"kh", "100001", "2024-11-11", -50, 0},    {"kh", "100002", "2024-12-31 10:00:00", 30, 30},
            {"kh", "100002", "2024-12-31 10:00:00", 5, 35}, {"kh", "100003", "2025-06-01", 8, 8},
        };
        for (const Party& p : parties)
            execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_sfje,k_ljje,gl_djh) values "
                                   "('%1','%2','%3',%4,0,%5,'D')")
                        .arg(p.type, p.code, p.date)
                        .arg(p.je)
                        .arg(p.ljje));
        // Three receipts: one approved early in 2024, one with status 0 on the last evening of the
        // year, one approved in 2025. They separate what is counted (the first) from what is
        // deleted (the first two).
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH24020110001','2024-02-01',1,50)");
        execSql("insert into jxc_jhsp (gl_djh,jh_sl) values ('JH24020110001',10)");
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH24123110001','2024-12-31 18:00:00',0,22)");
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH25030110001','2025-03-01',1,48)");
        execSql("insert into jxc_jhsp (gl_djh,jh_sl) values ('JH25030110001',8)");
        execSql("insert into jxc_log (log_time,log_note) values ('2024-05-05 10:00:00','x')");
    }

    // Stock per goods and warehouse and balance per party as the ledgers end.
    QMap<QString, QString> positions() { return ledgerEnds(); }
};

TEST_F(AdminSettlement, KeepsEveryStockAndBalanceAndCollapsesTheYear)
{
    const auto before = positions();
    // Three stock rows lie after the day. The bound carries 23:59:59 so that rows from the evening
    // of the 31st belong to the settled time.
    const QString laterStock = scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'");
    settlePeriod("2024-12-31");
    auto after = positions();
    // a party whose balance at the day was zero and who has no later rows is gone
    EXPECT_FALSE(after.contains("party kh/100001"));
    // The dropped zero balance is put back by hand, so one comparison of the whole maps covers
    // everything else, lost and added keys included.
    after["party kh/100001"] = "0";
    EXPECT_EQ(after, before);

    // Three pairs have rows up to the day: 20000001 in two warehouses and 20000002 in one.
    // 20000003 begins in 2025 and gets no carry-forward row.
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_kdrq<='2024-12-31 23:59:59'"), "3");
    // The stock was 0 at the day and the pair still keeps a row, unlike a party with a zero
    // balance. Dated to the last second of the day, the row sorts before the rows of 2025 that
    // build on it.
    EXPECT_EQ(scalar("select gl_sl&'|'&gl_flag&'|'&gl_kdrq&'|'&gl_note from jxc_goodslist where g_sn='20000001' and "
                     "ck_sn='100001' and gl_kdrq<='2024-12-31 23:59:59'"),
              "0.0|qc|2024-12-31 23:59:59|数据结算结转");
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'"), laterStock);
    // 35 is the balance after the second of the two rows at 10:00:00; 30 would mean that their
    // order was lost. This party has no rows in 2025, so the query can only meet the carry-forward
    // row.
    EXPECT_EQ(scalar("select k_yfje&'|'&k_djtxt from jxc_ysyfk where k_ghskh='100002' and k_type='kh'"),
              "35.0|数据结算结转");

    // counted: the approved 2024 receipt only; deleted: every 2024 document and log row
    EXPECT_EQ(scalar("select nj_ds&'|'&nj_sl&'|'&nj_je&'|'&nj_year from jxc_nj where nj_xm='采购进货单'"),
              "1|10.0|50.0|2024-12-31");
    // A kind with nothing to count gets no row at all, not one filled with zeros.
    EXPECT_EQ(scalar("select count(*) from jxc_nj"), "1");
    EXPECT_EQ(column("select gl_djh from jxc_jhd"), QStringList{"JH25030110001"});
    EXPECT_EQ(column("select gl_djh from jxc_jhsp"), QStringList{"JH25030110001"});
    EXPECT_EQ(scalar("select count(*) from jxc_log where log_time<='2024-12-31 23:59:59'"), "0");
    EXPECT_EQ(scalar("select count(*) from jxc_tempspxf"), "0");
}

// Settling takes effect as a whole or not at all. When it fails part of the way, the ledgers must
// read as before, jxc_nj must have no counts and the three receipts of SetUp must still be there.
TEST_F(AdminSettlement, FailureChangesNothing)
{
    const auto before = positions();
    execSql("drop table jxc_ysyfk_dj");   // a late step fails
    EXPECT_THROW(settlePeriod("2024-12-31"), db::DbError);
    EXPECT_EQ(positions(), before);
    EXPECT_EQ(scalar("select count(*) from jxc_nj"), "0");
    EXPECT_EQ(scalar("select count(*) from jxc_jhd"), "3");
}

TEST_F(AdminSettlement, WindowBacksUpFirstAndAsksAgainForASettledDay)
{
    TF_Nzjs w;
    w.FormActivate();
    // The time in these tests stands at 2026-03-15 10:30:00, as the backup name below shows, and
    // the window proposes the last day of the year before.
    EXPECT_EQ(w.dateCg->date(), QDate(2025, 12, 31));
    w.dateCg->setDate(QDate(2024, 12, 31));
    // The answer has to be queued before the click, because the question is put and answered
    // inside btn_OKClick.
    ui->answers.enqueue(Ui::Yes);
    w.btn_OKClick();
    EXPECT_EQ(ui->lastText(), "结算完成！");
    EXPECT_TRUE(ui->saw("备份成功！备份文件保存在：" + folder() + "/" + curZtName + "(数据结算)26_03_15_10_30_00.DAT"));
    EXPECT_TRUE(QFile::exists(file(curZtName + "(数据结算)26_03_15_10_30_00.DAT")));

    // With the messages of the first run gone, the size check below proves that No ends the second
    // run after a single question.
    ui->clear();
    // This day was never settled itself. It counts as settled because it lies before 2024-12-31,
    // up to which the first run went.
    w.dateCg->setDate(QDate(2024, 6, 30));
    ui->answers.enqueue(Ui::No);
    w.btn_OKClick();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.first().text, "2024-06-30日期已经结算过了，还要重新结算吗？");
    // After a refusal the button has to work again, so that another day can be tried in the same
    // window.
    EXPECT_TRUE(w.btn_OK->isEnabled());
}


// Two years of real movements: every document kind in 2023, 2024 and 2025,
// the stock ledger and the party ledger walked by the engine itself, so the
// running values are the ones the program would have.
class SettlementOverYears : public AdminFixture {
protected:
    // Tells where a kind keeps its date, status, quantity and amount, so that SetUp builds its
    // inserts and the counting test its expectations from the same row. A quantity without "h." is
    // a column of the lines table. sign applies to the amount only: returns count with a negative
    // amount and a positive quantity.
    struct DocKind {
        const char *name, *head, *date, *status, *prefix, *lines;
        const char* qty;       // line column, or "h." + head column
        const char* amount;    // "h."/"l." + column, or empty (always 0)
        int sign;
    };
    // 部门领用单 and 部门退回单 share their tables, and so do 生产入库单 and 生产退库单. Only the prefix of the
    // document number tells such a pair apart, so a new kind in a shared table needs a prefix of
    // its own.
    static constexpr DocKind kinds[] = {
        {"采购进货单", "jxc_jhd", "j_jhrq", "j_status", "JH", "jxc_jhsp", "jh_sl", "h.j_yfje", 1},
        {"采购退货单", "jxc_thd", "th_thrq", "th_status", "CT", "jxc_thsp", "th_sl", "h.th_yfje", -1},
        {"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_status", "XS", "jxc_lsxssp", "ls_sl", "h.ls_yfje", 1},
        {"顾客退货单", "jxc_xsthd", "th_xsrq", "th_status", "XT", "jxc_xsthsp", "th_sl", "h.th_yfje", -1},
        {"库存调拨单", "jxc_kcdbd", "db_dbrq", "db_status", "DB", "jxc_dbsp", "db_sl", "", 1},
        {"商品报损单", "jxc_bsd", "bs_bsrq", "bs_status", "BS", "jxc_bssp", "bs_sl", "l.bs_zje", 1},
        {"商品报溢单", "jxc_byd", "by_byrq", "by_status", "BY", "jxc_bysp", "by_sl", "l.by_zje", 1},
        {"库存盘点单", "jxc_kcpd", "pd_rq", "pd_status", "PD", "jxc_kcpdsp", "h.pd_sl", "h.kc_sl", 1},
        {"部门领用单", "jxc_bmlyd", "ly_rq", "ly_status", "LY", "jxc_bmlysp", "ly_sl", "h.ly_zje", 1},
        {"部门退回单", "jxc_bmlyd", "ly_rq", "ly_status", "LT", "jxc_bmlysp", "ly_sl", "h.ly_zje", -1},
        {"生产入库单", "jxc_scrkd", "sc_rq", "sc_status", "SC", "jxc_scrksp", "sc_sl", "h.sc_yfje", 1},
        {"生产退库单", "jxc_scrkd", "sc_rq", "sc_status", "ST", "jxc_scrksp", "sc_sl", "h.sc_yfje", -1},
        {"生产加工单", "jxc_scjgd", "jg_scrq", "jg_status", "JG", "jxc_scjgdlb", "jg_sl", "l.jg_zcb", 1},
        {"生产计划单", "jxc_plan", "jg_rq", "jg_status", "JP", "jxc_planlb", "jg_sl", "l.jg_zcb", 1},
    };
    // Per kind: approved in 2023 and on the last evening of 2024 (counted),
    // still being entered in 2024 (deleted, not counted), approved in 2025
    // (kept).
    struct Doc {
        const char *suffix, *date;
        int status;
        double qty, amount;
    };
    // The counted documents add up to 3 + 4 = 7 pieces and 30 + 45.5 = 75.5. The one with status 0
    // is large enough to show if it were counted: 107 pieces and 1075.5. Its suffix is the digit 2
    // and the letter O, which keeps its number apart from the others.
    static constexpr Doc docs[] = {
        {"23", "2023-05-06", 1, 3, 30},
        {"24", "2024-12-31 20:15:00", 1, 4, 45.5},
        {"2O", "2024-02-02", 0, 100, 1000},
        {"25", "2025-01-01", 1, 7, 70},
    };

    // Fills the documents, the stock ledger and the party ledger independently of each other. The
    // ledger rows carry the numbers X and D, not those of the documents, so either side can be
    // changed without adjusting the other.
    void SetUp() override
    {
        AdminFixture::SetUp();
        for (const DocKind& k : kinds)
            for (const Doc& d : docs) {
                const QString djh = QString::fromUtf8(k.prefix) + d.suffix;
                const QString qtyCol = QString::fromUtf8(k.qty);
                const QString amountCol = QString::fromUtf8(k.amount);
                // The lists of columns and values have to grow in step. For 库存盘点单, which has both
                // figures in its head, they end as gl_djh,pd_rq,pd_status,pd_sl,kc_sl and
                // 'PD23','2023-05-06',1,3,30. mid(2) cuts off the "h.".
                QString headCols = QStringLiteral("gl_djh,%1,%2").arg(k.date, k.status);
                QString headVals = QStringLiteral("'%1','%2',%3").arg(djh, d.date).arg(d.status);
                if (qtyCol.startsWith("h.")) {
                    headCols += "," + qtyCol.mid(2);
                    headVals += QStringLiteral(",%1").arg(d.qty);
                }
                if (amountCol.startsWith("h.")) {
                    headCols += "," + amountCol.mid(2);
                    headVals += QStringLiteral(",%1").arg(d.amount);
                }
                execSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.head, headCols, headVals));
                // Each document gets a line, even where both figures are in the head, so that the
                // deletion of lines can be checked for every kind. The empty amount of 库存调拨单
                // matches neither "h." nor "l.", and no amount is written for it.
                QString lineCols = "gl_djh,g_sn", lineVals = "'" + djh + "','20000001'";
                if (!qtyCol.startsWith("h.")) {
                    lineCols += "," + qtyCol;
                    lineVals += QStringLiteral(",%1").arg(d.qty);
                }
                if (amountCol.startsWith("l.")) {
                    lineCols += "," + amountCol.mid(2);
                    lineVals += QStringLiteral(",%1").arg(d.amount);
                }
                execSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.lines, lineCols, lineVals));
            }
        // These two kinds have a second table of lines, which has to be emptied along with their
        // documents. QByteArray makes the comparison one of text; two const char pointers would be
        // compared by address.
        for (const char* pl : {"jxc_scjgdpl", "jxc_planpl"})
            for (const Doc& d : docs)
                execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,pl_sl) values ('%2','20000002',1)")
                            .arg(pl, QString::fromUtf8(QByteArray(pl) == "jxc_scjgdpl" ? "JG" : "JP") + d.suffix));

        // stock movements over two years, in two warehouses, walked by the engine
        struct Move {
            // qty is positive for xs and st too, and the flag makes the ledger subtract it. So
            // 20000001 in warehouse 100002 stands at 6 - 8 = -2 at the day.
            const char *g, *ck, *date, *flag;
            double qty, price;
        } moves[] = {
            {"20000001", "100001", "2023-01-10", "qc", 20, 4},
            {"20000001", "100001", "2023-03-01", "cj", 10, 5.5},
            {"20000001", "100001", "2023-07-07", "xs", 12, 9},
            {"20000001", "100001", "2024-02-02 08:00:00", "bs", 1, 0},
            {"20000001", "100001", "2024-06-30", "ly", 2, 0},
            {"20000001", "100001", "2024-12-31 20:15:00", "cj", 3.5, 6.25},
            {"20000001", "100001", "2024-12-31 20:15:00", "lt", 1, 0},
            {"20000001", "100001", "2025-01-01", "xs", 5, 9},
            {"20000001", "100001", "2025-02-01", "cj", 2, 7},
            {"20000001", "100002", "2023-04-04", "db", 6, 5},
            {"20000001", "100002", "2024-09-09", "xs", 8, 9},    // below zero at the day
            {"20000001", "100002", "2025-03-03", "cj", 4, 6},
            {"20000002", "100001", "2023-02-02", "sc", 10, 3},
            {"20000002", "100001", "2023-11-11", "st", 10, 3},   // nothing left at the day
            {"20000002", "100001", "2025-04-04", "sc", 1, 3},
            {"20000003", "100002", "2024-05-05", "by", 2, 8},
            {"20000003", "100002", "2024-08-08", "pd", -1, 8},
            {"20000004", "100001", "2025-06-06", "cj", 9, 1.5},  // begins after the day
        };
        QSet<QString> pairs;
        for (const Move& m : moves) {
            // Stock, value and average are left out here, because recalcPair fills them in below.
            execSql(QStringLiteral("insert into jxc_goodslist (g_sn,ck_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_dj,gl_zje) "
                                   "values ('%1','%2','%3','%4','X',%5,%6,%7)")
                        .arg(m.g, m.ck, m.date, m.flag)
                        .arg(m.qty)
                        .arg(m.price)
                        .arg(m.qty * m.price));
            pairs.insert(QString::fromUtf8(m.g) + "/" + m.ck);
        }
        // The walk can start only when all rows are in. The set gives one walk per pair, in no
        // fixed order, which is enough because each pair is a ledger of its own. The start date
        // lies before the first row, so the whole ledger is walked.
        for (const QString& p : pairs)
            ledger::recalcPair(p.section('/', 0, 0), p.section('/', 1, 1), "1900-01-01");

        // the party ledger: a supplier and a customer with the same code
        struct Entry {
            // Each balance is the one before plus qc plus yf minus sf. ghs 100001 goes 500, 400,
            // 445.5 and 345.5; kh 100002 goes 30 and then 30 + 5 - 1.25 = 33.75.
            const char *type, *code, *date;
            double qc, yf, sf;
        } entries[] = {
            {"ghs", "100001", "2023-01-01", 500, 0, 0},
            {"ghs", "100001", "2023-06-01", 0, 200, 300},
            {"ghs", "100001", "2024-12-31 20:15:00", 0, 45.5, 0},
            {"ghs", "100001", "2025-01-05", 0, 0, 100},
            {"kh", "100001", "2023-02-02", 0, 80, 0},
            {"kh", "100001", "2024-03-03", 0, 0, 80},            // settled to zero
            {"kh", "100001", "2025-02-02", 0, 12, 0},
            {"kh", "100002", "2024-12-31 10:00:00", 0, 30, 0},
            {"kh", "100002", "2024-12-31 10:00:00", 0, 5, 1.25},  // same moment, later row
            {"kh", "100003", "2025-06-01", 0, 8, 0},
        };
        QSet<QString> parties;
        for (const Entry& e : entries) {
            execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_yhje,gl_djh) "
                                   "values ('%1','%2','%3',%4,%5,%6,0,'D')")
                        .arg(e.type, e.code, e.date)
                        .arg(e.qc)
                        .arg(e.yf)
                        .arg(e.sf));
            parties.insert(QString::fromUtf8(e.type) + "/" + e.code);
        }
        // The keys read type/code but recalcBalances takes the code first, hence section 1 before
        // section 0.
        for (const QString& p : parties)
            recalcBalances(p.section('/', 1, 1), p.section('/', 0, 0), "1900-01-01");

        // Payments and log get rows on both sides of the day. The log row x, at 22:00 on the last
        // evening, shows whether the whole day is included.
        execSql("insert into jxc_ysyfk_dj (gl_djh,k_rq) values ('FK2301','2023-06-01')");
        execSql("insert into jxc_ysyfk_dj (gl_djh,k_rq) values ('FK2501','2025-01-05')");
        execSql("insert into jxc_log (log_time,log_note) values ('2024-12-31 22:00:00','x')");
        execSql("insert into jxc_log (log_time,log_note) values ('2025-01-01 08:00:00','y')");
    }

    // Stock, average and value per goods and warehouse and balance per
    // party where each ledger ends, as the reports read them.
    QMap<QString, QString> positions() { return ledgerEnds(); }
    // The position of every pair and party as of a moment: the last row on
    // or before it.
    QMap<QString, QString> positionsAt(const QString& moment)
    {
        // Reads like ledgerEnds, the last row winning, but stops at the moment given and leaves
        // out the average. Its stock entries therefore hold just the two figures that a
        // carry-forward row has in gl_sl and gl_zje.
        QMap<QString, QString> out;
        for (const auto& r : accountDb()
                                 .query("select g_sn,ck_sn,gl_kc,gl_kczje from jxc_goodslist where gl_kdrq<='" + moment
                                        + "' order by gl_kdrq,id")
                                 .rows)
            out["stock " + r[0].toString() + "/" + r[1].toString()] = db::valueText(r[2]) + " " + db::valueText(r[3]);
        for (const auto& r : accountDb()
                                 .query("select k_type,k_ghskh,k_ljje from jxc_ysyfk where k_rq<='" + moment
                                        + "' order by k_rq,id")
                                 .rows)
            out["party " + r[0].toString() + "/" + r[1].toString()] = db::valueText(r[2]);
        return out;
    }
    // Each row's values as the engine reads them, joined by blanks; rows by "; ".
    std::string table(const QString& sql)
    {
        // The result is a std::string because gtest prints that as plain text when two tables
        // differ.
        QStringList out;
        for (const auto& r : accountDb().query(sql).rows) {
            QStringList values;
            for (const QVariant& v : r)
                values << db::valueText(v);
            out << values.join(' ');
        }
        return out.join("; ").toStdString();
    }
    // Goods, warehouses and parties are read from the ledgers at the time of the call, so after
    // settling the walk covers what is left in them, carry-forward rows included.
    void walkEverything(const QString& from)
    {
        for (const auto& r : accountDb().query("select distinct g_sn,ck_sn from jxc_goodslist").rows)
            ledger::recalcPair(r[0].toString(), r[1].toString(), from);
        for (const auto& r : accountDb().query("select distinct k_type,k_ghskh from jxc_ysyfk").rows)
            recalcBalances(r[1].toString(), r[0].toString(), from);
    }
};

TEST_F(SettlementOverYears, CountsEveryKindAndDeletesItsDocumentsUpToTheDay)
{
    settlePeriod("2024-12-31");
    for (const DocKind& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString row = scalar(QStringLiteral("select nj_jsrq&'|'&nj_year&'|'&nj_ds&'|'&nj_sl&'|'&nj_je from "
                                                  "jxc_nj where nj_xm='%1'")
                                       .arg(k.name));
        // An empty amount begins with the terminating zero, so 库存调拨单 expects 0.0; kinds with sign
        // -1 expect -75.5 and the others 75.5. In the row, 2026-03-15 is the day on which the
        // settling was done and 2024-12-31 the day up to which it went.
        const double amount = *k.amount ? k.sign * 75.5 : 0;
        EXPECT_EQ(row, QStringLiteral("2026-03-15|2024-12-31|2|7.0|%1").arg(amount, 0, 'f', 1));
        // '%2%' is the marker %2 followed by a plain percent sign, which gives for example 'LY%'.
        // Without the prefix, LT25 from the same table would turn up in the list as well.
        EXPECT_EQ(column(QStringLiteral("select gl_djh from %1 where gl_djh like '%2%'").arg(k.head, k.prefix)),
                  QStringList{QString::fromUtf8(k.prefix) + "25"});
        EXPECT_EQ(column(QStringLiteral("select gl_djh from %1 where gl_djh like '%2%'").arg(k.lines, k.prefix)),
                  QStringList{QString::fromUtf8(k.prefix) + "25"});
    }
    EXPECT_EQ(scalar("select count(*) from jxc_nj"), QString::number(std::size(kinds)));
    EXPECT_EQ(column("select gl_djh from jxc_scjgdpl"), QStringList{"JG25"});
    EXPECT_EQ(column("select gl_djh from jxc_planpl"), QStringList{"JP25"});
    EXPECT_EQ(column("select gl_djh from jxc_ysyfk_dj"), QStringList{"FK2501"});
    // Asking only for the two notes from SetUp keeps other log entries out of the comparison.
    EXPECT_EQ(column("select log_note from jxc_log where log_note in ('x','y')"), QStringList{"y"});
    EXPECT_EQ(scalar("select count(*) from jxc_tempspxf"), "0");
}

TEST_F(SettlementOverYears, KeepsStockAndBalancesAndTheEngineContinuesFromThem)
{
    // All of this has to be read before settling, which deletes the rows up to the day.
    const auto atEnd = positions();
    const auto atDay = positionsAt("2024-12-31 23:59:59");
    const QString laterStock = scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'");
    const QString laterParty = scalar("select count(*) from jxc_ysyfk where k_rq>'2024-12-31 23:59:59'");
    // Suppliers and customers also store an amount of their own, ghs_lwje and kh_lwje, which
    // settling has to leave as it is.
    const QStringList partyTotals = column("select ghs_sn&'='&ghs_lwje from jxc_ghsxx union all "
                                           "select kh_sn&'='&kh_lwje from jxc_khxx");

    settlePeriod("2024-12-31");

    // one carry-forward row per goods and warehouse, one per party with a balance
    QStringList carried;
    // Four pairs have rows up to the day, among them 20000002/100001, whose stock is down to
    // nothing; 20000004 begins later. atDay supplies stock and value, expected in gl_sl and
    // gl_zje, and the slash becomes a blank because table() joins its values that way.
    for (const char* pair : {"20000001/100001", "20000001/100002", "20000002/100001", "20000003/100002"})
        carried << QString::fromUtf8(pair).replace('/', ' ') + " qc " + atDay[QStringLiteral("stock ") + pair]
                       + " 2024-12-31 23:59:59 数据结算结转 数据结算结转";
    EXPECT_EQ(table("select g_sn,ck_sn,gl_flag,gl_sl,gl_zje,gl_kdrq,ghs_name,gl_note from jxc_goodslist "
                    "where gl_kdrq<='2024-12-31 23:59:59' order by g_sn,ck_sn"),
              carried.join("; ").toStdString());
    // The whole balance goes into k_yfje. The opening 500 of ghs 100001 no longer appears in
    // k_qcje but is part of the 445.5. kh 100003 has no row here because its ledger begins in
    // 2025.
    EXPECT_EQ(table("select k_type,k_ghskh,k_yfje,k_sfje,k_qcje,k_ljje,k_djtxt from jxc_ysyfk "
                    "where k_rq<='2024-12-31 23:59:59' order by k_type,k_ghskh"),
              "ghs 100001 445.5 0 0 445.5 数据结算结转; kh 100002 33.75 0 0 33.75 数据结算结转");
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'"), laterStock);
    EXPECT_EQ(scalar("select count(*) from jxc_ysyfk where k_rq>'2024-12-31 23:59:59'"), laterParty);

    // the same stock and balances at the day and where the ledgers end
    auto day = positionsAt("2024-12-31 23:59:59");
    auto expectedDay = atDay;
    expectedDay.remove("party kh/100001");   // zero at the day: no row kept
    EXPECT_EQ(day, expectedDay);
    auto end = positions();
    EXPECT_EQ(end, atEnd);
    EXPECT_EQ(column("select ghs_sn&'='&ghs_lwje from jxc_ghsxx union all select kh_sn&'='&kh_lwje from jxc_khxx"),
              partyTotals);

    // a later posting walks the ledgers again: from the carry-forward rows it
    // must come to the same figures, whether it starts after the day or before
    walkEverything("2025-01-01");
    // A walk from 2025 has to take its opening figures from the carry-forward rows. The walk from
    // 1900 recalculates those rows too, so what they hold must be enough to reach the same stock,
    // value, average and balance again.
    EXPECT_EQ(positions(), atEnd);
    walkEverything("1900-01-01");
    EXPECT_EQ(positions(), atEnd);
}

// The carry-forward rows of the first run lie inside the time the second one settles, so the
// second has to replace them with equal ones. The row counts are compared as well because
// positions() sees only the last row of each ledger and would miss duplicates.
TEST_F(SettlementOverYears, SettlingTheSameDayAgainChangesNoPosition)
{
    settlePeriod("2024-12-31");
    const auto once = positions();
    const QString rows = scalar("select count(*) from jxc_goodslist") + "/" + scalar("select count(*) from jxc_ysyfk");
    settlePeriod("2024-12-31");
    EXPECT_EQ(positions(), once);
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist") + "/" + scalar("select count(*) from jxc_ysyfk"), rows);
    // the second run found nothing left to count
    EXPECT_EQ(scalar("select count(*) from jxc_nj"), QString::number(std::size(kinds)));
}

}  // namespace
