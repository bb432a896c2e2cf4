// Un-approval of the stock, requisition and production kinds: each is
// posted as its window posts it (head approved, one ledger row per line
// with the kind's signed quantity, stock table and goods totals moved, each
// row walked), back-dated before a later sale, and un-approved. The books
// must come back to what they were before the posting, the later sale's
// running columns included.
#include "core/oplog.h"
#include "core/posting.h"
#include "core/stockledger.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "engine_support.h"

namespace {

struct Row {
    const char* goods;
    const char* warehouse;
    double s;        // gl_sl as the ledger stores it
    double amount;   // gl_zje
};

struct KindCase {
    const char* name;
    bool (*unapprove)(const QString&);
    const char* number;
    const char* flag;
    const char* head;        // head table
    const char* prefix;      // head column prefix: status, checker, chkrq
    const char* dateCol;     // empty: the head has no date read by the un-approval
    bool movesGoods;         // g_kc moves with the stock (transfers move none)
    const char* log;
    QList<Row> rows;
};

class UncheckBook : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        stockWithLaterSale();
    }

    // The document as its window leaves it after approval.
    static void post(const KindCase& k)
    {
        const QString p = QLatin1String(k.prefix);
        if (*k.dateCol)
            exec(QStringLiteral("insert into %1 (gl_djh,%2,ck_sn,%3status,%3checker,%3chkrq) "
                                "values ('%4','2026-03-10','100001',1,'admin','2026-03-15')")
                     .arg(QLatin1String(k.head), QLatin1String(k.dateCol), p, QLatin1String(k.number)));
        else
            exec(QStringLiteral("insert into %1 (gl_djh,%2status,%2checker,%2chkrq) values ('%3',1,'admin','2026-03-15')")
                     .arg(QLatin1String(k.head), p, QLatin1String(k.number)));
        for (const Row& r : k.rows) {
            const QString goods = QLatin1String(r.goods), wh = QLatin1String(r.warehouse);
            exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj) "
                                "values ('%1','%2','2026-03-10','%3','%4',%5,%6,%7)")
                     .arg(QLatin1String(k.flag), QLatin1String(k.number), goods, wh, sqlnum::sql(r.s),
                          sqlnum::sql(r.amount), sqlnum::sql(r.s ? r.amount / r.s : 0)));
            const qint64 id = accountDb().lastInsertId();
            const double d = ledger::isOutgoing(QLatin1String(k.flag)) ? -r.s : r.s;
            ledger::moveStock(goods, wh, d, 0, 0);
            if (k.movesGoods)
                exec(QStringLiteral("update jxc_goods set g_kc=g_kc+(%1) where g_sn='%2'").arg(sqlnum::sql(d), goods));
            recalcStockFrom(QString::number(id), "0");
        }
    }
};

class UncheckKinds : public UncheckBook, public ::testing::WithParamInterface<KindCase> {};

TEST_P(UncheckKinds, UnapprovalRestoresTheBooks)
{
    const KindCase& k = GetParam();
    const QString before = snapshot();
    post(k);
    expectConsistent();
    ASSERT_NE(snapshot(), before);   // the later sale was re-walked

    unCheckResult.clear();
    ui->answers.enqueue(Ui::Yes);
    k.unapprove(QLatin1String(k.number));
    ASSERT_EQ(unCheckResult, "ok") << ui->lastText().toStdString();
    EXPECT_TRUE(ui->saw(QStringLiteral("您的操作将取消当前选中的已审核单据：%1，确认吗？").arg(QLatin1String(k.number))));

    const QString p = QLatin1String(k.prefix);
    EXPECT_EQ(scalar(QStringLiteral("select %1status&'|'&%1checker&'|'&%1chkrq from %2").arg(p, QLatin1String(k.head))),
              "0||");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='%1'").arg(QLatin1String(k.number))),
              "0");
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"),
              QString::fromUtf8(k.log) + QLatin1String(k.number));
    // Stock rows the posting created stay, with nothing in them.
    exec("delete from jxc_kcsp where kc_sl=0 and kc_xssl=0 and not exists "
         "(select 1 from jxc_goodslist b where b.g_sn=jxc_kcsp.g_sn and b.ck_sn=jxc_kcsp.ck_sn)");
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());
    expectConsistent();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UncheckKinds,
    ::testing::Values(
        // Two rows of one goods: the walk must keep neither.
        KindCase{"ProductionReceipt", unapproveProductionReceipt, "SC1", "sc", "jxc_scrkd", "sc_", "sc_rq", true,
                 "取消审核生产入库单：", {{"G001", "100001", 4, 36}, {"G001", "100001", 2, 30}, {"G002", "100001", 5, 50}}},
        KindCase{"Rework", unapproveRework, "ST1", "st", "jxc_scrkd", "sc_", "sc_rq", true, "取消审核次品返工单：",
                 {{"G001", "100001", -2, -20}}},
        KindCase{"Requisition", unapproveRequisition, "LY1", "ly", "jxc_bmlyd", "ly_", "ly_rq", true,
                 "取消审核部门领用单：", {{"G001", "100001", 4, 40}, {"G002", "100001", 1, 11}}},
        KindCase{"Transfer", unapproveTransfer, "DB1", "db", "jxc_kcdbd", "db_", "", false, "取消审核库存调拨单",
                 {{"G001", "100001", -5, -50}, {"G001", "100002", 5, 50}, {"G002", "100001", -2, -22},
                  {"G002", "100002", 2, 22}}},
        KindCase{"Loss", unapproveLoss, "BS1", "bs", "jxc_bsd", "bs_", "", true, "取消审核商品报损单",
                 {{"G001", "100001", -1, -10}, {"G002", "100001", -2, -22}}},
        KindCase{"Overflow", unapproveOverflow, "BY1", "by", "jxc_byd", "by_", "", true, "取消审核商品报溢单",
                 {{"G001", "100001", 3, 33}, {"G003", "100002", 1, 5}}}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// A department return refers to the requisition line it brings back; its
// un-approval lowers that line's returned quantity again and takes the
// goods back out of stock.
TEST_F(UncheckBook, DeptReturnLowersTheReturnedQuantityOfItsRequisitionLine)
{
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_hhsl) values ('LY1','G001',5,2)");
    const QString line = scalar("select max(id) from jxc_bmlysp");
    const QString before = snapshot();
    const KindCase k{"DeptReturn", unapproveDeptReturn, "LT1", "lt", "jxc_bmlyd", "ly_", "ly_rq", true,
                     "取消审核部门退回单：", {{"G001", "100001", -2, -20}}};
    post(k);
    exec("update jxc_goodslist set id2=" + line + " where gl_djh='LT1'");
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,id2) values ('LT1','G001',-2," + line + ")");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 9);

    unCheckResult.clear();
    ui->answers.enqueue(Ui::Yes);
    unapproveDeptReturn("LT1");
    ASSERT_EQ(unCheckResult, "ok") << ui->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("select ly_hhsl from jxc_bmlysp where id=" + line), 0);
    EXPECT_EQ(scalar("select ly_status from jxc_bmlyd where gl_djh='LT1'"), "0");
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());
    expectConsistent();
}

// The kinds whose un-approval takes goods out of stock ask first; with the
// shortage setting off they refuse and nothing changes.
TEST_F(UncheckBook, ProductionReceiptWhoseGoodsWereUsedAsksAboutTheShortage)
{
    const KindCase k{"ProductionReceipt", unapproveProductionReceipt, "SC1", "sc", "jxc_scrkd", "sc_", "sc_rq", true,
                     "取消审核生产入库单：", {{"G003", "100001", 5, 50}}};
    post(k);
    exec("insert into jxc_scrksp (gl_djh,g_sn,sc_sl) values ('SC1','G003',5)");
    exec("update jxc_kcsp set kc_sl=2 where g_sn='G003'");   // 3 used since
    exec("update jxc_goods set g_kc=2 where g_sn='G003'");
    const QString posted = snapshot();

    sysParams.cs_kc = "0";
    unCheckResult.clear();
    unapproveProductionReceipt("SC1");
    EXPECT_EQ(ui->lastText(), "该单据中至少一种商品库存不足，\r\n\r\n“G003”：不能出库！");
    EXPECT_TRUE(unCheckResult.isEmpty());
    EXPECT_EQ(snapshot(), posted);
    EXPECT_EQ(scalar("select sc_status from jxc_scrkd"), "1");

    sysParams.cs_kc = "1";
    ui->answers.enqueue(Ui::Yes);   // go negative
    ui->answers.enqueue(Ui::Yes);   // confirm
    unapproveProductionReceipt("SC1");
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G003'"), -3);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G003'"), -3);
}

}  // namespace
