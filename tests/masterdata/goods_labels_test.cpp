/*
 * Feeds goods codes and counts through the label dialog's own button handler and checks what comes
 * out. Each entry is kept as a count in jxc_tm; prepareLabels then expands the counts into the
 * labels dataset, one row per printed label, and the report prints from it. Goods must be seeded
 * and the dialog activated before the first entry.
 */
#include "goods_support.h"
#include "coreui/formats.h"
#include "masterdata/tmdy.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"

#include <QFile>
#include <QLineEdit>

namespace {

class GoodsLabels : public GoodsFixture {
protected:
    TF_Tmdy* add(const QString& code, double n)
    {
        auto* w = Forms::get<TF_Tmdy>();
        w->tgsn->setText(code);
        w->tsl->setValue(n);
        w->btnAddClick();
        return w;
    }
    QStringList labelCodes(TF_Tmdy* w)
    {
        QStringList r;
        for (w->labels.first(); !w->labels.eof(); w->labels.next())
            r << w->labels.fieldByName("g_sn").asString() + "/" + w->labels.fieldByName("tm_code").asString();
        return r;
    }
};

TEST_F(GoodsLabels, ListAddsUpAndPrintsOneRowPerLabelInListOrder)
{
    addGoods("A1", QStringLiteral("甲"), "6901");
    addGoods("B1", QStringLiteral("乙"), "6902");
    auto* w = Forms::get<TF_Tmdy>();
    w->FormActivate();
    add("A1", 2);
    add("B1", 2);
    // The answer is queued first because the question is raised and answered inside the click. Yes
    // adds to the stored count: 2 + 1 = 3.
    ui->answers.enqueue(Ui::Yes);
    add("A1", 1);
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品编号已经存在，是否累加条码数量？"));
    EXPECT_DOUBLE_EQ(num("select tm_sl from jxc_tm where g_sn='A1'"), 3);
    add("NOPE", 1);
    EXPECT_EQ(ui->lastText(), QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
    ASSERT_TRUE(w->prepareLabels());
    // A1 keeps its place ahead of B1 although its count changed last.
    EXPECT_EQ(labelCodes(w), (QStringList{"A1/6901", "A1/6901", "A1/6901", "B1/6902", "B1/6902"}));
}

TEST_F(GoodsLabels, EmptyAndSharedBarcodesDoNotMultiplyLabels)
{
    addGoods("A1", QStringLiteral("甲"), "");
    addGoods("B1", QStringLiteral("乙"), "");
    addGoods("C1", QStringLiteral("丙"), "6900");
    // A1 and B1 share an empty barcode, C1 and D1 share 6900. Matching goods by barcode alone
    // would pull in B1 and D1 and double the labels.
    addGoods("D1", QStringLiteral("丁"), "6900");
    auto* w = Forms::get<TF_Tmdy>();
    w->FormActivate();
    add("A1", 1);
    add("C1", 2);
    ASSERT_TRUE(w->prepareLabels());
    EXPECT_EQ(labelCodes(w), (QStringList{"A1/", "C1/6900", "C1/6900"}));
    // The print run keeps no shared rows another operator could pick up.
    EXPECT_EQ(count("select count(*) from jxc_txm"), 0);
}

TEST_F(GoodsLabels, Code39PageToPdf)
{
    for (int i = 1; i <= 6; ++i)
        addGoods(QString("G%1").arg(i), QStringLiteral("商品%1").arg(i), QString("69012345%1").arg(i));
    auto* w = Forms::get<TF_Tmdy>();
    w->FormActivate();
    // The counts run 2, 3, 1, 2, 3, 1, so 12 labels, enough for three rows of four columns.
    for (int i = 1; i <= 6; ++i)
        add(QString("G%1").arg(i), i % 3 + 1);
    ASSERT_TRUE(w->prepareLabels());
    EXPECT_EQ(w->frxReport1.tmpl().bands.first().columns, 4);
    const QString out = shots().isEmpty() ? ProgramFolder::file("labels.pdf") : shots() + "/labels_code39.pdf";
    QString err;
    ASSERT_TRUE(w->frxReport1.exportPdf(out, &err)) << err.toStdString();
    EXPECT_GT(QFile(out).size(), 1000);
}

TEST_F(GoodsLabels, CountChangeMustBePositive)
{
    addGoods("A1", QStringLiteral("甲"), "6901");
    auto* w = Forms::get<TF_Tmdy>();
    w->FormActivate();
    add("A1", 2);
    auto* m = Forms::get<TF_Tmdy_Modi>();
    m->FormActivate();
    m->tsl->setValue(0);
    m->btnSaveClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("数量必须大于0！"));
    // The new count replaces the old one: 4, not 2 + 4.
    m->tsl->setValue(4);
    m->btnSaveClick();
    EXPECT_DOUBLE_EQ(num("select tm_sl from jxc_tm where g_sn='A1'"), 4);
}

}  // namespace
