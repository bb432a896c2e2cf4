#include "admin_fixture.h"
#include "shell/nzjs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QMap>
#include <QPushButton>

namespace {

// Two years of ledger rows: goods in two warehouses and parties with
// running balances, documents in both years.
class AdminSettlement : public AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        struct Row {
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
        for (const Row& r : rows)
            execSql(QStringLiteral("insert into jxc_goodslist (g_sn,ck_sn,gl_kdrq,gl_flag,gl_djh,gl_sl,gl_kc,gl_pjjj,"
                                   "gl_kczje,gl_dj,gl_zje) values ('%1','%2','%3','%4','%5',%6,%7,%8,%9,%8,%10)")
                        .arg(r.g, r.ck, r.date, r.flag, r.djh)
                        .arg(r.sl)
                        .arg(r.kc)
                        .arg(r.pjjj)
                        .arg(r.kc * r.pjjj)
                        .arg(r.sl * r.pjjj));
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
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH24020110001','2024-02-01',1,50)");
        execSql("insert into jxc_jhsp (gl_djh,jh_sl) values ('JH24020110001',10)");
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH24123110001','2024-12-31 18:00:00',0,22)");
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status,j_yfje) values ('JH25030110001','2025-03-01',1,48)");
        execSql("insert into jxc_jhsp (gl_djh,jh_sl) values ('JH25030110001',8)");
        execSql("insert into jxc_log (log_time,log_note) values ('2024-05-05 10:00:00','x')");
    }

    // Stock per goods and warehouse and balance per party as the ledgers end.
    QMap<QString, QString> positions()
    {
        QMap<QString, QString> out;
        for (const auto& r : accountDb()
                                 .query("select g_sn,ck_sn,gl_kc,gl_kczje,gl_pjjj from jxc_goodslist order by "
                                        "gl_kdrq,id")
                                 .rows)
            out["stock " + r[0].toString() + "/" + r[1].toString()] =
                db::valueText(r[2]) + " " + db::valueText(r[3]) + " " + db::valueText(r[4]);
        for (const auto& r : accountDb().query("select k_type,k_ghskh,k_ljje from jxc_ysyfk order by k_rq,id").rows)
            out["party " + r[0].toString() + "/" + r[1].toString()] = db::valueText(r[2]);
        return out;
    }
};

TEST_F(AdminSettlement, KeepsEveryStockAndBalanceAndCollapsesTheYear)
{
    const auto before = positions();
    const QString laterStock = scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'");
    settlePeriod("2024-12-31");
    auto after = positions();
    // a party whose balance at the day was zero and who has no later rows is gone
    EXPECT_FALSE(after.contains("party kh/100001"));
    after["party kh/100001"] = "0";
    EXPECT_EQ(after, before);

    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_kdrq<='2024-12-31 23:59:59'"), "3");
    EXPECT_EQ(scalar("select gl_sl&'|'&gl_flag&'|'&gl_kdrq&'|'&gl_note from jxc_goodslist where g_sn='20000001' and "
                     "ck_sn='100001' and gl_kdrq<='2024-12-31 23:59:59'"),
              "0.0|qc|2024-12-31 23:59:59|数据结算结转");
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_kdrq>'2024-12-31 23:59:59'"), laterStock);
    EXPECT_EQ(scalar("select k_yfje&'|'&k_djtxt from jxc_ysyfk where k_ghskh='100002' and k_type='kh'"),
              "35.0|数据结算结转");

    // counted: the approved 2024 receipt only; deleted: every 2024 document and log row
    EXPECT_EQ(scalar("select nj_ds&'|'&nj_sl&'|'&nj_je&'|'&nj_year from jxc_nj where nj_xm='采购进货单'"),
              "1|10.0|50.0|2024-12-31");
    EXPECT_EQ(scalar("select count(*) from jxc_nj"), "1");
    EXPECT_EQ(column("select gl_djh from jxc_jhd"), QStringList{"JH25030110001"});
    EXPECT_EQ(column("select gl_djh from jxc_jhsp"), QStringList{"JH25030110001"});
    EXPECT_EQ(scalar("select count(*) from jxc_log where log_time<='2024-12-31 23:59:59'"), "0");
    EXPECT_EQ(scalar("select count(*) from jxc_tempspxf"), "0");
}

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
    EXPECT_EQ(w.dateCg->date(), QDate(2025, 12, 31));
    w.dateCg->setDate(QDate(2024, 12, 31));
    ui->answers.enqueue(Ui::Yes);
    w.btn_OKClick();
    EXPECT_EQ(ui->lastText(), "结算完成！");
    EXPECT_TRUE(ui->saw("备份成功！备份文件保存在：" + folder() + "/" + curZtName + "(数据结算)26_03_15_10_30_00.DAT"));
    EXPECT_TRUE(QFile::exists(file(curZtName + "(数据结算)26_03_15_10_30_00.DAT")));

    ui->clear();
    w.dateCg->setDate(QDate(2024, 6, 30));
    ui->answers.enqueue(Ui::No);
    w.btn_OKClick();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.first().text, "2024-06-30日期已经结算过了，还要重新结算吗？");
    EXPECT_TRUE(w.btn_OK->isEnabled());
}

}  // namespace
