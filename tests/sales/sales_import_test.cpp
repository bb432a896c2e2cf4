// The sales line import: each sheet row's verdict, the rows that go into
// the sale being entered, and the counts of the closing message.
#include "platform/office/excel.h"
#include "sales/spxs_import.h"
#include "salesfixture.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Drives the sales import from a written workbook to the lines of a sale. Each test opens the
// sales window first, since imported lines are looked up under the number on its entry page. The
// wizard then reads the workbook and stages its rows with a verdict and note in jxc_tempspxf, and
// the import click turns the accepted ones into jxc_lsxssp lines. Showing the staged rows with
// btnNext3Click in between is optional: some runs import straight after reading.
class SalesImport : public SalesFixture {
protected:
    // Each call uses the same file name, so a workbook has to be read before the next is written.
    // A failed write is recorded, but the path is still returned.
    QString workbook(const QVector<QVector<QVariant>>& rows)
    {
        const QString path = file("sale.xlsx");
        QString err;
        EXPECT_TRUE(office::writeXlsx(path, "Sheet1", {"商品编号", "商品名称", "单价", "折扣", "数量", "备注"}, rows,
                                      &err))
            << err.toStdString();
        return path;
    }
    TF_Spxs_Import* wizard()
    {
        auto* d = static_cast<TF_Spxs_Import*>(Forms::byClassName("TF_Spxs_Import"));
        d->FormActivate();
        return d;
    }
};
}  // namespace

TEST_F(SalesImport, EachRowGetsItsVerdictAndOnlyImportableRowsBecomeLines)
{
    // Verdicts 0 and 1 both import, so a name that doesn't match its number is only a warning; 2
    // refuses the row. Here that makes three lines and five refusals.
    struct Case {
        QVector<QVariant> row;
        QString verdict, note;
    } cases[] = {
        {{"G001", "螺丝刀", 15, 0.85, 2, "甲"}, "0", "可顺利导入"},
        {{"G002", "别的名字", 30, "", 1, ""}, "1", "商品名称和编号不一致"},
        {{"G003", "手套", "", 1, 4, ""}, "0", "可顺利导入"},
        {{"X999", "无此商品", 5, 1, "", ""}, "2", "数量不能为空"},
        {{"G001", "螺丝刀", -5, 1, 1, ""}, "2", "单价不能为负数"},
        {{"G001", "螺丝刀", 15, 1, 0, ""}, "2", "数量不能为零或负数"},
        {{"G001", "螺丝刀", 15, 0, 1, ""}, "2", "打折率错误"},
        {{"G001", "螺丝刀", 15, 0.5, 1, ""}, "2", "打折率不能低于最低折扣：0.8"},
    };
    QVector<QVector<QVariant>> rows;
    for (const Case& c : cases)
        rows << c.row;
    TF_Spxs* w = openSalesWindow();
    TF_Spxs_Import* d = wizard();
    ASSERT_TRUE(d->readFile(workbook(rows)));
    EXPECT_EQ(d->rowsRead, 8);
    EXPECT_EQ(d->rowsRefused, 5);
    // Ordering by id gives the rows back in sheet order, which lets row i be compared with
    // cases[i].
    db::Result staged = accountDb().query("select ghs_sn,ts_note from jxc_tempspxf where a_name='admin' order by id");
    ASSERT_EQ(staged.rows.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(staged.rows[i][0].toString(), cases[i].verdict) << i;
        EXPECT_EQ(staged.rows[i][1].toString(), cases[i].note) << i;
    }
    d->btnNext3Click();
    // Refused rows are listed too, so the count is 8 rather than 3.
    EXPECT_EQ(F_DataModule->Q_JhImport.recordCount(), 8);
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        d->resize(900, 420);
        d->grab().save(shots + "/spxs_import.png");
    }
    d->btnImportClick();
    EXPECT_TRUE(ui->saw(SheetImportWizard::summary(8, 5)));
    const QString n = w->entry->jsn->text();
    db::Result lines = accountDb().query(
        "select g_sn,ls_dj,ls_dzl,ls_sl,ls_zje,ls_cbj,ls_zcb,t_ph from jxc_lsxssp where gl_djh='" + n + "' order by id");
    // An assertion, because the checks below index three rows.
    ASSERT_EQ(lines.rows.size(), 3);
    EXPECT_EQ(lines.rows[0][0].toString(), "G001");
    EXPECT_DOUBLE_EQ(lines.rows[0][2].toDouble(), 0.85);
    // 15 × 0.85 × 2 = 25.5; the cost two lines below is 10 × 2 = 20.
    EXPECT_DOUBLE_EQ(lines.rows[0][4].toDouble(), 25.5);
    EXPECT_DOUBLE_EQ(lines.rows[0][5].toDouble(), 10);   // moving-average cost
    EXPECT_DOUBLE_EQ(lines.rows[0][6].toDouble(), 20);
    EXPECT_EQ(lines.rows[0][7].toString(), "甲");
    EXPECT_DOUBLE_EQ(lines.rows[1][2].toDouble(), 1);    // empty rate: no discount
    EXPECT_DOUBLE_EQ(lines.rows[2][1].toDouble(), 0);    // empty price
    EXPECT_EQ(num("select count(*) from jxc_tempspxf where a_name='admin'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_lsxsd"), 0);
    // a later run counts only its own rows
    d = wizard();
    ASSERT_TRUE(d->readFile(workbook({{"G002", "扳手", 30, 1, 1, ""}})));
    d->btnImportClick();
    EXPECT_TRUE(ui->saw(SheetImportWizard::summary(1, 0)));
    // The second import adds to the same sale: three earlier lines plus this one.
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + w->entry->jsn->text() + "'"), 4);
}

TEST_F(SalesImport, EntryPageOffersItAndNothingReadIsRefused)
{
    TF_Spxs* w = openSalesWindow();
    EXPECT_FALSE(w->entry->btnInOut->isHidden());
    TF_Spxs_Import* d = wizard();
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("模板中没有数据，不能进行导入操作！"));
    EXPECT_EQ(num("select count(*) from jxc_lsxssp"), 0);
}

// With discounts switched off the sales window shows no rate: an imported
// rate other than 1 is refused with the reason, never applied unseen.
TEST_F(SalesImport, ARateIsTakenOnlyWhereTheWindowShowsIt)
{
    // The amounts are price × rate × quantity: 9 × 1 × 3 = 27 and 9 × 0.8 × 3 = 21.6. An empty
    // rate and the text "1.00" both count as 1.
    struct Case {
        const char* discounts;
        QVariant rate;
        QString note;
        double amount;   // of the line it becomes; -1: none
    } cases[] = {
        {"0", 0.8, "未启用折扣功能，折扣只能为1", -1},
        {"0", 1, "可顺利导入", 27},
        {"0", QVariant(), "可顺利导入", 27},
        {"0", "1.00", "可顺利导入", 27},
        {"1", 0.8, "可顺利导入", 21.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discounts) + " " + c.rate.toString().toStdString());
        // Set before the window and wizard open, so both work under this case's setting.
        sysParams.cs_jhzk = c.discounts;
        TF_Spxs* w = openSalesWindow();
        TF_Spxs_Import* d = wizard();
        ASSERT_TRUE(d->readFile(workbook({{"G001", "螺丝刀", 9, c.rate, 3, ""}})));
        // value(0) yields an empty value when nothing was staged, so the comparison fails instead
        // of indexing out of range.
        EXPECT_EQ(accountDb().query("select ts_note from jxc_tempspxf").rows.value(0).value(0).toString(), c.note);
        if (c.amount < 0) {
            d->btnNext3Click();
            salesShot(d, "spxs_import_rate");
        }
        // Clicked for the refused rate as well, to show that importing anyway adds no line.
        d->btnImportClick();
        const db::Result lines =
            accountDb().query("select ls_zje from jxc_lsxssp where gl_djh=:n",
                              db::Params::of({{"n", w->entry->jsn->text()}}));
        if (c.amount < 0) {
            EXPECT_TRUE(lines.rows.isEmpty());
        } else {
            ASSERT_EQ(lines.rows.size(), 1);
            EXPECT_DOUBLE_EQ(lines.rows[0][0].toDouble(), c.amount);
        }
        // Removes this case's line so that the next case finds only its own, even under the same
        // number.
        accountDb().exec("delete from jxc_lsxssp");
    }
}
