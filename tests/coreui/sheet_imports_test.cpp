// The nine sheet imports (six of document lines, goods, suppliers,
// customers) on workbooks as spreadsheet programs and generator tools
// write them: one table of imports, each driven through its window.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/lineimport.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/khgl_import.h"
#include "masterdata/register_masterdata_goods.h"
#include "masterdata/register_masterdata_parties.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl.h"
#include "masterdata/ghsgl.h"
#include "masterdata/khgl.h"
#include "masterdata/partyimport.h"
#include "masterdata/partylist.h"
#include "platform/office/excel.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"
#include "production/bmly.h"
#include "production/bmly_import.h"
#include "production/register_production.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "sales/spxs.h"
#include "sales/spxs_import.h"
#include "shell/params.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "stock/register_stock.h"
#include "stock/stockimport.h"
#include "platform/ui/qtui.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"
#include "support/xlsxpackage.h"
#include "support/xlswriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMap>
#include <QTableWidget>
#include <QFile>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QApplication>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

// One import as a clerk runs it: the template's titles, a row that
// imports, where the number and the note are, and what it writes.
struct Import {
    const char* name;
    QVector<QVariant> titles;
    QVector<QVariant> row;
    int numberColumn;
    int noteColumn;                    // -1: the template has none
    int noteLimit;                     // characters the book keeps of it
    std::function<void(const QString& path)> run;   // reads, and imports what the window imports at once
    QString written;                   // rows the file wrote
    QString verdict;                   // the row's verdict or status
    QString note;                      // its note as kept (staged or stored)
    QString quantity;                  // the quantity staged; empty: not a line import
    QString ok;                        // the verdict of a row that imports
};

template <class D> D* wizard()
{
    auto* d = Forms::get<D>();
    d->FormActivate();
    return d;
}

template <class W> void openFrame()
{
    freshOpen = "0";
    zdthDocNo.clear();
    Forms::get<W>()->FormActivate();
}

// The goods import read and set up up to its import button.
TF_Spxxgl_Import* goodsImportReady(const QString& path)
{
    auto* w = wizard<TF_Spxxgl_Import>();
    w->btnStartClick();
    w->DBTreeView->selectKey(2);
    w->selectNode();
    w->btnNext2Click();
    if (!w->readTitles(path))
        return nullptr;
    w->chkAuto->setChecked(false);
    w->btnNext3Click();
    w->comCk->setCurrentIndex(0);
    return w;
}

void goodsImport(const QString& path)
{
    if (auto* w = goodsImportReady(path))
        w->btnImportClick();
}

template <class D> D* partyImportReady(const QString& path)
{
    auto* w = wizard<D>();
    if (!w->readFile(path))
        return nullptr;
    w->btnNextClick();
    return w;
}

template <class D> void partyImport(const QString& path)
{
    if (auto* w = partyImportReady<D>(path))
        w->btnImportClick();
}

const QString kStaged = QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'");

QVector<Import> imports()
{
    return {
        {"采购进货", {"商品编号", "商品名称", "单价", "数量", "备注"}, {"G001", "螺丝刀", 24, 2.5, "甲"}, 3, 4, 64,
         [](const QString& p) { openFrame<TF_Cgjh>(); wizard<TF_Cgjh_Import>()->readFile(p); }, kStaged,
         "select ts_note from jxc_tempspxf", "select t_ph from jxc_tempspxf", "select ts_sl from jxc_tempspxf",
         "可顺利导入"},
        {"商品销售", {"商品编号", "商品名称", "单价", "折扣", "数量", "备注"}, {"G001", "螺丝刀", 24, 1, 2.5, "甲"}, 4, 5, 64,
         [](const QString& p) { openFrame<TF_Spxs>(); wizard<TF_Spxs_Import>()->readFile(p); }, kStaged,
         "select ts_note from jxc_tempspxf", "select t_ph from jxc_tempspxf", "select ts_sl from jxc_tempspxf",
         "可顺利导入"},
        {"部门领用", {"商品编号", "商品名称", "数量", "备注"}, {"G001", "螺丝刀", 2.5, "甲"}, 2, 3, 64,
         [](const QString& p) { openFrame<TF_Bmly>(); wizard<TF_Bmly_Import>()->readFile(p); }, kStaged,
         "select ts_note from jxc_tempspxf", "select t_ph from jxc_tempspxf", "select ts_sl from jxc_tempspxf",
         "可顺利导入"},
        {"库存盘点", {"盘点数量", "商品编号"}, {2.5, "G001"}, 0, -1, 0,
         [](const QString& p) { openFrame<TF_Kcpd>(); wizard<TF_Kcpd_Import>()->readFile(p); }, kStaged,
         "select ts_note from jxc_tempspxf", {}, "select ts_sl from jxc_tempspxf", "可顺利导入"},
        {"库存调拨", {"商品编号", "商品名称", "单位", "规格型号", "颜色", "数量"}, {"G001", "螺丝刀", "把", "", "", 2.5}, 5, -1,
         0, [](const QString& p) { openFrame<TF_Kcdb>(); wizard<TF_Kcdb_Import>()->readFile(p); }, kStaged,
         "select ts_note from jxc_tempspxf", {}, "select ts_sl from jxc_tempspxf", "可顺利导入"},
        {"配料", {"配料编号", "配料数量"}, {"G001", 2.5}, 1, -1, 0,
         [](const QString& p) { wizard<TF_Spxxgl_PlImport>()->readSheet(p); }, kStaged,
         "select ts_note from jxc_tempspxf", {}, "select ts_sl from jxc_tempspxf", "可顺利导入"},
        {"商品", {"商品编号", "商品名称", "期初库存", "备注"}, {"N001", "新商品", 5, "甲"}, 2, 3, 200, goodsImport,
         "select count(*) from jxc_goods where g_sn='N001'", "select id_status from jxc_importdata",
         "select g_bz from jxc_goods where g_sn='N001'", {}, "导入成功"},
        {"供货商", {"供货商名称", "联系人", "期初应付", "备注"}, {"新供货商", "张", 100, "甲"}, 2, 3, 64,
         partyImport<TF_Ghsgl_Import>, "select count(*) from jxc_ghsxx where ghs_name='新供货商'",
         "select id_status from jxc_importdata", "select ghs_note from jxc_ghsxx where ghs_name='新供货商'", {},
         "导入成功"},
        {"客户", {"客户名称", "联系人", "期初应收", "备注"}, {"新客户", "张", 100, "甲"}, 2, 3, 200,
         partyImport<TF_Khgl_Import>, "select count(*) from jxc_khxx where kh_name='新客户'",
         "select id_status from jxc_importdata", "select kh_note from jxc_khxx where kh_name='新客户'", {}, "导入成功"},
    };
}

class SheetImports : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerPurchasingForms();
        registerSalesForms();
        registerProductionForms();
        registerStockForms();
        registerMasterdataGoodsForms();
        registerMasterdataPartyForms();
        exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,gc_sn) values "
             "('G001','螺丝刀','把',10,15,50,10,0,0,0,'1000')");
        exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,gc_sn) values "
             "('K001','工具套装','套',30,45,0,0,0,0,0,'1000')");
        exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100001',50,10)");
        exec("update jxc_user set u_jy=0,u_cg=-1,u_xs=-1");
        loadSystemParameters();
        showCostRight = showPriceRight = true;
        passFlag = "K001";
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    static QStringList column(const QString& sql)
    {
        QStringList out;
        for (const auto& r : accountDb().query(sql).rows)
            out << r.value(0).toString();
        return out;
    }
    QString xlsx(const QString& name, const QVector<testxlsx::SheetPart>& sheets)
    {
        const QString path = file(name);
        EXPECT_TRUE(testxlsx::writePackage(path, testxlsx::package(sheets)));
        return path;
    }
    bool shown(const QStringList& pieces) const
    {
        for (const QString& t : ui->texts())
            if (std::all_of(pieces.cbegin(), pieces.cend(), [&](const QString& p) { return t.contains(p); }))
                return true;
        return false;
    }
};

// A number the file holds as a formula without its result is unknown: the
// import says where it is and what to do, and writes nothing of the file.
TEST_F(SheetImports, AFormulaWithoutItsResultRefusesTheWholeFile)
{
    for (const Import& im : imports()) {
        for (const bool xls : {false, true}) {
            SCOPED_TRACE(std::string(im.name) + (xls ? " .xls" : " .xlsx"));
            ui->clear();
            QString path;
            if (xls) {
                QVector<testxls::XlsWriter::Cell> cells;
                for (int c = 0; c < im.titles.size(); ++c)
                    cells.push_back({0, c, im.titles[c].toString()});
                for (int r = 1; r <= 2; ++r)
                    for (int c = 0; c < im.row.size(); ++c) {
                        const QVariant& v = im.row[c];
                        if (r == 2 && c == im.numberColumn)
                            cells.push_back({r, c, testxls::XlsWriter::Uncomputed{}});
                        else if (v.typeId() == QMetaType::QString)
                            cells.push_back({r, c, v.toString()});
                        else
                            cells.push_back({r, c, v.toDouble()});
                    }
                path = file("公式.xls");
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(testxls::XlsWriter::compoundFile(testxls::XlsWriter().workbook("明细", cells)));
            } else {
                QVector<QVariant> second = im.row;
                second[im.numberColumn] = "=1+1";
                path = xlsx("公式.xlsx", {{"明细", testxlsx::rows({im.titles, im.row, second}), {}}});
            }
            const int before = accountDb().query(im.written).rows.value(0).value(0).toInt();
            im.run(path);
            const QString cell = testxlsx::columnLetters(im.numberColumn) + "3";
            EXPECT_TRUE(shown({"工作表“明细”第3行", cell, "打开该文件并保存"})) << ui->texts().join('\n').toStdString();
            EXPECT_EQ(ui->messages.size(), 1) << ui->texts().join('\n').toStdString();   // that one alone
            EXPECT_EQ(accountDb().query(im.written).rows.value(0).value(0).toInt(), before);
        }
    }
}

// A number cell showing an error value is refused with its row, never read
// as nothing (a price of 0).
TEST_F(SheetImports, AnErrorValueIsRefusedNotReadAsNothing)
{
    for (const Import& im : imports()) {
        SCOPED_TRACE(im.name);
        QVector<QVariant> row = im.row;
        row[im.numberColumn] = "#DIV/0!";
        // under a caption: a refusal that names the row names it as the workbook does
        im.run(xlsx("错误.xlsx", {{"Sheet1", testxlsx::rows({{"入库明细"}, im.titles, row}), {}}}));
        const QStringList verdict = column(im.verdict);
        ASSERT_EQ(verdict.size(), 1) << ui->texts().join('\n').toStdString();
        EXPECT_TRUE(verdict[0].contains("数字")) << verdict[0].toStdString();
        if (verdict[0].contains("行")) {
            EXPECT_TRUE(verdict[0].contains("第3行")) << verdict[0].toStdString();
        }
        if (im.quantity.isEmpty()) {
            EXPECT_EQ(accountDb().query(im.written).rows.value(0).value(0).toInt(), 0);
        }
    }
}

// The titles on the second sheet, notes for the clerk on the first: every
// import reads the sheet with its titles.
TEST_F(SheetImports, EveryImportFindsTheSheetWithItsTitles)
{
    for (const Import& im : imports()) {
        SCOPED_TRACE(im.name);
        ui->clear();
        const QString path = xlsx("说明.xlsx", {{"填写说明", testxlsx::rows({{"请在第二张表中填写数据"}, {"数量必须大于0"}}), {}},
                                                {"数据", testxlsx::rows({im.titles, im.row}), {}}});
        im.run(path);
        EXPECT_EQ(column(im.verdict), QStringList{im.ok}) << ui->texts().join('\n').toStdString();
        if (!im.quantity.isEmpty()) {
            EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
        }
    }
}

// Columns in another order than the template's are read by their titles;
// a sheet without titles is still read by the template's places.
TEST_F(SheetImports, LineImportsReadColumnsByTitleElsePlace)
{
    for (const Import& im : imports()) {
        if (im.quantity.isEmpty())
            continue;
        SCOPED_TRACE(im.name);
        QVector<QVariant> titles = im.titles, row = im.row;
        std::reverse(titles.begin(), titles.end());
        std::reverse(row.begin(), row.end());
        im.run(xlsx("倒序.xlsx", {{"Sheet1", testxlsx::rows({titles, row}), {}}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok});
        EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
        QVector<QVariant> untitled(im.titles.size(), "列");
        im.run(xlsx("无标题.xlsx", {{"Sheet1", testxlsx::rows({untitled, im.row}), {}}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok});
        EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
    }
}

// 备注 over two merged cells, the note typed under the second: it is kept.
TEST_F(SheetImports, ANoteUnderAMergedTitleIsKept)
{
    for (const Import& im : imports()) {
        if (im.noteColumn < 0 || im.noteColumn != im.titles.size() - 1)
            continue;
        SCOPED_TRACE(im.name);
        QVector<QVariant> row = im.row;
        row[im.noteColumn] = QVariant();
        row << "合并单元格下的备注";
        const QByteArray ref = testxlsx::columnLetters(im.noteColumn) + "1:" + testxlsx::columnLetters(im.noteColumn + 1) + "1";
        im.run(xlsx("合并.xlsx", {{"Sheet1", testxlsx::rows({im.titles, row}),
                                   "<mergeCells count=\"1\"><mergeCell ref=\"" + ref + "\"/></mergeCells>"}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok});
        EXPECT_EQ(column(im.note), QStringList{"合并单元格下的备注"});
    }
}

// The last two titles merged as a spreadsheet program merges them: the
// second title is gone and its cell left empty. The column under it keeps
// its own data and is left out as untitled everywhere: a line import
// imports the row with a warning that says what stayed out (or reads it by
// the template's places where too few titles are left, or refuses the
// file that lacks a required title), a catalogue import lists it untitled
// for the clerk to pick its field, and nothing moves into the merged
// title's field.
TEST_F(SheetImports, AMergedTitleTakesNoOtherColumnsData)
{
    enum Outcome { Refused, LeftOut, ReadByPlace, Listed };
    struct Case {
        const char* name;
        const char* before;   // a template title put before the last one
        Outcome outcome;
        QStringList shown;    // the refusal's pieces
        QString mergedField;  // the merged title's field, stays empty
        QString field;        // the last title's field, picked by the clerk
    };
    const QVector<Case> cases = {
        {"采购进货", nullptr, LeftOut, {"E列在合并的标题“数量”下，没有自己的标题，其中的“甲”没有导入"}},
        {"商品销售", nullptr, LeftOut, {"F列在合并的标题“数量”下，没有自己的标题，其中的“甲”没有导入"}},
        {"部门领用", nullptr, LeftOut, {"D列在合并的标题“数量”下，没有自己的标题，其中的“甲”没有导入"}},
        {"库存盘点", nullptr, ReadByPlace, {}},
        {"配料", nullptr, ReadByPlace, {}},
        {"库存调拨", nullptr, Refused, {"中没有“数量”列"}},
        {"商品", "生产厂商", Listed, {}, "select g_sccs from jxc_goods where g_sn='N001'", "g_bz"},
        {"供货商", "联系地址", Listed, {}, "select ghs_address from jxc_ghsxx where ghs_name='新供货商'", "ghs_note"},
        {"客户", "联系地址", Listed, {}, "select kh_address from jxc_khxx where kh_name='新客户'", "kh_note"},
    };
    const QVector<Import> all = imports();
    for (const Case& k : cases) {
        const Import im = *std::find_if(all.cbegin(), all.cend(), [&](const Import& i) { return k.name == QString(i.name); });
        SCOPED_TRACE(im.name);
        ui->clear();
        QVector<QVariant> titles = im.titles, row = im.row;
        if (k.before) {
            titles.insert(titles.size() - 1, k.before);
            row.insert(row.size() - 1, QVariant());
            row.last() = "含税价";
        }
        titles.last() = QVariant();
        const int at = int(titles.size()) - 2;
        const QByteArray ref = testxlsx::columnLetters(at) + "1:" + testxlsx::columnLetters(at + 1) + "1";
        const QString path = xlsx("合并标题.xlsx", {{"Sheet1", testxlsx::rows({titles, row}),
                                                    "<mergeCells count=\"1\"><mergeCell ref=\"" + ref + "\"/></mergeCells>"}});
        exec("delete from jxc_tempspxf");
        im.run(path);
        const QString texts = ui->texts().join('\n');
        switch (k.outcome) {
        case Refused:
            EXPECT_TRUE(shown(k.shown)) << texts.toStdString();
            EXPECT_EQ(accountDb().query(im.written).rows.value(0).value(0).toInt(), 0);
            break;
        case LeftOut:
            EXPECT_EQ(column(im.verdict), k.shown) << texts.toStdString();
            EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
            EXPECT_EQ(column(im.note), QStringList{""});
            break;
        case ReadByPlace:
            EXPECT_EQ(column(im.verdict), QStringList{im.ok}) << texts.toStdString();
            EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
            break;
        case Listed: {
            EXPECT_EQ(column(im.verdict), QStringList{im.ok}) << texts.toStdString();
            EXPECT_EQ(column(k.mergedField), QStringList{""});
            EXPECT_EQ(column(im.note), QStringList{""});
            const QString untitled = QStringLiteral("F%1").arg(titles.size());
            EXPECT_EQ(column("select i_excelfield from jxc_importchk where i_sele=0"), QStringList{untitled});
            // the clerk picks the untitled column's field
            exec("delete from jxc_goods where g_sn='N001'");
            exec("delete from jxc_ghsxx where ghs_name='新供货商'");
            exec("delete from jxc_khxx where kh_name='新客户'");
            if (k.field == "g_bz") {
                auto* w = wizard<TF_Spxxgl_Import>();
                w->btnStartClick();
                w->DBTreeView->selectKey(2);
                w->selectNode();
                w->btnNext2Click();
                ASSERT_TRUE(w->readTitles(path));
                const int r = column("select i_excelfield from jxc_importchk order by id").indexOf(untitled);
                qobject_cast<QCheckBox*>(w->cxGrid->cellWidget(r, 0))->setChecked(true);
                w->mapColumn(r, k.field);
                w->chkAuto->setChecked(false);
                w->btnNext3Click();
                w->comCk->setCurrentIndex(0);
                w->btnImportClick();
            } else {
                PartyImport* w = k.field == "ghs_note" ? static_cast<PartyImport*>(wizard<TF_Ghsgl_Import>())
                                                       : static_cast<PartyImport*>(wizard<TF_Khgl_Import>());
                ASSERT_TRUE(w->readFile(path));
                ASSERT_TRUE(F_DataModule->Q_Importchk.locate("i_excelfield", untitled));
                w->setCurrentField(k.field);
                w->btnNextClick();
                w->btnImportClick();
            }
            EXPECT_EQ(column(im.note), QStringList{"含税价"});
            EXPECT_EQ(column(k.mergedField), QStringList{""});
            break;
        }
        }
    }
}

// A note longer than the book keeps refuses its row with the reason; one
// that fits is kept whole.
TEST_F(SheetImports, ATextLongerThanTheBookKeepsIsRefusedNotCut)
{
    for (const Import& im : imports()) {
        if (im.noteColumn < 0)
            continue;
        SCOPED_TRACE(im.name);
        QVector<QVariant> row = im.row;
        row[im.noteColumn] = QString(im.noteLimit + 1, QChar(u'长'));
        im.run(xlsx("长.xlsx", {{"Sheet1", testxlsx::rows({im.titles, row}), {}}}));
        const QStringList verdict = column(im.verdict);
        ASSERT_EQ(verdict.size(), 1);
        EXPECT_TRUE(verdict[0].endsWith(QStringLiteral("备注超过%1个字符").arg(im.noteLimit))) << verdict[0].toStdString();
        if (im.quantity.isEmpty()) {
            EXPECT_EQ(accountDb().query(im.written).rows.value(0).value(0).toInt(), 0);
        }
        row[im.noteColumn] = QString(im.noteLimit, QChar(u'长'));
        im.run(xlsx("长.xlsx", {{"Sheet1", testxlsx::rows({im.titles, row}), {}}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok});
        EXPECT_EQ(column(im.note), QStringList{QString(im.noteLimit, QChar(u'长'))});
    }
}

// Each line import marks the rows it will import and those it refuses, and
// copies only the first into its window's document, whichever work-row
// column its kind keeps the verdict in.
TEST_F(SheetImports, LineImportsMarkAndImportOnlyTheRowsTheirVerdictsLetThrough)
{
    const QMap<QString, std::pair<const char*, const char*>> windows = {
        {"采购进货", {"TF_Cgjh_Import", "TF_Cgjh"}}, {"商品销售", {"TF_Spxs_Import", "TF_Spxs"}},
        {"部门领用", {"TF_Bmly_Import", "TF_Bmly"}}, {"库存盘点", {"TF_Kcpd_Import", "TF_Kcpd"}},
        {"库存调拨", {"TF_Kcdb_Import", "TF_Kcdb"}},
    };
    for (const Import& im : imports()) {
        if (!windows.contains(im.name))
            continue;
        SCOPED_TRACE(im.name);
        ui->clear();
        QVector<QVariant> unknown = im.row;
        unknown[im.titles.indexOf(QVariant(QStringLiteral("商品编号")))] = "G999";
        im.run(xlsx("两行.xlsx", {{"Sheet1", testxlsx::rows({im.titles, im.row, unknown}), {}}}));
        auto* d = static_cast<TF_LineImport*>(Forms::byClassName(QString::fromLatin1(windows.value(im.name).first)));
        d->btnNext3Click();
        QStringList marks;
        db::Dataset& staged = F_DataModule->Q_JhImport;
        for (staged.first(); !staged.eof(); staged.next())
            marks << staged.fieldByName("mark").asString();
        EXPECT_EQ(marks, QStringList({"✔", "✘"}));
        d->btnImportClick();
        EXPECT_TRUE(ui->saw(SheetImportWizard::summary(2, 1))) << ui->texts().join('\n').toStdString();
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(windows.value(im.name).second)));
        const db::Result lines = accountDb().query(QStringLiteral("select g_sn from %1 where gl_djh=:n").arg(w->def().lineTable),
                                                   db::Params::of({{"n", w->entry->jsn->text()}}));
        ASSERT_EQ(lines.rows.size(), 1);
        EXPECT_EQ(lines.rows[0][0].toString(), "G001");
    }
}

// The class of the wizard an import runs in.
QString wizardClass(const QString& name)
{
    static const QMap<QString, QString> classes = {
        {"采购进货", "TF_Cgjh_Import"}, {"商品销售", "TF_Spxs_Import"}, {"部门领用", "TF_Bmly_Import"},
        {"库存盘点", "TF_Kcpd_Import"}, {"库存调拨", "TF_Kcdb_Import"}, {"配料", "TF_Spxxgl_PlImport"},
    };
    return classes.value(name);
}

// The preview as the clerk reads it: a quantity typed "abc" shows as
// nothing beside the verdict that names its cell (not as a 0), prices and
// quantities in the book's formats, and the window widened so that the
// verdicts show whole within the screen.
TEST_F(SheetImports, ThePreviewShowsFiguresAsReadAndItsVerdictsWhole)
{
    for (const Import& im : imports()) {
        if (im.quantity.isEmpty())
            continue;
        SCOPED_TRACE(im.name);
        const int qtyAt = std::max(im.titles.indexOf(QVariant(QStringLiteral("数量"))),
                                   std::max(im.titles.indexOf(QVariant(QStringLiteral("配料数量"))),
                                            im.titles.indexOf(QVariant(QStringLiteral("盘点数量")))));
        ASSERT_GE(qtyAt, 0);
        QVector<QVariant> bad = im.row;
        bad[qtyAt] = "abc";
        // the bad row first: a count of the same goods after it is no second count
        im.run(xlsx("预览.xlsx", {{"Sheet1", testxlsx::rows({im.titles, bad, im.row}), {}}}));
        auto* d = qobject_cast<SheetImportWizard*>(Forms::byClassName(wizardClass(im.name)));
        ASSERT_NE(d, nullptr);
        clerk::showActive(d);
        d->btnNext3->click();
        QTest::qWait(50);
        DataGrid* grid = d->findChild<DataGrid*>();
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel* m = grid->view()->model();
        ASSERT_EQ(m->rowCount(), 2);
        const auto shown = [&](int row, const QString& field) {
            return m->index(row, grid->columnIndex(field)).data().toString();
        };
        EXPECT_EQ(shown(1, "ts_sl"), QStringLiteral("2.50"));
        EXPECT_EQ(shown(0, "ts_sl"), QString());
        const QString note = shown(0, "ts_note");
        EXPECT_TRUE(note.contains(QStringLiteral("数量"))) << note.toStdString();
        if (im.titles.contains(QVariant(QStringLiteral("单价"))))
            EXPECT_EQ(shown(1, "ts_dj"), amountText(24));
        // the verdicts within the list, or the window as wide as the screen
        QTableView* v = grid->view();
        const int screen = d->screen()->availableGeometry().width();
        EXPECT_TRUE(v->horizontalHeader()->length() <= v->viewport()->width() || d->frameGeometry().width() >= screen - 2)
            << v->horizontalHeader()->length() << " " << v->viewport()->width() << " " << d->frameGeometry().width();
        d->close();
    }
}

// A merged title over its own column and an untitled one, its field typed
// in either: each import reads the field, the kit's too (whose export's
// 产品编号, absent from its template, is hidden by no merge).
TEST_F(SheetImports, AMergedTitleOverItsOwnFieldIsRead)
{
    for (const Import& im : imports()) {
        if (im.quantity.isEmpty())
            continue;
        SCOPED_TRACE(im.name);
        QVector<QVariant> titles = im.titles, row = im.row;
        const int last = int(titles.size()) - 1;
        titles << QVariant();
        row << row[last];
        row[last] = QVariant();
        const QByteArray ref = testxlsx::columnLetters(last) + "1:" + testxlsx::columnLetters(last + 1) + "1";
        ui->clear();
        im.run(xlsx("合并自身.xlsx", {{"Sheet1", testxlsx::rows({titles, row}),
                                       "<mergeCells count=\"1\"><mergeCell ref=\"" + ref + "\"/></mergeCells>"}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok}) << ui->texts().join('\n').toStdString();
        EXPECT_EQ(column(im.quantity), QStringList{"2.5"});
    }
}

// A workbook's last real row worded like a list's footer (a goods, a
// party, a line's goods or remark), its code a figure as codes often are,
// every other text of it left empty: it is read and imported as the row
// before it, and counted. Under a footer as a list's export writes it,
// that footer alone is left out.
TEST_F(SheetImports, ALastRowWordedLikeAFooterIsRead)
{
    const QStringList words = {"合计",     "合计本",   "总计数器",       "螺母：30",           "垫片：8",
                               "总计贸易公司", "华东：2",  "合计大药房",     "记录数码城",         "批号：20260312",
                               "合计两箱，随货发票", "记录数显仪", "规格：25"};
    const QStringList names = {"商品名称", "供货商名称", "客户名称"};
    for (const Import& im : imports()) {
        const bool lines = !im.quantity.isEmpty();
        int code = -1, name = -1;
        for (int c = 0; c < im.titles.size(); ++c) {
            if (im.titles[c].toString() == "商品编号" || im.titles[c].toString() == "配料编号")
                code = c;
            if (names.contains(im.titles[c].toString()))
                name = c;
        }
        QVector<int> placed;   // where the words go: the name, and a line's remark
        if (name >= 0)
            placed << name;
        if (lines && im.noteColumn >= 0)
            placed << im.noteColumn;
        for (const int at : placed)
            for (const QString& w : words) {
                SCOPED_TRACE(std::string(im.name) + " " + im.titles[at].toString().toStdString() + " " + w.toStdString());
                const double newCode = 9001 + words.indexOf(w);
                exec("delete from jxc_goods where g_sn='2001'");
                exec("delete from jxc_kcsp where g_sn='2001'");
                exec("delete from jxc_importdata");
                exec("delete from jxc_tempspxf");
                // a line's goods is in the book and its warehouse under the
                // name, without a unit as the row has none
                if (lines) {
                    exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,"
                                        "gc_sn) values ('2001','%1','',10,15,50,10,0,0,0,'1000')")
                             .arg(at == name ? w : QStringLiteral("量具")));
                    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('2001','100001',50,10)");
                }
                QVector<QVariant> last = im.row;
                for (int c = 0; c < last.size(); ++c) {
                    if (c == code)
                        last[c] = lines ? 2001.0 : newCode;
                    else if (c == at)
                        last[c] = w;
                    else if (c == name && lines)
                        last[c] = QVariant();
                    else if (last[c].typeId() == QMetaType::QString)
                        last[c] = QVariant();
                }
                ui->clear();
                im.run(xlsx("合计样.xlsx", {{"Sheet1", testxlsx::rows({im.titles, im.row, last}), {}}}));
                const QStringList verdicts = column(im.verdict);
                ASSERT_EQ(verdicts.size(), 2) << ui->texts().join('\n').toStdString();
                if (lines) {
                    // without its name beside it the goods is named otherwise, a warning
                    EXPECT_TRUE(verdicts[1] == im.ok || (at != name && verdicts[1] == "商品名称和编号不一致"))
                        << verdicts[1].toStdString();
                    EXPECT_EQ(column("select g_sn from jxc_tempspxf order by id").value(1), "2001");
                    if (at == im.noteColumn) {
                        EXPECT_EQ(column(im.note + " order by id").value(1), w);
                    }
                } else {
                    EXPECT_EQ(verdicts[1], im.ok);
                    EXPECT_TRUE(ui->lastText().contains("共2条记录")) << ui->lastText().toStdString();
                    EXPECT_FALSE(ui->lastText().contains("合计行")) << ui->lastText().toStdString();
                }
            }
        // the footer of an export under them, in its new shape: its label
        // one cell beside the code's, every figure a number
        if (code < 0)
            continue;
        SCOPED_TRACE(std::string(im.name) + " under a footer");
        exec("delete from jxc_goods where g_sn='N001'");
        exec("delete from jxc_kcsp where g_sn='N001'");
        exec("delete from jxc_importdata");
        QVector<QVariant> footer(im.titles.size());
        footer[code] = "记录数：1";
        footer[im.numberColumn] = im.row[im.numberColumn];
        ui->clear();
        im.run(xlsx("合计行.xlsx", {{"Sheet1", testxlsx::rows({im.titles, im.row, footer}), {}}}));
        EXPECT_EQ(column(im.verdict), QStringList{im.ok}) << ui->texts().join('\n').toStdString();
        if (!lines) {
            EXPECT_TRUE(ui->lastText().contains("共1条记录")) << ui->lastText().toStdString();
            EXPECT_TRUE(ui->lastText().endsWith("最后一行为导出的合计行，未导入")) << ui->lastText().toStdString();
        }
    }
}

// The scripted Ui with Qt's own notices, read as they stand on screen.
class RealNotices : public ScriptedUi {
public:
    std::function<void(QWidget* box)> look;   // runs while a notice is up
    void notice(const QString& text, const QString& title, bool plain) override
    {
        ScriptedUi::notice(text, title, plain);
        QTimer::singleShot(0, [this] {
            if (QWidget* box = QApplication::activeModalWidget(); box && look)
                look(box);
        });
        m_qt.notice(text, title, plain);
    }
    // the windows it opens run as the program runs them
    bool realModals = false;
    int showModal(QWidget* window) override
    {
        return realModals ? m_qt.showModal(window) : ScriptedUi::showModal(window);
    }

private:
    QtUi m_qt;
};

// A finished import's progress box is gone before its notice, which Enter
// closes: a box that came back over it would take its keys.
TEST_F(SheetImports, TheResultTakesEnterWithNoProgressBoxOverIt)
{
    auto* notices = new RealNotices;
    ui = notices;
    Ui::install(notices);
    for (const Import& im : imports()) {
        if (!im.quantity.isEmpty())
            continue;
        SCOPED_TRACE(im.name);
        notices->clear();
        bool looked = false;
        notices->look = [&](QWidget* box) {
            looked = true;
            // longer than the progress box waits before it shows
            QTest::qWait(800);
            for (QWidget* w : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), box);
            QTest::keyClick(box, Qt::Key_Return);
        };
        im.run(xlsx("结果.xlsx", {{"Sheet1", testxlsx::rows({im.titles, im.row}), {}}}));
        EXPECT_TRUE(looked);
        EXPECT_TRUE(notices->lastText().startsWith(QStringLiteral("导入完毕"))) << notices->lastText().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The customer import as a clerk works it: the mapping names the book's
// fields by their captions, the list marks each row's state, a refusal
// quotes its cell, and the result stands over the middle of the window as
// the window is once widened to its verdicts.
TEST_F(SheetImports, ThePartyImportSpeaksInTheClerksWordsAndCentresItsResult)
{
    auto* notices = new RealNotices;
    ui = notices;
    Ui::install(notices);
    const QString path = xlsx("客户.xlsx", {{"Sheet1", testxlsx::rows({{"客户名称", "联系人", "期初应收", "所属地区"},
                                                                       {"东方商行", "张", 50, "华东"},
                                                                       {"合计大药房", QVariant(), "abc", QVariant()},
                                                                       {"记录数码城", QVariant(), 20, QVariant()}}),
                                           {}}});
    auto* w = wizard<TF_Khgl_Import>();
    clerk::showActive(w);
    ASSERT_TRUE(w->readFile(path));
    QStringList fields;
    for (int r = 0; r < 4; ++r)
        fields << w->cxGrid3->cellText(r, "i_fieldname");
    EXPECT_EQ(fields, QStringList({"客户名称", "联系人", "期初应收", "所属地区"}));
    clerk::click(w->btnNext);
    ASSERT_EQ(w->pages->currentIndex(), 1);
    QRect window, box;
    notices->look = [&](QWidget* b) {
        window = w->frameGeometry();
        box = b->frameGeometry();
        clerk::shot(w, QStringLiteral("party_import_result"));
        QTest::keyClick(b, Qt::Key_Return);
    };
    clerk::click(w->btnImport);
    ASSERT_TRUE(box.isValid()) << notices->lastText().toStdString();
    EXPECT_LE((box.center() - window.center()).manhattanLength(), 4)
        << "box at " << box.center().x() << "," << box.center().y() << ", window at " << window.center().x() << ","
        << window.center().y();
    EXPECT_TRUE(notices->lastText().startsWith("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条"))
        << notices->lastText().toStdString();
    QStringList marks, verdicts;
    for (int r = 0; r < 3; ++r) {
        marks << w->cxGrid4->cellText(r, "mark");
        verdicts << w->cxGrid4->cellText(r, "id_status");
    }
    EXPECT_EQ(marks, QStringList({"✔", "✘", "✔"}));
    EXPECT_EQ(verdicts, QStringList({"导入成功", "导入失败,第3行“期初应收”列：“abc”不是有效的数字", "导入成功"}));
    w->reject();
}

// An import long enough for its progress box (another workstation holds
// the book for a moment as it starts) hands the keys back when the box
// goes: Enter closes its result, Esc the import window opened from a list
// window, and the list takes keys again.
TEST_F(SheetImports, AfterAProgressBoxTheImportAndTheWindowBehindTakeKeys)
{
    auto* notices = new RealNotices;
    notices->realModals = true;
    ui = notices;
    Ui::install(notices);
    Workstation other;
    struct Case {
        const char* name;
        std::function<QDialog*()> list;
        std::function<QPushButton*(QDialog*)> importButton;
        std::function<QDialog*(const QString& path)> ready;   // the import window, set up up to its import
        std::function<void(QDialog*)> import;
    };
    const Case cases[] = {
        {"商品", [] { return Forms::get<TF_Spxxgl>(); },
         [](QDialog* l) { return static_cast<TF_Spxxgl*>(l)->btnImport2; }, goodsImportReady,
         [](QDialog* w) { static_cast<TF_Spxxgl_Import*>(w)->btnImportClick(); }},
        {"供货商", [] { return Forms::get<TF_Ghsgl>(); },
         [](QDialog* l) { return static_cast<PartyList*>(l)->btnImport; }, partyImportReady<TF_Ghsgl_Import>,
         [](QDialog* w) { static_cast<PartyImport*>(w)->btnImportClick(); }},
        {"客户", [] { return Forms::get<TF_Khgl>(); },
         [](QDialog* l) { return static_cast<PartyList*>(l)->btnImport; }, partyImportReady<TF_Khgl_Import>,
         [](QDialog* w) { static_cast<PartyImport*>(w)->btnImportClick(); }},
    };
    const QVector<Import> all = imports();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto im = std::find_if(all.cbegin(), all.cend(), [&](const Import& i) { return QString(i.name) == c.name; });
        ASSERT_NE(im, all.cend());
        const QString path = xlsx("按键.xlsx", {{"Sheet1", testxlsx::rows({im->titles, im->row}), {}}});
        QDialog* list = c.list();
        clerk::showActive(list);
        notices->clear();
        bool boxShown = false, looked = false, ran = false;
        notices->look = [&](QWidget* box) {
            looked = true;
            EXPECT_TRUE(clerk::waitUntil([&] { return box->isActiveWindow(); })) << "the result took no keys";
            QTest::keyClick(box, Qt::Key_Return);
        };
        // in the import window, run from the list's button
        QTimer::singleShot(0, [&] {
            ran = true;
            QDialog* wizard = c.ready(path);
            ASSERT_NE(wizard, nullptr);
            ASSERT_TRUE(clerk::waitUntil([&] { return wizard->isActiveWindow(); }));
            other.conn.begin();
            const auto previous = db::setBusyWaitHook([&](bool waiting) {
                if (!waiting || other.conn.transactionDepth() == 0)
                    return;
                // held longer than the progress box waits before it shows
                boxShown = clerk::waitUntil([] {
                    auto* m = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                    return m && m->isVisible();
                }, 5000);
                // the rows go in whole: the box offers no 取消, and Esc
                // leaves it up over the windows
                if (auto* m = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                    EXPECT_EQ(m->findChild<QPushButton*>(), nullptr);
                    QTest::keyClick(m, Qt::Key_Escape);
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(m->isVisible()) << "Esc took the box away mid-import";
                    EXPECT_EQ(QApplication::activeModalWidget(), m);
                }
                other.conn.commit();
            });
            c.import(wizard);
            db::setBusyWaitHook(previous);
            if (other.conn.transactionDepth() > 0)
                other.conn.rollback();
            EXPECT_TRUE(clerk::waitUntil([&] { return QApplication::activeWindow() == wizard; }))
                << "the import window lost the keys";
            clerk::press(Qt::Key_Escape);
            if (wizard->isVisible())
                wizard->reject();   // the list's loop goes on all the same
        });
        clerk::click(c.importButton(list));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(boxShown) << "no progress box";
        EXPECT_TRUE(looked);
        EXPECT_TRUE(notices->lastText().startsWith(QStringLiteral("导入完毕"))) << notices->lastText().toStdString();
        EXPECT_TRUE(clerk::waitUntil([&] { return QApplication::activeWindow() == list; }))
            << "the window behind lost the keys";
        clerk::press(Qt::Key_Escape);
        EXPECT_TRUE(clerk::waitUntil([&] { return !list->isVisible(); })) << "Esc went nowhere";
        list->close();
    }
}

}  // namespace

namespace {

// Every template a window's link offers is shipped with the titles its
// import reads; a template that cannot be opened is named with its place.
// JXC_WRITE_TEMPLATES=<the source's 模板文件 folder> writes those missing.
TEST_F(SheetImports, EveryOfferedTemplateIsShippedWithItsTitles)
{
    const QMap<QString, std::pair<QString, std::function<void()>>> templates = {
        {"采购进货", {"采购进货单模板.xlsx", [] { wizard<TF_Cgjh_Import>()->urlExcelClick(); }}},
        {"商品销售", {"商品销售单模板.xlsx", [] { wizard<TF_Spxs_Import>()->urlExcelClick(); }}},
        {"部门领用", {"部门领用单模板.xlsx", [] { wizard<TF_Bmly_Import>()->urlExcelClick(); }}},
        {"库存盘点", {"库存盘点模板.xlsx", [] { wizard<TF_Kcpd_Import>()->urlExcelClick(); }}},
        {"库存调拨", {"库存调拨单模板.xlsx", [] { wizard<TF_Kcdb_Import>()->urlExcelClick(); }}},
        {"配料", {"配料模板.xlsx", [] { wizard<TF_Spxxgl_PlImport>()->urlExcelClick(); }}},
        {"商品", {"商品信息模板.xlsx", [] { wizard<TF_Spxxgl_Import>()->urlExcelClick(); }}},
        {"供货商", {"供货商模板.xlsx", [] { wizard<TF_Ghsgl_Import>()->templateClick(); }}},
        {"客户", {"客户模板.xlsx", [] { wizard<TF_Khgl_Import>()->templateClick(); }}},
    };
    const QString write = qEnvironmentVariable("JXC_WRITE_TEMPLATES");
    const QString shipped = QStringLiteral(JXC_SOURCE_TREE "/模板文件/");
    for (const Import& im : imports()) {
        SCOPED_TRACE(im.name);
        ASSERT_TRUE(templates.contains(im.name));
        const auto& [name, open] = templates.value(im.name);
        QStringList titles;
        for (const QVariant& t : im.titles)
            titles << t.toString();
        if (!write.isEmpty() && !QFile::exists(write + "/" + name)) {
            QString error;
            ASSERT_TRUE(office::writeXlsx(write + "/" + name, "Sheet1", titles, {}, &error)) << error.toStdString();
        }
        office::Sheet sheet;
        ASSERT_TRUE(office::readFirstSheet(shipped + name, &sheet));
        for (const QString& t : titles)
            EXPECT_TRUE(sheet.titles().contains(t)) << t.toStdString();

        const QString path = ProgramFolder::file("模板文件/" + name);
        QFile::remove(path);
        ui->clear();
        ui->shellOpened.clear();
        open();
        EXPECT_TRUE(ui->shellOpened.isEmpty());
        EXPECT_TRUE(shown({"无法打开Excel模板", QDir::toNativeSeparators(path)})) << ui->lastText().toStdString();
        QDir().mkpath(ProgramFolder::file("模板文件"));
        ASSERT_TRUE(QFile::copy(shipped + name, path));
        ui->clear();
        open();
        EXPECT_EQ(ui->shellOpened, QStringList{path});
        EXPECT_TRUE(ui->texts().isEmpty());
    }
}

}  // namespace
