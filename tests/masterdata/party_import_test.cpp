/*
 * Writes small workbooks, runs them through the supplier and customer import windows, and checks
 * the account book afterwards. FormActivate opens a run, readFile maps the sheet's titles in
 * jxc_importchk, the Next step stages rows in jxc_importdata, and the import step writes the
 * parties and leaves a verdict in id_status. The order matters, because each step works on what
 * the one before it left in those tables. Results are read from the book by query and from the
 * last message the ui object recorded. The last test leaves the windows out and measures the
 * opening balance write by itself.
 */
#include "core/textutil.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_import.h"
#include "party_support.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"
#include "support/clerkkeys.h"
#include "support/statementwork.h"
#include "core/masterledger.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {

using PartyImportTest = PartyFixture;

TEST_F(PartyImportTest, SheetRowsImportWithVerdictsPairedWithTheirRows)
{
    const QString path = file("ghs.xlsx");
    QString error;
    // Sheet rows 2 to 6 are, in turn, a complete supplier, a row with no name, an amount that is
    // no number, a repeat of the first name, and a name holding a quote and statement text.
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1",
                                  {"供货商名称", "联系人", "期初应付", "供货商类型", "所属地区", "备注 "},
                                  {{"甲公司", "张", 100.0, "D级供货商", "华东", "x"},
                                   {QVariant(), "无名", "5", QVariant(), QVariant(), QVariant()},
                                   {"乙公司", "李", "abc", QVariant(), QVariant(), QVariant()},
                                   {"甲公司", "王", QVariant(), QVariant(), QVariant(), QVariant()},
                                   {"丙'; drop table jxc_ghsxx; --", QVariant(), "0", "D级供货商", QVariant(), QVariant()}},
                                  &error))
        << error.toStdString();
    auto* w = Forms::get<TF_Ghsgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    // "备注 " is read without its space and mapped like the others.
    EXPECT_EQ(count("select count(*) from jxc_importchk where i_sele<>0"), 6);
    w->btnNextClick();
    // Five rows are in the sheet but four are staged: the row without a name gets no staging row,
    // and so no verdict of its own.
    EXPECT_EQ(count("select count(*) from jxc_importdata"), 4);
    w->btnImportClick();

    // Ordering by id gives the verdicts in staging order, so each position in the list can be
    // matched to its sheet row.
    const QStringList status = [&] {
        QStringList s;
        for (const auto& r : accountDb().query("select id_status from jxc_importdata order by id").rows)
            s << r[0].toString();
        return s;
    }();
    // The row number in a verdict is the sheet's, not the staging position. 乙公司 is staged second
    // but stands in row 4, after the titles, 甲公司 and the nameless row, so a number counted from
    // staged rows would send the clerk to the wrong line.
    EXPECT_EQ(status, QStringList({"导入成功", "导入失败,第4行“期初应付”列：“abc”不是有效的数字", "导入失败,供货商已经存在!", "导入成功"}));
    // The totals still count the nameless row: 2 imported plus 3 failed (no name, bad amount,
    // repeated name) make 5, although only four verdicts exist.
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入2条\r\n\r\n失败3条\r\n\r\n取消导入0条"));
    // The code is given out by the import, so it is looked up by name before the balance and its
    // note are checked.
    const QString sn = scalar("select ghs_sn from jxc_ghsxx where ghs_name='甲公司'");
    EXPECT_EQ(scalar("select ghs_lwje from jxc_ghsxx where ghs_sn='" + sn + "'").toDouble(), 100);
    EXPECT_EQ(scalar("select k_note from jxc_ysyfk where k_ghskh='" + sn + "'"), QStringLiteral("导入时应付款"));
    // Two rows name this type, yet the type table must end with a single entry for it.
    EXPECT_EQ(count("select count(*) from jxc_ghstype where gt_name='D级供货商'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_zone where z_name='华东'"), 1);
    // The quote in the name stays part of the text: the row is stored, and the table is still
    // there to be counted.
    EXPECT_EQ(count("select count(*) from jxc_ghsxx where ghs_name like '丙%'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 1);   // "0" writes no opening rows
}

// A supplier typed and the same supplier imported carry one name: the import
// cleans names as the add window does.
TEST_F(PartyImportTest, ImportedNamesAreCleanedAsTypedOnes)
{
    const QString raw = QStringLiteral("O'Brien \"五金\" %");
    const QString path = file("ghs2.xlsx");
    QString error;
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"供货商名称", "联系人", "期初应付"}, {{raw, "O'Neil", "１２"}}, &error))
        << error.toStdString();
    auto* w = Forms::get<TF_Ghsgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    w->btnImportClick();
    // The contact is cleaned like the name, so the query has to use ‘ as well. Both straight
    // double quotes turn into the same “ rather than an opening and closing pair, and % becomes
    // the full-width ％.
    EXPECT_EQ(scalar("select ghs_name from jxc_ghsxx where ghs_lxr='O‘Neil'"), QStringLiteral("O‘Brien “五金“ ％"));
    EXPECT_EQ(scalar("select ghs_name from jxc_ghsxx where ghs_lxr='O‘Neil'"), sanitizeName(raw));
    // The amount was written in full-width digits, １２, and must be read as 12.
    EXPECT_EQ(scalar("select ghs_lwje from jxc_ghsxx where ghs_lxr='O‘Neil'").toDouble(), 12);
    // the same name again is the same supplier
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    w->btnImportClick();
    // The raw name differs from the stored one, so the check for an existing supplier has to
    // compare cleaned text. Comparing the raw text would find no match and add a second row.
    EXPECT_EQ(count("select count(*) from jxc_ghsxx where ghs_lxr='O‘Neil'"), 1);
}

TEST_F(PartyImportTest, CustomerSheetKeepsKnownTypesAndWritesReceivables)
{
    const QString path = file("kh.xlsx");
    QString error;
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"客户名称", "客户类型", "期初应收", "备注"},
                                  {{"东方商行", "一级", "50", QString(150, QLatin1Char('n'))},
                                   {"西城超市", "九级", QVariant(), QVariant()},
                                   {"东方商行", "二级", "9", QVariant()}},
                                  &error))
        << error.toStdString();
    auto* w = Forms::get<TF_Khgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n取消导入0条"));
    // Descending id puts the last staged row first, which is the second 东方商行.
    EXPECT_EQ(scalar("select id_status from jxc_importdata order by id desc"), QStringLiteral("导入失败,客户已经存在!"));

    const QString east = scalar("select kh_sn from jxc_khxx where kh_name='东方商行'");
    EXPECT_EQ(scalar("select kt_sn from jxc_khxx where kh_sn='" + east + "'"), "1001");
    // The full 150 characters must come back, which shows that a long note is not cut on the way
    // in.
    EXPECT_EQ(scalar("select kh_note from jxc_khxx where kh_sn='" + east + "'").size(), 150);
    // An unknown customer type falls back to the retail type; none is created.
    EXPECT_EQ(scalar("select kt_sn from jxc_khxx where kh_name='西城超市'"), "1000");
    EXPECT_EQ(scalar("select kt_name from jxc_khxx where kh_name='西城超市'"), QStringLiteral("零售客户"));
    EXPECT_EQ(count("select count(*) from jxc_khtype"), 6);
    // An opening receivable is kept in two places, a checked YS slip here and the balance row read
    // next; both must be written.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where k_type='kh' and k_ghskh='" + east +
                    "' and k_djlx='YS' and k_note='导入时应收款' and k_check<>0"),
              1);
    // The balance stays at 50: the refused second 东方商行 row must not add its 9 or replace the
    // amount.
    EXPECT_EQ(getScalar("select k_yfje from jxc_ysyfk where k_type='kh' and k_ghskh='" + east + "'").toDouble(), 50);
    // One balance row in all: 西城超市 has no opening amount and so gets none.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 1);
}

// The customer list's 导出 carries its footer (记录数 and the count under
// the names) under the rows; the import takes the rows back, not the
// totals as a customer named by the count.
TEST_F(PartyImportTest, TheListsExportImportsBackWithoutItsTotals)
{
    execSql("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('100002','东方商行','1001','一级')");
    auto* list = Forms::get<TF_Khgl>();
    list->FormActivate();
    // The number of customers is taken from the book instead of being fixed, so the checks below
    // hold whatever customers the fixture starts with.
    const int customers = count("select count(*) from jxc_khxx");
    const QString path = file("客户.xlsx");
    // The file name is queued before the click, since the export takes it while the click is being
    // handled.
    ui->fileNames.enqueue(path);
    list->btnExport->click();
    ASSERT_TRUE(QFile::exists(path)) << ui->lastText().toStdString();
    office::Sheet s;
    ASSERT_TRUE(office::readFirstSheet(path, &s));
    // One row more than there are customers: the footer is written as an ordinary row under the
    // data.
    ASSERT_EQ(s.dataRowCount(), customers + 1);
    EXPECT_TRUE(gridexport::endsWithTotals(s)) << s.text(s.rowCount() - 1, 0).toStdString();
    Forms::clear();

    // Just this customer is removed. Any others are still in the book when the file comes back, so
    // their rows are refused as existing and 东方商行 is the one that is added.
    execSql("delete from jxc_khxx where kh_sn='100002'");
    auto* w = Forms::get<TF_Khgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    EXPECT_EQ(count("select count(*) from jxc_importdata"), customers);
    // the preview and the result name the footer left out
    EXPECT_TRUE(w->lTotalsLeftOut->isVisibleTo(w));
    EXPECT_EQ(w->lTotalsLeftOut->text(), gridexport::totalsLeftOutNote());
    w->btnImportClick();
    // Only the total is compared here, because the split between imported and failed rows depends
    // on how many customers were there before.
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导入完毕\r\n\r\n共%1条记录").arg(customers)))
        << ui->lastText().toStdString();
    EXPECT_TRUE(ui->lastText().endsWith(QStringLiteral("\r\n\r\n最后一行为导出的合计行，未导入"))) << ui->lastText().toStdString();
    EXPECT_EQ(count("select count(*) from jxc_khxx where kh_name='东方商行'"), 1);
    // Back to the starting number: neither the footer nor a repeated customer has become a new
    // row.
    EXPECT_EQ(count("select count(*) from jxc_khxx"), customers);
}

TEST_F(PartyImportTest, UntickedRowsAreCountedAsCancelled)
{
    const QString path = file("ghs2.xlsx");
    QString error;
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"供货商名称"}, {{"甲"}, {"乙"}}, &error)) << error.toStdString();
    auto* w = Forms::get<TF_Ghsgl_Import>();
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    // As the tick column of the staging grid does it.
    db::Dataset& staged = F_DataModule->Q_ImportData;
    ASSERT_TRUE(staged.locate("id_exceldata", "甲"));
    staged.edit();
    staged.fieldByName("id_sele").setAsBoolean(false);
    // The change has to be posted before the import runs, so that the staged row itself carries
    // the cleared tick.
    staged.post();
    w->btnImportClick();
    EXPECT_EQ(count("select count(*) from jxc_ghsxx where ghs_name='甲'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_ghsxx where ghs_name='乙'"), 1);
    // An unticked row is counted apart from failures: of the two rows, one is imported, none fails
    // and one is cancelled.
    EXPECT_TRUE(ui->lastText().endsWith(QStringLiteral("成功导入1条\r\n\r\n失败0条\r\n\r\n取消导入1条")))
        << ui->lastText().toStdString();
}

// On screen a long customer name shows its start, whole on hover, and every
// verdict shows whole: the window widens to the list's columns within its
// screen, and past the screen the list scrolls.
TEST_F(PartyImportTest, LongNamesAndVerdictsShowOnScreen)
{
    const QString longName = QStringLiteral("上海浦东新区张江高科技园区店（碧波路690号一楼东侧近科苑路口）");
    const QString path = file("kh_long.xlsx");
    QString error;
    // The three rows stretch different columns: a very long name, a contact of twenty characters,
    // and a bad amount that produces a long verdict.
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"客户名称", "联系人", "期初应收"},
                                  {{longName, "张", "10"},
                                   {"东方商行", QStringLiteral("欧阳").repeated(10), QVariant()},
                                   {"西城超市", "李", "abc"}},
                                  &error))
        << error.toStdString();
    auto* w = Forms::get<TF_Khgl_Import>();
    // The width is noted before anything is shown or read, so that the growth caused by the list
    // can be measured against it.
    const int opened = w->width();
    clerk::showActive(w);
    w->FormActivate();
    ASSERT_TRUE(w->readFile(path));
    w->btnNextClick();
    w->btnImportClick();
    // Lets the event loop run so that pending layout and resizing are done before any width is
    // measured.
    QTest::qWait(50);
    clerk::shot(w, QStringLiteral("party_import_verdicts"));

    const QRect screen = w->screen()->availableGeometry();
    EXPECT_GT(w->width(), opened);
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().right() << " > " << screen.right();
    const QTableView* list = w->cxGrid4->view();
    const QHeaderView* header = list->horizontalHeader();
    const int status = w->cxGrid4->columnIndex("id_status");
    // The right edge of the verdict column in viewport coordinates, which already take horizontal
    // scrolling into account.
    const int right = header->sectionViewportPosition(status) + header->sectionSize(status);
    // Either the column ends inside the visible list, or the window already fills the screen's
    // width and the list may scroll.
    EXPECT_TRUE(right <= list->viewport()->width() || w->frameGeometry().width() >= screen.width())
        << right << " > " << list->viewport()->width() << " window " << w->width() << " screen " << screen.width();
    const QFontMetrics fm = list->fontMetrics();
    for (int r = 0; r < 3; ++r) {
        const QString verdict = w->cxGrid4->cellText(r, "id_status");
        EXPECT_TRUE(verdict.startsWith(QStringLiteral("导入"))) << verdict.toStdString();
        // The column must be at least 8 pixels wider than the drawn text, leaving room for the
        // cell's margins.
        EXPECT_LE(fm.horizontalAdvance(verdict) + 8, header->sectionSize(status)) << verdict.toStdString();
    }

    // the long name: its start in a column wider than designed, whole on hover
    const QModelIndex name = list->model()->index(0, w->cxGrid4->columnIndex("id_exceldata"));
    EXPECT_EQ(name.data().toString().toStdString(), longName.toStdString());
    EXPECT_EQ(name.data(Qt::ToolTipRole).toString().toStdString(), longName.toStdString());
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    EXPECT_GT(header->sectionSize(name.column()), 200);
    // a name shown whole needs no hover
    EXPECT_FALSE(list->model()->index(1, name.column()).data(Qt::ToolTipRole).isValid());
    w->hide();
}

TEST_F(PartyImportTest, UnreadableFileChangesNothing)
{
    const QString path = file("bad.xlsx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closing flushes the bytes to disk before the import opens the file.
    f.close();
    auto* w = Forms::get<TF_Ghsgl_Import>();
    w->FormActivate();
    EXPECT_FALSE(w->readFile(path));
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入文件不是可读取的Excel工作簿（.xls或.xlsx），不能进行导入操作！"));
    // No title mapping is left behind, so a refused file cannot be carried on to the next step.
    EXPECT_EQ(count("select count(*) from jxc_importchk"), 0);
}

// An imported party's opening balance clears the party's slips first: it
// must find them without reading every other party's, or an import slows
// with each party it adds.
TEST_F(PartyImportTest, AnOpeningBalanceDoesNotReadOtherPartiesSlips)
{
    auto slips = [](int from, int count) {
        insertNumbered(accountDb(), "insert into jxc_ysyfk_dj (k_type,k_ghskh,k_yfje)", "'ghs',cast(i as text),1", from, count);
    };
    auto opening = [](const QString& code) {
        // Database steps are counted instead of time, so the result does not depend on the speed
        // of the machine.
        return vmSteps(accountDb(), [&] {
            writeOpeningBalance(supplierKind(), code, 10, QStringLiteral("100001"), QStringLiteral("导入时应付款"));
        });
    };
    slips(800001, 2);
    const int few = opening(QStringLiteral("900001"));
    slips(800003, 3000);
    // A second new code is used, so both measured calls write a first balance for a party without
    // slips and differ only in the number of other slips.
    const int many = opening(QStringLiteral("900002"));
    // If the first call took 100 steps, the second must stay under 200 although the table has
    // grown from 2 foreign slips to 3002. A scan of the whole table would grow with the rows and
    // go far past that.
    EXPECT_LT(many, few * 2) << few << " steps beside 2 slips, " << many << " beside 3002";
    // Confirms that the measured call really wrote its slip; a call that did nothing would also be
    // cheap.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where k_ghskh='900002' and k_ljje=10"), 1);
}

}  // namespace
