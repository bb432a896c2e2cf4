// The purchase return dialogs and the line import of receipts.
#include "core/codes.h"
#include "coreui/formats.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "purchasefixture.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_check.h"
#include "purchasing/cgth_sele.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
// These tests drive the return window and the receipt import dialog through their own button
// handlers and then check the outcome in the database, the datasets and the message texts. Modal
// dialogs are filled in by the callback in ui->onModal, and yes/no questions take their answer
// from ui->answers, so both must be in place before the click that needs them. The return tests
// share a fixture stocking three G001. The import tests write a small workbook, read it, have each
// row judged and then import it.
class PurchaseReturn : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // The same stock of 3 goes into the stock row and the goods total, so both agree. The
        // tests lean on that figure: returning 5 is refused, 2 is taken, and 3 leaves exactly 0.
        exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100001',3,10)");
        exec("update jxc_goods set g_kc=3 where g_sn='G001'");
        sysParams.cs_kc = "0";
    }
    TF_Cgth* openReturnWindow()
    {
        // Cleared before FormActivate so the window does not open with a document number left
        // there by earlier work.
        zdthDocNo.clear();
        // The cast is unchecked, so the class name in the string and the type in the cast must
        // stay in step.
        auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
        r->FormActivate();
        return r;
    }
};

// All four quantities go through one return window, so the counts after the loop also prove that
// the three refused ones left no line behind.
TEST_F(PurchaseReturn, LineDialogRefusesBadQuantitiesAndShortStock)
{
    TF_Cgth* r = openReturnWindow();
    struct Case {
        double qty;
        const char* message;   // nullptr: the line is taken
    } cases[] = {{0, "退货数量不能为0或负数！"}, {-1, "退货数量不能为0或负数！"}, {5, "库存数量小于退货数量，不能退货！"}, {2, nullptr}};
    for (const Case& c : cases) {
        // The quantities 0 and -1 expect the same message. Without clearing, the second case would
        // pass on the text left by the first.
        ui->clear();
        // One callback serves both dialogs and tells them apart by type. The quantity dialog opens
        // while the add dialog is still inside btnSeleClick, so the callback is entered again
        // before its first call has returned.
        ui->onModal = [&](QWidget* m) {
            if (auto* s = qobject_cast<TF_Cgth_Sele*>(m)) {
                s->tsl->setValue(c.qty);
                s->btnOKClick();
            } else if (auto* a = qobject_cast<TF_Cgth_Add*>(m)) {
                // The cursor must stand on G001 before btnSeleClick, which works on the chosen
                // goods.
                F_DataModule->Q_GoodsTh.locate("g_sn", "G001");
                a->btnSeleClick();
                a->btnOKClick();
            }
            return 1;
        };
        r->btnAddOldClick();
        // The accepted quantity has no message to look for; the row count and quantity after the
        // loop check it.
        if (c.message) {
            EXPECT_TRUE(ui->saw(c.message)) << c.qty;
        }
    }
    EXPECT_EQ(getScalar("select count(*) from jxc_thsp"), "1");
    EXPECT_DOUBLE_EQ(num("select th_sl from jxc_thsp"), 2);
    // The line of 2 at 10 each gives 20.00, shown positive on the entry page.
    EXPECT_EQ(r->entry->yfje->text(), "￥20.00");
    // the goods the return holds is not copied again
    ui->onModal = [&](QWidget* m) {
        if (auto* a = qobject_cast<TF_Cgth_Add*>(m)) {
            // The row goes straight into the basket, past the quantity dialog, so it is the OK
            // step that has to notice G001 is already on the return.
            a->appendBasketRow("G001", 10, 1);
            a->btnOKClick();
        }
        return 1;
    };
    r->btnAddOldClick();
    EXPECT_EQ(getScalar("select count(*) from jxc_thsp"), "1");
}

TEST_F(PurchaseReturn, ApprovalDialogStoresTheReceivedAmountNegativeAndTheNoteCut)
{
    TF_Cgth* r = openReturnWindow();
    // Three at 40 make 120 and use up the whole stock, which is why kc_sl is 0 once the return is
    // approved.
    entryLine(r, "G001", 40, 3);
    r->updateBottomJe();
    r->entry->tsfje->setValue(50);
    ui->answers.enqueue(Ui::Yes);
    r->btnOKClick();
    EXPECT_DOUBLE_EQ(num("select th_yfje from jxc_thd"), -120);
    r->cxPage->setCurrentIndex(1);
    const QString note = QString(150, QChar('x'));
    ui->onModal = [&](QWidget* m) {
        // These expectations run only if the dialog opens. The -80 checked afterwards shows that
        // it did, since 80 is entered nowhere else.
        if (auto* c = qobject_cast<TF_Cgth_Check*>(m)) {
            EXPECT_EQ(c->sh_yfje->text(), "￥120.00");
            EXPECT_DOUBLE_EQ(c->tsfje->value(), 50);
            c->tsfje->setValue(80);
            c->tnote->setText(note);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    r->btnRChkClick();
    EXPECT_EQ(num("select th_status from jxc_thd"), 1);
    // The 80 typed at approval replaces the 50 from entry and is stored with its sign turned. The
    // dialog itself shows and takes positive amounts.
    EXPECT_DOUBLE_EQ(num("select th_sfje from jxc_thd"), -80);
    EXPECT_EQ(getScalar("select th_note from jxc_thd").size(), 100);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 0);

    // the query page: head negative, summary and ledger positive
    r->cxPage->setCurrentIndex(2);
    r->setPeriod("所有时间(&A)");
    EXPECT_DOUBLE_EQ(F_DataModule->Q_Thd.fieldByName("yfje").asFloat(), -120);
    r->selectView(1);
    r->searchQuery();
    EXPECT_DOUBLE_EQ(F_DataModule->Q_GoodsHZ.fieldByName("sl").asFloat(), 3);
    EXPECT_EQ(F_DataModule->Q_GoodsListTh.recordCount(), 1);
    EXPECT_DOUBLE_EQ(F_DataModule->Q_GoodsListTh.fieldByName("zje").asFloat(), 120);
    shot(r, "cgth_query_summary");
    r->selectView(0);
    r->searchQuery();
    shot(r, "cgth_query");
}

// --- import ----------------------------------------------------------------

class PurchaseImport : public PurchaseFixture {
protected:
    // The file name is fixed, so a second call in the same folder replaces the first workbook. A
    // failed write is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString sheet(const QStringList& titles, const QVector<QVector<QVariant>>& rows)
    {
        const QString path = QDir(folder()).filePath("lines.xlsx");
        QString err;
        EXPECT_TRUE(office::writeXlsx(path, "Sheet1", titles, rows, &err)) << err.toStdString();
        return path;
    }
    const QStringList titles{"商品编号", "商品名称", "单价", "数量", "备注"};
};

// A note is not always a refusal: the second row is marked for its empty name yet still imported.
// The third has both unknown goods and no quantity, and only the quantity is reported. Rows 1, 2
// and 4 become lines.
TEST_F(PurchaseImport, VerdictsDecideWhichRowsBecomeLines)
{
    TF_Cgjh* w = openReceiptWindow();
    auto* d = static_cast<TF_Cgjh_Import*>(Forms::byClassName("TF_Cgjh_Import"));
    d->FormActivate();
    const QString path = sheet(titles, {{"G001", "螺丝刀", 10, 2, "急"},
                                        {"G002", QVariant(), 5, 1, QVariant()},    // name empty: imported
                                        {"G999", "无此货", 1, QVariant(), QVariant()},  // no quantity wins
                                        {"G001", "螺丝刀", 4, 3, QVariant()},
                                        {"G002", "扳手", 5, 0, QVariant()}});
    ASSERT_TRUE(d->readFile(path));
    d->btnNext3Click();
    db::Dataset& s = F_DataModule->Q_JhImport;
    // This stops the test on a wrong count, because the loop indexes notes once per record and
    // relies on the records keeping sheet order.
    ASSERT_EQ(s.recordCount(), 5);
    const QStringList notes{"可顺利导入", "商品名称和编号不一致", "数量不能为空", "可顺利导入", "数量不能为零或负数"};
    int i = 0;
    for (s.first(); !s.eof(); s.next(), ++i)
        EXPECT_EQ(s.fieldByName("ts_note").asString(), notes[i]) << i;
    d->btnImportClick();
    // G001 twice: both rows are lines, and the message does not say otherwise
    EXPECT_TRUE(ui->saw("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条"));
    EXPECT_FALSE(ui->saw("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条\r\n\r\n重复的商品不能导入！"));
    EXPECT_EQ(num("select count(*) from jxc_jhsp where gl_djh='" + w->entry->jsn->text() + "'"), 3);
    EXPECT_EQ(num("select count(*) from jxc_jhsp where g_sn='G001'"), 2);
    // The lines are 2 at 10, 1 at 5 and 3 at 4, together 37, which the window's total must match
    // after updateBottomJe.
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp"), 20 + 5 + 12);
    EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 0);
    w->updateBottomJe();
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 37);
}

// Number cells as a sheet brings them: full-width digits are numbers;
// what the book cannot hold, and negative prices, refuse their row naming
// the cell, and approving on save posts only finite amounts.
TEST_F(PurchaseImport, NumberCellsAreReadOnceAndRefusedByRowAndColumn)
{
    sysParams.cs_shdj = "1";   // approved on save
    TF_Cgjh* w = openReceiptWindow();
    auto* d = static_cast<TF_Cgjh_Import*>(Forms::byClassName("TF_Cgjh_Import"));
    d->FormActivate();
    const QString path = sheet(titles, {{"G001", "螺丝刀", "１２", "２", QVariant()},
                                        {"G001", "螺丝刀", "1e308", 1, QVariant()},
                                        {"G001", "螺丝刀", "inf", 1, QVariant()},
                                        {"G001", "螺丝刀", "nan", 1, QVariant()},
                                        {"G001", "螺丝刀", "-5", 1, QVariant()},
                                        {"G002", "扳手", 5, "1e300", QVariant()},
                                        {"G002", "扳手", "五元", 1, QVariant()}});
    ASSERT_TRUE(d->readFile(path));
    d->btnNext3Click();
    db::Dataset& s = F_DataModule->Q_JhImport;
    // Row numbers count the title row, so the second data row is reported as row 3. 1e308 is a
    // valid double and is refused for its range, while inf and nan are refused as not being
    // numbers.
    const QStringList notes{"可顺利导入",
                            "第3行“单价”列：“1e308”超出了帐套能保存的数值范围",
                            "第4行“单价”列：“inf”不是有效的数字",
                            "第5行“单价”列：“nan”不是有效的数字",
                            "第6行“单价”列：“-5”不能为负数",
                            "第7行“数量”列：“1e300”超出了帐套能保存的数值范围",
                            "第8行“单价”列：“五元”不是有效的数字"};
    ASSERT_EQ(s.recordCount(), notes.size());
    int i = 0;
    for (s.first(); !s.eof(); s.next(), ++i)
        EXPECT_EQ(s.fieldByName("ts_note").asString(), notes[i]) << i;
    d->btnImportClick();
    EXPECT_EQ(num("select count(*) from jxc_jhsp"), 1);
    // Only the full-width row survives: 12 times 2 is 24, the same sum later posted to jxc_ysyfk.
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 24);
    w->entry->tsfje->setValue(0);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    EXPECT_EQ(num("select count(*) from jxc_jhd where j_status=1"), 1);
    // nothing but finite, non-negative amounts in the ledgers
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_zje is null or gl_zje<0 or gl_zje>1e12"), 0);
    // Null is tested by itself because an SQL comparison with null is not true, so the range
    // conditions alone would let it through.
    EXPECT_EQ(num("select count(*) from jxc_ysyfk where k_yfje is null or k_yfje<0 or k_yfje>1e12"), 0);
    EXPECT_DOUBLE_EQ(num("select sum(k_yfje) from jxc_ysyfk"), 24);
}

TEST_F(PurchaseImport, UnusableSheetsStageNothing)
{
    openReceiptWindow();
    auto* d = static_cast<TF_Cgjh_Import*>(Forms::byClassName("TF_Cgjh_Import"));
    struct Case {
        QStringList titles;
        QVector<QVector<QVariant>> rows;
        QString message;
    } cases[] = {
        // titled, but without the quantity: the missing column is named
        {{"商品编号", "商品名称", "单价"}, {{"G001", "螺丝刀", 10}}, "工作表“Sheet1”中没有“数量”列，不能进行导入操作！"},
    };
    for (const Case& c : cases) {
        ui->clear();
        d->FormActivate();
        EXPECT_FALSE(d->readFile(sheet(c.titles, c.rows)));
        EXPECT_TRUE(ui->saw(c.message)) << ui->lastText().toStdString();
        EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 0);
        // Import is pressed even though reading failed, to show that it finds nothing staged and
        // adds no line.
        d->btnImportClick();
        EXPECT_TRUE(ui->saw("模板中没有数据，不能进行导入操作！"));
        EXPECT_EQ(num("select count(*) from jxc_jhsp"), 0);
    }
    // a file that is no workbook
    QFile f(QDir(folder()).filePath("bad.xlsx"));
    // The file has the right extension but plain text inside, so the refusal must come from its
    // content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    ui->clear();
    EXPECT_FALSE(d->readFile(f.fileName()));
    EXPECT_TRUE(ui->saw("导入文件不是可读取的Excel工作簿（.xls或.xlsx），不能进行导入操作！"));
}
}  // namespace
