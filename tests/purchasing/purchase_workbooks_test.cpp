// The receipt line import on workbooks made as users make them, and on the
// detail list's own export.
#include "core/docservice.h"
#include "coreui/querypage.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"
#include "purchasefixture.h"
#include "purchasing/cgjh_import.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

QString workbook(const char* name)
{
    return QStringLiteral(JXC_SOURCE_TREE "/tests/data/workbooks/") + QString::fromUtf8(name);
}

class PurchaseWorkbooks : public PurchaseFixture {
protected:
    TF_Cgjh_Import* importDialog()
    {
        auto* d = static_cast<TF_Cgjh_Import*>(Forms::byClassName("TF_Cgjh_Import"));
        d->FormActivate();
        return d;
    }
    // One column of the staged rows, in sheet order.
    static QStringList staged(const QString& column)
    {
        QStringList out;
        for (const auto& r : accountDb().query("select " + column + " from jxc_tempspxf order by id").rows)
            out << db::valueText(r[0]);
        return out;
    }
    static void addGoods(const QString& sn, const QString& name)
    {
        accountDb().exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
                         "(:s,:n,'个',0,0,0,0,0,0)",
                         db::Params::of({{"s", sn}, {"n", name}}));
    }
};

// Prices and quantities that are formulas come in at their results, a code
// shown as "00012" by its number format is that code, a date in the note
// is the date, TRUE and FALSE are what the cells show.
TEST_F(PurchaseWorkbooks, FormulasCodesAndDatesComeInAsTheSheetShowsThem)
{
    addGoods("00012", "甲");
    addGoods("G2", "乙");
    addGoods("G3", "丙");
    TF_Cgjh* w = openReceiptWindow();
    TF_Cgjh_Import* d = importDialog();
    ASSERT_TRUE(d->readFile(workbook("采购公式.xls")));
    EXPECT_EQ(staged("g_sn"), QStringList({"00012", "G2", "G3"}));
    EXPECT_EQ(staged("ts_dj"), QStringList({"12.5", "25", "26"}));
    EXPECT_EQ(staged("ts_sl"), QStringList({"2.5", "3", "1"}));
    EXPECT_EQ(staged("t_ph"), QStringList({"2024-03-05", "TRUE", "FALSE"}));
    EXPECT_EQ(staged("ts_note"), QStringList({"可顺利导入", "可顺利导入", "可顺利导入"}));
    d->btnNext3Click();
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入3条\r\n\r\n失败0条")) << ui->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='" + w->entry->jsn->text() + "'"),
                     12.5 * 2.5 + 25 * 3 + 26);
}

// Notes on the first sheet, a hidden sheet, a caption above titles with
// spaces, rows of nothing, a space far down: only the records are read.
TEST_F(PurchaseWorkbooks, TheRecordsAreFoundWhereverTheTitlesAre)
{
    addGoods("G1", "甲");
    addGoods("G2", "乙");
    struct Case {
        const char* file;
        QStringList codes;
    } cases[] = {
        {"说明与隐藏.xls", {"G1", "G2"}},
        {"末行空格.xlsx", {"G1"}},
    };
    openReceiptWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui->clear();
        TF_Cgjh_Import* d = importDialog();
        ASSERT_TRUE(d->readFile(workbook(c.file))) << ui->lastText().toStdString();
        EXPECT_EQ(staged("g_sn"), c.codes);
        EXPECT_EQ(staged("ts_note"), QStringList(c.codes.size(), "可顺利导入"));
        EXPECT_EQ(d->rowsRead, c.codes.size());
    }
}

// The query's detail list, exported, imports back as the lines it lists.
TEST_F(PurchaseWorkbooks, TheDetailListExportImportsBack)
{
    const DocKindDef& k = dockinds::byKey("CJ");
    const QString number = savedPending("CJ", "JH0001", "2026-03-15",
                                        {docs::Line{"G001", 1234.5, 2, 2469, "急件"}, docs::Line{"G002", 20, 0.5, 10, ""}}, 0);
    ASSERT_TRUE(docs::approve(k, docs::Doc{number, 0}, {}, [](const QString&) { return true; }).ok());

    TF_Cgjh* w = openReceiptWindow();
    w->cxPage->setCurrentWidget(w->query);
    w->selectView(2);
    w->searchQuery();
    DataGrid* g = w->query->queryGrids.value(2);
    ASSERT_TRUE(g && g->dataset() && g->dataset()->recordCount() == 2);
    const QString path = QDir(folder()).filePath("明细.xls");
    ui->fileNames.enqueue(path);
    w->query->btn_Export3->click();
    const QString written = QDir(folder()).filePath("明细.xlsx");
    EXPECT_TRUE(ui->saw("导出成功！\r\n文件已保存到：" + QDir::toNativeSeparators(written))) << ui->lastText().toStdString();
    office::Sheet exported;
    ASSERT_TRUE(office::readFirstSheet(written, &exported));
    EXPECT_TRUE(gridexport::endsWithTotals(exported));   // the list's footer under its rows

    ui->clear();
    TF_Cgjh_Import* d = importDialog();
    ASSERT_TRUE(d->readFile(written)) << ui->lastText().toStdString();
    EXPECT_EQ(staged("g_sn"), QStringList({"G001", "G002"}));
    EXPECT_EQ(staged("ts_dj"), QStringList({"1234.5", "20"}));
    EXPECT_EQ(staged("ts_sl"), QStringList({"2", "0.5"}));
    EXPECT_EQ(staged("t_ph"), QStringList({"急件", ""}));
    EXPECT_EQ(staged("ts_note"), QStringList({"可顺利导入", "可顺利导入"}));
    // the footer left out is named in the preview and in the result
    EXPECT_TRUE(d->totalsLeftOut);
    d->btnNext3Click();
    auto* note = d->findChild<QLabel*>("totalsLeftOut");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(d));
    EXPECT_EQ(note->text(), "最后一行为导出的合计行，未导入");
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条\r\n\r\n最后一行为导出的合计行，未导入"))
        << ui->lastText().toStdString();
}

}  // namespace
