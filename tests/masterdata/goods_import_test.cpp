/*
 * Drives the two import wizards from a workbook on disk to the stored rows. The kit import stages
 * the sheet in jxc_tempspxf with a verdict for each row, then copies the good ones into jxc_plxx
 * under the key given in passFlag. The goods import stages in jxc_importdata, creates goods with
 * their stock and writes each outcome to id_status. passFlag is shared state: it has to be set
 * before the kit form is activated and is cleared at the end so that it does not reach the next
 * form.
 */
#include "goods_support.h"
#include "support/clerkkeys.h"
#include "support/statementwork.h"
#include "support/xlswriter.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_plimport.h"
#include "platform/office/excel.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QScreen>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using Rows = QVector<QVector<QVariant>>;

class GoodsImport : public GoodsFixture {
protected:
    // Writes the headers and rows as a workbook in the program folder and returns its path. The
    // path comes back even when writing failed; the failure is already recorded by then.
    QString xlsx(const QString& name, const QStringList& headers, const Rows& rows)
    {
        const QString path = ProgramFolder::file(name);
        QString err;
        EXPECT_TRUE(office::writeXlsx(path, "Sheet1", headers, rows, &err)) << err.toStdString();
        return path;
    }
};

// ------------------------------------------------------------- kit import

TEST_F(GoodsImport, KitImportFromXlsxGivesTheVerdictsAndCopiesGoodRows)
{
    addGoods("C1", QStringLiteral("甲"));
    addGoods("C2", QStringLiteral("乙"));
    addGoods("C3", QStringLiteral("丙"));
    addGoods("K1", QStringLiteral("套件"));
    // C3 is in the kit from the start, so its row in the sheet has to be refused as a duplicate.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('K1','C3',1,'admin')");
    // Another operator's staging row is never copied.
    accountDb().exec("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,a_name) values ('C1',9,0,'bob')");
    // One row for each verdict. C1 with the number 2 and C2 with the text "1.5" are good. NONE has
    // no quantity, and the later C1 and C2 rows have 0 and "abc". These last three get a verdict
    // on the quantity, although the goods is unknown or already appears higher up, so the quantity
    // is judged first.
    const QString f = xlsx("kit.xlsx", {QStringLiteral("配料编号"), QStringLiteral("数量")},
                           {{"C1", 2.0}, {"C2", "1.5"}, {"C3", 1.0}, {"NONE", QVariant()}, {"C1", 0.0}, {"C2", "abc"}});
    passFlag = "K1";
    auto* w = Forms::get<TF_Spxxgl_PlImport>();
    w->FormActivate();
    ASSERT_TRUE(w->readSheet(f));
    w->btnNext3Click();
    // Ordered by id, which is the order of the rows in the sheet, and limited to admin so that
    // bob's staging row does not appear.
    const QStringList notes = [] {
        QStringList r;
        const db::Result q = accountDb().query("select ts_note from jxc_tempspxf where a_name='admin' order by id");
        for (const auto& row : q.rows)
            r << row[0].toString();
        return r;
    }();
    EXPECT_EQ(notes, (QStringList{QStringLiteral("可顺利导入"), QStringLiteral("可顺利导入"), QStringLiteral("该配料已存在"),
                                  QStringLiteral("数量不能为空"), QStringLiteral("数量不能为零或负数"),
                                  QStringLiteral("数量不是有效的数字")}));
    // Six rows of the sheet; bob's would be a seventh.
    EXPECT_EQ(F_DataModule->Q_JhImport.recordCount(), 6);
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入2条\r\n\r\n失败4条"));
    EXPECT_DOUBLE_EQ(num("select pl_sl from jxc_plxx where g_sn='K1' and pl_gsn='C2'"), 1.5);
    // C3 from before, plus the imported C1 and C2.
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K1'"), 3);
    EXPECT_EQ(count("select count(*) from jxc_tempspxf where a_name='bob'"), 1);
    passFlag.clear();
}

TEST_F(GoodsImport, KitImportReadsXlsWorkbooksToo)
{
    addGoods("C1", QStringLiteral("甲"));
    addGoods("C2", QStringLiteral("乙"));
    using testxls::XlsWriter;
    // Rows and columns count from 0, so the titles are in row 0 and the components in rows 1 and
    // 2.
    QVector<XlsWriter::Cell> cells = {{0, 0, QStringLiteral("配料编号")}, {0, 1, QStringLiteral("数量")},
                                      {1, 0, QStringLiteral("C1")},     {1, 1, 2},
                                      {2, 0, QStringLiteral("C2")},     {2, 1, 3.5}};
    const QString path = ProgramFolder::file("kit.xls");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // An .xls file is a workbook stream inside a compound file, so the stream is built first and
    // then wrapped.
    out.write(XlsWriter::compoundFile(XlsWriter().workbook("Sheet1", cells)));
    // Closing flushes the buffered bytes; the wizard opens the file by its path and would
    // otherwise read an incomplete one.
    out.close();
    passFlag = "-1admin";
    auto* w = Forms::get<TF_Spxxgl_PlImport>();
    w->FormActivate();
    ASSERT_TRUE(w->readSheet(path));
    w->btnImportClick();
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1admin' and a_name='admin'"), 2);
    EXPECT_DOUBLE_EQ(num("select pl_sl from jxc_plxx where pl_gsn='C2'"), 3.5);
    passFlag.clear();
}

TEST_F(GoodsImport, KitImportRefusesAFileThatIsNotAWorkbook)
{
    // The name promises a workbook while the content is plain text, so the refusal has to come
    // from reading the file and not from its extension.
    const QString path = ProgramFolder::file("bad.xlsx");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a workbook");
    out.close();
    auto* w = Forms::get<TF_Spxxgl_PlImport>();
    w->FormActivate();
    EXPECT_FALSE(w->readSheet(path));
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入文件不是可读取的Excel工作簿（.xls或.xlsx），不能进行导入操作！"));
    // A refused file leaves nothing staged, and the import button has to say so rather than report
    // an import of no rows.
    w->btnImportClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("模板中没有数据，不能进行导入操作！"));
}

// The goods import's first step takes the keys once 准备开始 is pressed:
// the arrow keys choose the class (shown under 所选类别) and Enter goes on.
TEST_F(GoodsImport, TheFirstStepChoosesItsClassWithTheKeys)
{
    QString refusal;
    const qint64 added = goodsstore::addChildClass(1, &refusal);
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    auto* w = Forms::get<TF_Spxxgl_Import>();
    w->FormActivate();
    clerk::showActive(w);
    w->btnStart->setFocus();
    // Keys are sent to the window and not to a widget, so they go wherever the focus is. Space
    // presses the focused start button; after that the class tree must have the focus by itself
    // for the arrow key to work.
    QTest::keyClick(w->windowHandle(), Qt::Key_Space);
    ASSERT_EQ(w->pages->currentIndex(), 1);
    EXPECT_EQ(w->lClass->text(), QStringLiteral("默认类别"));
    QTest::keyClick(w->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(w->lClass->text(), QStringLiteral("新类别"));
    // The code used for the import has to move along with the label, or the goods would land in a
    // class other than the one shown.
    EXPECT_EQ(w->gcSn, goodsstore::scalar("select gc_sn from jxc_goodsclass where gc_key=:k", {{"k", added}}).toString());
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(w->pages->currentIndex(), 2) << "Enter: the next step";
    w->close();
}

// ------------------------------------------------------------ goods import

class GoodsImportRun : public GoodsImport {
protected:
    static TF_Spxxgl_Import* wizard(const QString& file, bool autoNumber) { return goodsImportWizard(file, autoNumber); }
    // The verdicts in staging order, which follows the sheet. A row that was not selected for
    // import has none and gives an empty string.
    QStringList statuses()
    {
        QStringList r;
        for (const auto& row : accountDb().query("select id_status from jxc_importdata order by id").rows)
            r << row[0].toString();
        return r;
    }
};

TEST_F(GoodsImportRun, GoodAndBadRowsGetTheirVerdicts)
{
    addGoods("E1", QStringLiteral("已有商品"));
    // Six titles belong to the catalogue and the seventh, 备注列, does not, hence the six mapped
    // columns counted below.
    const QStringList h = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                           QStringLiteral("期初库存"), QStringLiteral("成本总额"), QStringLiteral("成本均价"),
                           QStringLiteral("备注列")};
    const QString f = xlsx("goods.xlsx", h,
                           {{"N1", QStringLiteral("新品一"), QStringLiteral("箱"), 10.0, 55.0, QVariant(), QVariant()},
                            {"N2", QVariant(), QVariant(), 1.0, QVariant(), QVariant(), QVariant()},   // no name
                            {"E1", QStringLiteral("重号"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                            {"N3", QStringLiteral("新品三"), QStringLiteral("箱"), "0.00", "5", QVariant(), QVariant()},
                            {"N4", QStringLiteral("新品四"), QVariant(), 10.0, QVariant(), 3.0, QVariant()},
                            {"N5", QStringLiteral("坏价"), QVariant(), "abc", QVariant(), QVariant(), QVariant()},
                            {"N6", QStringLiteral("不导入"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                            {"N7", QStringLiteral("太多"), QVariant(), "1e308", QVariant(), QVariant(), QVariant()},
                            {"N8", QStringLiteral("负数"), QVariant(), "-5", QVariant(), QVariant(), QVariant()},
                            {"N9", QStringLiteral("全角"), QVariant(), QStringLiteral("１２"), QVariant(), QVariant(), QVariant()}});
    auto* w = wizard(f, false);
    // The mapping found the catalogue titles; the unknown column stays unmapped.
    EXPECT_EQ(count("select count(*) from jxc_importchk where i_sele<>0"), 6);
    // Ten rows are in the sheet, but N2 has no name and is not staged, which leaves nine.
    EXPECT_EQ(F_DataModule->Q_ImportData.recordCount(), 9);
    // Positions count staged rows from 0: N1, E1, N3, N4, N5, N6. With N2 gone, N6 is at 5.
    w->setStagedSelected(5, false);   // the row "不导入"
    w->comCk->setCurrentIndex(0);
    w->btnImportClick();
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("导入成功"), QStringLiteral("导入失败,商品编号已经存在!"),
                                       QStringLiteral("导入成功"), QStringLiteral("导入成功"),
                                       QStringLiteral("导入失败,第7行“期初库存”列：“abc”不是有效的数字"), QString(),
                                       QStringLiteral("导入失败,第9行“期初库存”列：“1e308”超出了帐套能保存的数值范围"),
                                       QStringLiteral("导入失败,第10行“期初库存”列：“-5”不能为负数"),
                                       QStringLiteral("导入成功")}));
    // The counts add up to the staged rows: 4 + 4 + 1 = 9.
    EXPECT_EQ(ui->lastText(), QStringLiteral("导入完毕\r\n\r\n共9条记录\r\n\r\n成功导入4条\r\n\r\n失败4条\r\n\r\n取消导入1条"));
    // The quantity was typed in full-width digits, １２, and is read as 12.
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='N9'"), 12);
    // The average price is worked out from the total: 55 / 10 = 5.5.
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='N1'"), 5.5);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='N1' and ck_sn='100001'"), 10);
    EXPECT_EQ(text("select gl_kdrq from jxc_goodslist where g_sn='N1'"), "2021-01-01");
    EXPECT_DOUBLE_EQ(num("select gl_kczje from jxc_goodslist where g_sn='N1'"), 55);
    // N4 gives the average and no total, so the total is worked out the other way: 10 × 3 = 30.
    EXPECT_DOUBLE_EQ(num("select g_hyj from jxc_goods where g_sn='N4'"), 30);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='N3'"), 0);   // "0.00" is zero: no division
    // N1 and N3 both bring the unit 箱, and it must be in the unit table once.
    EXPECT_EQ(count("select count(*) from jxc_dw where dw_name='箱'"), 1);
    EXPECT_EQ(text("select hj_name from jxc_goods where g_sn='N1'"), QStringLiteral("默认货架"));
    // A refused or deselected row must not leave a goods record behind, not even a partly filled
    // one.
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn in ('N2','N5','N6','N7','N8')"), 0);
}

TEST_F(GoodsImportRun, AutoNumbersAreConsecutiveAndNameDuplicatesCanBeRefused)
{
    addGoods("E1", QStringLiteral("重名"));
    const QString f = xlsx("goods.xlsx", {QStringLiteral("商品名称"), QStringLiteral("预设进价")},
                           {{QStringLiteral("一"), 4.0}, {QStringLiteral("重名"), QVariant()}, {QStringLiteral("三"), QVariant()}});
    // The sheet has no code column, so the wizard is opened with automatic numbering.
    auto* w = wizard(f, true);
    w->chkName->setChecked(true);
    w->btnImportClick();
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("导入成功"), QStringLiteral("导入失败,商品名称已经存在!"),
                                       QStringLiteral("导入成功")}));
    EXPECT_EQ(text("select g_sn from jxc_goods where g_name='一'"), "20000001");
    // The refused row in the middle uses up no number: 一 gets 20000001 and 三 the very next one.
    EXPECT_EQ(text("select g_sn from jxc_goods where g_name='三'"), "20000002");
    // Without stock or cost columns the preset purchase price of 4 also becomes the average price.
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_name='一'"), 4);
    EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_name='一'"), 4);
}

// After the last row the verdicts go in by one statement for the rows of
// each, not one a row, and each stays its own row's.
TEST_F(GoodsImportRun, VerdictsAreWrittenByOneStatementForTheRowsOfEach)
{
    addGoods("E1", QStringLiteral("已有"));
    addGoods("E2", QStringLiteral("也有"));
    const QString f = xlsx("goods.xlsx", {QStringLiteral("商品编号"), QStringLiteral("商品名称")},
                           {{"N1", QStringLiteral("一")}, {"E1", QStringLiteral("重一")}, {"N2", QStringLiteral("二")},
                            {"E2", QStringLiteral("重二")}, {"N3", QStringLiteral("三")}, {"N4", QStringLiteral("四")}});
    auto* w = wizard(f, false);
    w->setStagedSelected(5, false);   // "四": not imported, no verdict
    clerk::showActive(w);
    // Counts the update statements on the staging table while the import runs, from the click on
    // the button until it returns.
    const int updates = statementsRun(accountDb(), "update jxc_importdata",
                                      [&] { QTest::mouseClick(w->btnImport, Qt::LeftButton); });
    // Five rows get a verdict but there are only two different ones, so two statements are enough.
    // One statement a row would give five.
    EXPECT_EQ(updates, 2);
    const QString ok = QStringLiteral("导入成功"), taken = QStringLiteral("导入失败,商品编号已经存在!");
    EXPECT_EQ(statuses(), (QStringList{ok, taken, ok, taken, ok, QString()}));
    // id_image goes with the verdict: 2 on the three imported rows, 3 on the two refused ones.
    EXPECT_EQ(count("select count(*) from jxc_importdata where id_image=2"), 3);
    EXPECT_EQ(count("select count(*) from jxc_importdata where id_image=3"), 2);
}

}  // namespace

namespace {

// A kit takes each component once and never itself; under the quick
// dialog's shared provisional key only the operator's own rows count.
struct KitRuleCase {
    const char* name;
    const char* key;
    // Handed to the form: true makes only the operator's own rows under the key count as present.
    bool perOperator;
    // The verdicts expected for the rows of the sheet, in their order.
    QStringList notes;
    int importedRows;   // rows of the operator under the key afterwards
};

TEST_F(GoodsImport, KitImportTakesEachComponentOnceAndNeverTheKitItself)
{
    addGoods("C1", QStringLiteral("甲"));
    addGoods("C2", QStringLiteral("乙"));
    addGoods("K1", QStringLiteral("套件"));
    const QString ok = QStringLiteral("可顺利导入"), twice = QStringLiteral("该配料已存在"),
                  self = QStringLiteral("该配料信息不能加入");
    // The sheet has C1, C1 again, K1 and C2. Under the key K1 the second C1 and the kit itself are
    // refused, which leaves 2 rows. Under "-1" the goods K1 is a component like another, and bob's
    // C2 does not stand in the way, so C1, K1 and C2 make 3.
    const KitRuleCase cases[] = {
        {"a goods kit", "K1", false, {ok, twice, self, ok}, 2},
        {"the quick dialog's shared key", "-1", true, {ok, twice, ok, ok}, 3},
    };
    const QString f = xlsx("kit_rules.xlsx", {QStringLiteral("配料编号"), QStringLiteral("数量")},
                           {{"C1", 2.0}, {"C1", 3.0}, {"K1", 1.0}, {"C2", 1.0}});
    for (const KitRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // bob's provisional row with C2 under the same key.
        accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:k,'C2',5,'bob')",
                         db::Params{{{"k", c.key}}, {}});
        // Takes bob's row away again in the goods-code case; otherwise C2 would get the verdict of
        // a component already present.
        if (QString(c.key) == "K1")   // under a goods code every row counts
            accountDb().exec("delete from jxc_plxx where g_sn='K1'");
        passFlag = c.key;
        auto* w = Forms::get<TF_Spxxgl_PlImport>();
        // Has to be set before the sheet is read, since the verdicts are already in the staging
        // table when readSheet returns.
        w->perOperator = c.perOperator;
        w->FormActivate();
        ASSERT_TRUE(w->readSheet(f));
        QStringList notes;
        // Four notes are expected in the second round too, so admin's staged rows from the first
        // must be gone by then.
        for (const auto& row : accountDb().query("select ts_note from jxc_tempspxf where a_name='admin' order by id").rows)
            notes << row[0].toString();
        EXPECT_EQ(notes, c.notes);
        w->btnImportClick();
        EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn=:k and a_name='admin'", {{"k", c.key}}), c.importedRows);
        // The second C1 row, with 3, must be neither added nor stored beside the first.
        EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn=:k and pl_gsn='C1'", {{"k", c.key}}), 1);
        EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K1' and pl_gsn='K1'"), 0);
        passFlag.clear();
    }
}

}  // namespace

namespace {
// A verdict is read whole on the screen, however long, beside a long
// workbook path and among many refused rows: its column is as wide as the
// longest, and the window on screen widens to show it within the list, as
// far as its screen allows. A long goods name shows its start, whole on
// hover.
TEST_F(GoodsImportRun, EveryVerdictShowsWhole)
{
    const QStringList h = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("期初库存")};
    Rows rows;
    const QString longName = QStringLiteral("上海浦东新区张江高科技园区店华东区域总代理特供加厚防滑劳保手套");
    // Odd rows carry a quantity written in Chinese numerals, which is refused with a long message
    // quoting it; even rows import with 1. Row 3 also has the long goods name.
    for (int i = 1; i <= 40; ++i)
        rows.append({QStringLiteral("N%1").arg(i), i == 3 ? longName : QStringLiteral("新品%1").arg(i),
                     i % 2 ? QVariant(QStringLiteral("一千二百三十四万五千六百七十八点九")) : QVariant(1.0)});
    const QString f = xlsx(QStringLiteral("二零二六年三月各门店期初库存盘点汇总表（含赠品与退货待处理商品）最终确认版.xlsx"), h, rows);
    auto* w = Forms::get<TF_Spxxgl_Import>();
    // The width before the import, to compare with the width once the verdicts are shown.
    const int opened = w->width();
    clerk::showActive(w);
    wizard(f, false);
    w->comCk->setCurrentIndex(0);
    w->btnImportClick();
    // Gives the pending layout and resize events time to run before the geometry is measured.
    QTest::qWait(50);
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_GT(w->width(), opened);
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().right() << " > " << screen.right();
    const QHeaderView* header = w->cxGrid4->horizontalHeader();
    // The right edge of the verdict column inside the list. It has to lie within the viewport,
    // unless the window is already as wide as the screen and cannot grow further.
    const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
    EXPECT_TRUE(right <= w->cxGrid4->viewport()->width() || w->frameGeometry().width() >= screen.width())
        << right << " > " << w->cxGrid4->viewport()->width() << " window " << w->width() << " screen " << screen.width();
    // Table row 2 is the third goods, N3. Its tooltip gives the code in brackets and then the
    // whole name, while the cell cuts the name at the right so that its start stays readable.
    const QTableWidgetItem* goods = w->cxGrid4->item(2, 1);
    EXPECT_EQ(goods->toolTip(), QStringLiteral("[N3]") + longName);
    EXPECT_EQ(w->cxGrid4->textElideMode(), Qt::ElideRight);
    clerk::shot(w, QStringLiteral("spxxgl_import_verdicts"));
    const QFontMetrics fm = w->cxGrid4->fontMetrics();
    const int room = w->cxGrid4->horizontalHeader()->sectionSize(2);
    int refused = 0;
    for (int r = 0; r < w->cxGrid4->rowCount(); ++r) {
        const QString verdict = w->cxGrid4->item(r, 2)->text();
        refused += verdict.startsWith(QStringLiteral("导入失败")) ? 1 : 0;
        // The column must hold the text with 8 pixels to spare, so that no verdict is cut short.
        EXPECT_LE(fm.horizontalAdvance(verdict) + 8, room) << verdict.toStdString();
    }
    // The odd numbers from 1 to 40 make 20 refused rows, which also shows that the loop above
    // measured the long messages.
    EXPECT_EQ(refused, 20);
    w->hide();
}
}  // namespace
