/*
 * Checks the workbooks written from the goods windows and the ways components get into a kit. An
 * export test queues a path in ui->fileNames, presses the export button and reads the file back as
 * a sheet; a path still in the queue afterwards shows that no save dialog was opened. The kit
 * tests put rows into jxc_plxx directly, work through the form's picker and compare the table
 * again. Forms and the datasets in F_DataModule are shared, so a form has to be activated before
 * its data is used.
 */
#include "goods_support.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/listframe.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_sele.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

// The goods list's Excel exports (the list and every kit composition), the
// kit area's export, and the kit area's copy from an existing kit.

namespace {

// Gives each test a temporary directory that disappears with the fixture object, so a file found
// there was written by the running test.
class GoodsExports : public GoodsFixture {
protected:
    QTemporaryDir dir;

    // Activates the window on each call, so the goods dataset is filled when it returns. The
    // window comes from Forms and is not the test's to delete.
    TF_Spxxgl* list()
    {
        auto* w = Forms::get<TF_Spxxgl>();
        w->FormActivate();
        return w;
    }
    // A file that cannot be read is recorded as a failure, and the sheet is returned as it stands
    // for the caller's comparisons.
    office::Sheet read(const QString& path)
    {
        office::Sheet s;
        QString error;
        EXPECT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
        return s;
    }
    // Row 0 of an exported sheet holds the column titles.
    static QStringList titles(const office::Sheet& s)
    {
        QStringList t;
        for (int c = 0; c < s.columnCount(); ++c)
            t << s.cell(0, c).toString();
        return t;
    }
    // Starts below the titles and runs to the last row, so where an export writes a footer its
    // cell comes last in the list.
    static QStringList column(const office::Sheet& s, int c)
    {
        QStringList t;
        for (int r = 1; r < s.rowCount(); ++r)
            t << s.cell(r, c).toString();
        return t;
    }
};

// A path as picked in the save dialog, and the path the export has to write instead.
struct ExtCase {
    const char* chosen;
    const char* used;
};

TEST_F(GoodsExports, ChosenNamesGetTheXlsxExtension)
{
    // An .xlsx ending is kept in whatever case it was typed, another ending is replaced, and a
    // missing one is added. Only the last part of the path counts: the dot in /t/v1.2/goods
    // belongs to the folder, so the name becomes goods.xlsx. In a.b.xlsx only the final suffix
    // matters.
    const ExtCase cases[] = {
        {"/t/goods", "/t/goods.xlsx"},          {"/t/goods.xls", "/t/goods.xlsx"},
        {"/t/goods.XLSX", "/t/goods.XLSX"},     {"/t/goods.txt", "/t/goods.xlsx"},
        {"/t/v1.2/goods", "/t/v1.2/goods.xlsx"}, {"/t/a.b.xlsx", "/t/a.b.xlsx"},
    };
    for (const ExtCase& c : cases)
        EXPECT_EQ(office::xlsxPathFor(c.chosen), QString(c.used)) << c.chosen;
}

TEST_F(GoodsExports, GoodsListExportsTheVisibleColumnsOfTheShownRows)
{
    addGoods("A1", QStringLiteral("苹果"), "690001", 4);
    addGoods("B1", QStringLiteral("香蕉"), {}, 6);
    addGoods("C1", QStringLiteral("苹果干"), {}, 1);
    auto* w = list();
    // The filter matches 苹果 and 苹果干 but not 香蕉, so B1 and its stock of 6 must stay out of the rows
    // and the totals.
    w->tkey->setText(QStringLiteral("苹果"));
    w->hcjSx();
    ASSERT_EQ(F_DataModule->Q_Goods.recordCount(), 2);

    ui->fileNames.enqueue(dir.filePath("goods"));
    w->btnExport2Click();
    const QString written = dir.filePath("goods.xlsx");
    ASSERT_TRUE(QFile::exists(written));
    const office::Sheet s = read(written);
    const QStringList t = titles(s);
    EXPECT_EQ(t.value(0), QStringLiteral("商品编号"));
    EXPECT_EQ(t.value(1), QStringLiteral("商品名称"));
    EXPECT_FALSE(t.contains(QStringLiteral("名称简码")));   // hidden columns stay out
    EXPECT_EQ(t.size(), w->cxGrid->visibleFields().size());
    // the rows, then the footer's totals as the list shows them
    EXPECT_EQ(column(s, 0), (QStringList{"A1", "C1", "商品合计:"}));
    EXPECT_EQ(column(s, t.indexOf(QStringLiteral("商品条码"))), (QStringList{"690001", "", ""}));
    // The footer cell is compared twice: as text it reads as the list shows it, and as a value it
    // is the number 2.
    EXPECT_EQ(s.text(3, 1), w->cxGrid->footerText("g_name"));
    EXPECT_EQ(s.cell(3, 1).toDouble(), 2);
    // Stock of the two shown rows: 4 + 1 = 5.
    EXPECT_EQ(s.cell(3, t.indexOf(QStringLiteral("当前库存"))).toDouble(), 5);

    // Cancelled dialog: nothing written; an unwritable place is reported.
    w->btnExport2Click();
    // The folder does not exist, so the export has to report it rather than create it. The check
    // afterwards looks for the .xlsx name, since .xls would have been replaced.
    ui->fileNames.enqueue(dir.filePath("missing/goods.xls"));
    w->btnExport2Click();
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("文件夹不存在")));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/goods.xlsx")));
}

TEST_F(GoodsExports, EmptyGoodsListAsksForNoFile)
{
    auto* w = list();
    w->tkey->setText(QStringLiteral("没有这个"));
    w->hcjSx();
    ASSERT_TRUE(F_DataModule->Q_Goods.isEmpty());
    // The name is there to be taken. It is still queued after the export, so an empty list ends
    // before the save dialog.
    ui->fileNames.enqueue(dir.filePath("x.xls"));
    w->btnExport2Click();
    EXPECT_EQ(ui->fileNames.size(), 1);
}

TEST_F(GoodsExports, KitExportListsEveryKitRowInEntryOrder)
{
    addGoods("K1", QStringLiteral("套件一"));
    addGoods("K2", QStringLiteral("套件二"));
    addGoods("C1", QStringLiteral("配料一"));
    addGoods("C2", QStringLiteral("配料二"));
    accountDb().exec("update jxc_goods set gg_name='10cm',hj_name='A架',g_sccs='某厂' where g_sn='C2'");
    // K2 is entered before K1, so the sheet can be told apart from one sorted by kit code. GONE is
    // a component without a goods record.
    for (const char* r : {"('K2','C2',2)", "('K1','C1',1.5)", "('K1','GONE',1)", "('K1','C2',3)"})
        accountDb().exec(QString("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values %1").arg(r));
    auto* w = list();

    // Answering No must end the export before the save dialog, which the untouched queue shows.
    // The queue is then emptied so that the next run meets a cancelled dialog.
    ui->answers.enqueue(Ui::No);
    ui->fileNames.enqueue(dir.filePath("kits.xls"));
    w->btn_Export2Click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("您的操作将导出全部产品的配料，确认吗？"));
    EXPECT_EQ(ui->fileNames.size(), 1);   // no save dialog
    ui->fileNames.clear();

    ui->answers.enqueue(Ui::Yes);   // then the dialog is cancelled
    w->btn_Export2Click();
    // The query behind the export has to be closed on the cancelled path as well as after a
    // finished export.
    EXPECT_FALSE(F_DataModule->Q_Xjyh2.active());

    ui->answers.enqueue(Ui::Yes);
    ui->fileNames.enqueue(dir.filePath("kits.xls"));
    w->btn_Export2Click();
    EXPECT_FALSE(F_DataModule->Q_Xjyh2.active());
    const office::Sheet s = read(dir.filePath("kits.xlsx"));
    EXPECT_EQ(titles(s), (QStringList{QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("配料编号"),
                                      QStringLiteral("配料名称"), QStringLiteral(" 单位"), QStringLiteral("规格型号"),
                                      QStringLiteral("配料数量"), QStringLiteral("库位"), QStringLiteral("生产厂商")}));
    EXPECT_EQ(column(s, 0), (QStringList{"K2", "K1", "K1"}));   // the row of a vanished component drops out
    EXPECT_EQ(column(s, 1), (QStringList{QStringLiteral("套件二"), QStringLiteral("套件一"), QStringLiteral("套件一")}));
    EXPECT_EQ(column(s, 2), (QStringList{"C2", "C1", "C2"}));
    EXPECT_EQ(column(s, 3).first(), QStringLiteral("配料二"));
    EXPECT_EQ(column(s, 5).first(), "10cm");
    // Quantities are written without padding: 2 stays "2" and 1.5 stays "1.5".
    EXPECT_EQ(column(s, 6), (QStringList{"2", "1.5", "3"}));
    EXPECT_EQ(column(s, 7).first(), QStringLiteral("A架"));
    EXPECT_EQ(column(s, 8), (QStringList{"", "", ""}));   // the statement brings no maker
}

// --------------------------------------------------------------- kit area

class GoodsKitArea : public GoodsExports {
protected:
    // The base SetUp comes first, before the goods are added to the account. g_tssp=1 marks K1 and
    // K2 as kits, which is what lets the picker offer them as a source; C1 to C3 stay plain goods.
    void SetUp() override
    {
        GoodsExports::SetUp();
        addGoods("K1", QStringLiteral("成品一"));
        addGoods("K2", QStringLiteral("成品二"));
        addGoods("C1", QStringLiteral("配料一"));
        addGoods("C2", QStringLiteral("配料二"));
        addGoods("C3", QStringLiteral("配料三"));
        accountDb().exec("update jxc_goods set g_tssp=1 where g_sn in ('K1','K2')");
    }
    // Writes a component row straight into the table, past the dialogs and their checks. The
    // operator matters under the quick dialog's shared key "-1", where rows of several operators
    // lie side by side.
    static void kitRow(const char* kit, const char* part, double qty, const char* note = "", const char* op = "admin")
    {
        accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values (:k,:p,:q,:n,:o)",
                         db::Params{{{"k", kit}, {"p", part}, {"q", qty}, {"n", note}, {"o", op}}, {}});
    }
    // Opens the modify form for one goods. The list is activated first to fill Q_Goods, and the
    // record located there is the one the form takes up.
    TF_Spxxgl_Modi* modify(const QString& code)
    {
        list();
        EXPECT_TRUE(F_DataModule->Q_Goods.locate("g_sn", code));
        auto* w = Forms::get<TF_Spxxgl_Modi>();
        w->FormActivate();
        return w;
    }
    // Copies a kit through the picker: kitMode is "1" while the source is being chosen and goes
    // back to "0" once OK has copied it. ASSERT leaves only this helper, so after a kit is not
    // found the picker is still open and the mode still "1".
    void copyFrom(GoodsFormBase* w, const QString& kit)
    {
        w->btnInOutClick();
        EXPECT_EQ(w->kitMode, "1");
        EXPECT_TRUE(w->pickerPanel->isVisibleTo(w));
        ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", kit));
        w->btnOK2Click();
        EXPECT_EQ(w->kitMode, "0");
        EXPECT_FALSE(w->pickerPanel->isVisibleTo(w));
    }
    // Reads by kit and component without regard to the operator, so it suits real goods codes and
    // not the shared provisional key.
    static double qty(const char* kit, const char* part)
    {
        return num("select pl_sl from jxc_plxx where g_sn=:k and pl_gsn=:p", {{"k", kit}, {"p", part}});
    }
};

TEST_F(GoodsKitArea, CopyAddsOnlyTheMissingComponentsWithTheirQuantityAndNote)
{
    kitRow("K1", "C1", 3, "n1");
    kitRow("K1", "C2", 2.5, "n2");
    kitRow("K1", "K2", 1);   // the goods being modified: never its own component
    kitRow("K2", "C1", 7);
    // K2 already has C1 with 7. Of K1's three rows only C2 can be added: C1 is there already, and
    // the K2 row would make the kit a component of itself.
    auto* w = modify("K2");
    ASSERT_EQ(F_DataModule->Q_Plxx.recordCount(), 1);
    copyFrom(w, "K1");
    EXPECT_DOUBLE_EQ(qty("K2", "C1"), 7);   // kept, not doubled
    EXPECT_DOUBLE_EQ(qty("K2", "C2"), 2.5);
    EXPECT_EQ(text("select pl_note from jxc_plxx where g_sn='K2' and pl_gsn='C2'"), "n2");
    // The copied row belongs to the operator who copies.
    EXPECT_EQ(text("select a_name from jxc_plxx where g_sn='K2' and pl_gsn='C2'"), "admin");
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K2'"), 2);
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K2' and pl_gsn='K2'"), 0);
    EXPECT_EQ(F_DataModule->Q_Plxx.recordCount(), 2);   // the grid shows the copy at once
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K1'"), 3);   // the source is untouched
    // the quantities read as the kit chooser shows them, not as stored
    qtyDecimals = 2;
    w->setVisibleRule();
    QStringList shown;
    for (int r = 0; r < 2; ++r)
        shown << w->cxGrid1->cellText(r, "pl_sl");
    // Sorted because the order of the rows is not what is tested here.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"2.50", "7.00"}));
    w->FormClose();
}

TEST_F(GoodsKitArea, PickerOffersEnabledKitsOnlyAndItsExitResetsTheMode)
{
    addGoods("K3", QStringLiteral("停用成品"));
    // K3 is a kit like the others, but g_jy=1 disables it, so it differs from the offered ones in
    // that flag alone.
    accountDb().exec("update jxc_goods set g_tssp=1,g_jy=1 where g_sn='K3'");
    auto* w = modify("K2");
    w->btnInOutClick();
    db::Dataset& q = F_DataModule->Q_Goods1;
    QStringList offered;
    for (q.first(); !q.eof(); q.next())
        offered << q.fieldByName("g_sn").asString();
    EXPECT_EQ(offered, (QStringList{"K1", "K2"}));
    // The same panel and OK button also serve btnAddOldClick, where the chosen goods becomes a
    // component. Leaving kitMode at "1" would make a later choice count as a kit to copy.
    w->btnGExitClick();
    EXPECT_EQ(w->kitMode, "0");
    EXPECT_FALSE(w->pickerPanel->isVisibleTo(w));
    w->FormClose();
}

TEST_F(GoodsKitArea, QuickDialogCopiesPastAnotherOperatorsProvisionalRows)
{
    sysParams.cs_pyjm = "0";
    kitRow("K1", "C1", 3);
    kitRow("K1", "C2", 4);
    auto* w = Forms::get<TF_Cgjh_Goods_Add>();
    w->FormActivate();
    // bob is entering a kit under the same provisional key.
    kitRow("-1", "C1", 9, "", "bob");
    kitRow("-1", "C2", 1);   // admin already has C2
    // The rows were inserted after the form was activated, so its dataset has to be reopened to
    // see them.
    w->reopenKit();
    copyFrom(w, "K1");
    // C1 is copied with 3 although bob has a C1 row, because his row does not count for admin. C2
    // keeps admin's own 1 and is not replaced by the 4 from K1.
    EXPECT_DOUBLE_EQ(num("select pl_sl from jxc_plxx where g_sn='-1' and a_name='admin' and pl_gsn='C1'"), 3);
    EXPECT_DOUBLE_EQ(num("select pl_sl from jxc_plxx where g_sn='-1' and a_name='admin' and pl_gsn='C2'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1' and a_name='admin'"), 2);
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1' and a_name='bob'"), 1);
    // The grid shows admin's two rows and leaves bob's out, though all three have the key "-1".
    EXPECT_EQ(F_DataModule->Q_Plxx.recordCount(), 2);
    w->FormClose();
}

TEST_F(GoodsKitArea, ExportWritesTheComponentGrid)
{
    kitRow("K2", "C1", 1.5);
    kitRow("K2", "C3", 2);
    auto* w = modify("K2");
    ui->fileNames.enqueue(dir.filePath("kit"));
    w->btn_ExportClick();
    const office::Sheet s = read(dir.filePath("kit.xlsx"));
    EXPECT_EQ(titles(s), (QStringList{QStringLiteral("配料编号"), QStringLiteral("配料名称"), QStringLiteral("单位"),
                                      QStringLiteral("规格型号"), QStringLiteral("数量")}));
    // the rows, then the footer's count and total
    EXPECT_EQ(column(s, 0), (QStringList{"C1", "C3", "记录数："}));
    // Total of the quantities in the footer: 1.5 + 2 = 3.5.
    EXPECT_EQ(column(s, 4), (QStringList{"1.5", "2", "3.5"}));
    w->FormClose();

    // A kit without rows asks for no file.
    auto* e = modify("K1");
    ui->fileNames.enqueue(dir.filePath("none"));
    e->btn_ExportClick();
    EXPECT_EQ(ui->fileNames.size(), 1);
    e->FormClose();
}

// The component dialog's duplicate test: every row under a goods code, only
// the operator's own rows under the quick dialog's shared key.
TEST_F(GoodsKitArea, AddingAComponentCountsOnlyTheKitsOwnRows)
{
    // quick picks the quick dialog rather than the modify form; refused is the outcome expected
    // when admin adds the C1 that bob has already entered.
    struct Case {
        const char* name;
        bool quick;
        bool refused;
    };
    const Case cases[] = {{"modify: another operator's row counts", false, true},
                          {"quick: another operator's provisional row does not", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same tables and the same ui object, so rows and messages of the first
        // must not be counted in the second.
        accountDb().exec("delete from jxc_plxx");
        ui->clear();
        GoodsFormBase* w;
        if (c.quick) {
            sysParams.cs_pyjm = "0";
            auto* q = Forms::get<TF_Cgjh_Goods_Add>();
            q->FormActivate();
            w = q;
        } else
            w = modify("K2");
        // kitKey() is the key under which the open form keeps its rows, so bob's row lands in the
        // very kit being edited.
        kitRow(qPrintable(w->kitKey()), "C1", 9, "", "bob");
        w->btnAddOldClick();
        // The modify form's picker hides C1 because the kit already has it. The quick dialog still
        // offers it, as the row is another operator's.
        EXPECT_EQ(F_DataModule->Q_Goods1.locate("g_sn", "C1"), c.quick);
        // Runs in place of the modal loop: it enters a quantity of 2, presses OK and returns the
        // dialog's own result. It has to be set before the button that opens the dialog is
        // pressed.
        ui->onModal = [&](QWidget* d) {
            auto* sele = qobject_cast<TF_Spxxgl_Sele*>(d);
            EXPECT_EQ(sele->gsn->text(), "C1");
            sele->tsl->setValue(2);
            sele->btnOKClick();
            return sele->result();
        };
        if (c.quick)
            w->btnOK2Click();
        else {
            // The modify dialog's picker leaves existing components out;
            // the dialog itself still refuses them.
            curGoodsSn = "C1";
            editMode = "add";
            passFlag = w->kitKey();
            auto* sele = Forms::get<TF_Spxxgl_Sele>();
            sele->perOperator = false;
            sele->FormActivate();
            Ui::get().showModal(sele);
            editMode.clear();
            curGoodsSn.clear();
        }
        ui->onModal = nullptr;
        EXPECT_EQ(ui->saw(QStringLiteral("配料信息已存在，不能加入！")), c.refused);
        // A refusal must leave no row of admin's behind; an accepted component is stored exactly
        // once.
        EXPECT_EQ(count("select count(*) from jxc_plxx where pl_gsn='C1' and a_name='admin'"), c.refused ? 0 : 1);
        if (c.quick)
            static_cast<TF_Cgjh_Goods_Add*>(w)->FormClose();
        else
            static_cast<TF_Spxxgl_Modi*>(w)->FormClose();
    }
}

}  // namespace
