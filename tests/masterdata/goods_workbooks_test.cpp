// The goods, kit and party imports on workbooks made as users make them
// (tests/data/workbooks), and on the lists' own exports.
#include "goods_support.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/khgl_import.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_plimport.h"
#include "platform/ui/forms.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString workbook(const char* name)
{
    return QStringLiteral(JXC_SOURCE_TREE "/tests/data/workbooks/") + QString::fromUtf8(name);
}

class GoodsWorkbooks : public GoodsFixture {
protected:
    QTemporaryDir dir;

    static TF_Spxxgl_Import* goodsWizard(const QString& file, bool autoNumber)
    {
        auto* w = goodsImportWizard(file, autoNumber);
        w->comCk->setCurrentIndex(0);
        return w;
    }
    TF_Spxxgl* goodsList()
    {
        auto* w = Forms::get<TF_Spxxgl>();
        w->FormActivate();
        return w;
    }
};

// Prices and stock that are formulas come in at their results; a barcode
// and a date in the note come in as the sheet shows them.
TEST_F(GoodsWorkbooks, GoodsImportTakesFormulaResultsAndShownTexts)
{
    auto* w = goodsWizard(workbook("商品公式.xls"), false);
    w->btnImportClick();
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导入完毕\r\n\r\n共1条记录\r\n\r\n成功导入1条"))) << ui->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_sn='F1'"), 4);
    EXPECT_DOUBLE_EQ(num("select g_sj from jxc_goods where g_sn='F1'"), 6);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='F1'"), 20);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='F1'"), 20);
    EXPECT_EQ(text("select g_sptm from jxc_goods where g_sn='F1'"), "6901234567892");
    EXPECT_EQ(text("select g_bz from jxc_goods where g_sn='F1'"), "2024-03-05");
}

// A merged caption above the titles, a title with spaces, blank rows and
// rows of spaces: the goods are imported and nothing is counted as failed;
// a row the clerk unticks (Space on its tick) is left out.
TEST_F(GoodsWorkbooks, GoodsImportFindsTheTitlesUnderACaption)
{
    auto* w = goodsWizard(workbook("标题行.xlsx"), false);
    EXPECT_EQ(count("select count(*) from jxc_importchk where i_sele<>0"), 6);
    w->show();
    w->cxGrid4->setFocus();
    w->cxGrid4->setCurrentCell(1, 0);
    QTest::keyClick(w->cxGrid4, Qt::Key_Space);
    EXPECT_EQ(count("select count(*) from jxc_importdata where id_sele=0"), 1);
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败0条\r\n\r\n取消导入1条"));
    EXPECT_EQ(text("select g_name from jxc_goods where g_sn='T1'"), QStringLiteral("标题一"));
    EXPECT_EQ(text("select gg_name from jxc_goods where g_sn='T1'"), QStringLiteral("大"));
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn='T2'"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='T1'"), 5);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}

// The goods list's export, captions and all, imports back into another class.
TEST_F(GoodsWorkbooks, GoodsListExportImportsBack)
{
    addGoods("A1", QStringLiteral("苹果"), "0690001", 7);
    accountDb().exec("update jxc_goods set gg_name='大号',g_sccs='某厂',g_jj=2.5,g_sj=4,g_bz='红' where g_sn='A1'");
    ui->fileNames.enqueue(dir.filePath("goods.xls"));
    goodsList()->btnExport2Click();
    const QString written = dir.filePath("goods.xlsx");
    ASSERT_TRUE(QFile::exists(written)) << ui->lastText().toStdString();
    office::Sheet exported;
    ASSERT_TRUE(office::readFirstSheet(written, &exported));
    EXPECT_TRUE(gridexport::endsWithTotals(exported));   // the list's footer, which is no goods
    accountDb().exec("delete from jxc_goods");
    accountDb().exec("delete from jxc_kcsp");

    auto* w = goodsWizard(written, false);
    const db::Result unmapped =
        accountDb().query("select i_excelfield from jxc_importchk where i_sele=0 and i_excelfield in "
                          "('产品规格','当前库存','产品产地')");
    EXPECT_TRUE(unmapped.rows.isEmpty());
    EXPECT_TRUE(w->lTotalsLeftOut->isVisibleTo(w));   // said in the preview, and in the result
    w->btnImportClick();
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导入完毕\r\n\r\n共1条记录\r\n\r\n成功导入1条"))) << ui->lastText().toStdString();
    EXPECT_TRUE(ui->lastText().endsWith(gridexport::totalsLeftOutNote())) << ui->lastText().toStdString();
    EXPECT_EQ(count("select count(*) from jxc_goods"), 1);
    EXPECT_EQ(text("select g_name from jxc_goods where g_sn='A1'"), QStringLiteral("苹果"));
    EXPECT_EQ(text("select gg_name from jxc_goods where g_sn='A1'"), QStringLiteral("大号"));
    EXPECT_EQ(text("select g_sccs from jxc_goods where g_sn='A1'"), QStringLiteral("某厂"));
    EXPECT_EQ(text("select g_sptm from jxc_goods where g_sn='A1'"), "0690001");
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='A1'"), 7);
    EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_sn='A1'"), 2.5);
    EXPECT_DOUBLE_EQ(num("select g_sj from jxc_goods where g_sn='A1'"), 4);
}

// The export of every kit imports back into a kit: its own rows when the
// kit is listed, its components and quantities.
TEST_F(GoodsWorkbooks, KitExportImportsBack)
{
    for (const char* g : {"K1", "K2", "C1", "C2"})
        addGoods(g, QString::fromLatin1(g));
    for (const char* r : {"('K1','C1',1.5,'admin')", "('K1','C2',3,'admin')", "('K2','C2',2,'admin')"})
        accountDb().exec(QString("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values %1").arg(r));
    ui->answers.enqueue(Ui::Yes);
    ui->fileNames.enqueue(dir.filePath("kits.xlsx"));
    goodsList()->btn_Export2Click();
    accountDb().exec("delete from jxc_plxx where g_sn='K1'");

    passFlag = "K1";
    auto* w = Forms::get<TF_Spxxgl_PlImport>();
    w->FormActivate();
    ASSERT_TRUE(w->readSheet(dir.filePath("kits.xlsx")));
    w->btnNext3Click();
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条"));
    const db::Result r = accountDb().query("select pl_gsn,pl_sl from jxc_plxx where g_sn='K1' order by pl_gsn");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toString(), "C1");
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 1.5);
    EXPECT_EQ(r.rows[1][0].toString(), "C2");
    EXPECT_DOUBLE_EQ(r.rows[1][1].toDouble(), 3);
}

// Parties: an opening balance that is a formula, a telephone number held
// as a number; titles under a caption on the third sheet, behind a hidden
// one; rows of spaces are no records.
TEST_F(GoodsWorkbooks, PartyImportReadsFormulasAndFindsItsSheet)
{
    auto* w = Forms::get<TF_Khgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(workbook("客户公式.xls")));
    w->btnNextClick();
    w->btnImportClick();
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("成功导入1条"))) << ui->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_name='公式客户'"), 250);
    EXPECT_EQ(text("select kh_tele from jxc_khxx where kh_name='公式客户'"), "13800138000");

    w->FormActivate();
    ASSERT_TRUE(w->readFile(workbook("客户标题行.xlsx")));
    w->btnNextClick();
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条\r\n\r\n取消导入0条"));
    EXPECT_EQ(text("select kh_lxr from jxc_khxx where kh_name='标题客户'"), QStringLiteral("张三"));
    EXPECT_EQ(count("select count(*) from jxc_khxx where kh_name='隐藏客户'"), 0);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}

}  // namespace
