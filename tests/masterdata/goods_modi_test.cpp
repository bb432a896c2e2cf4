/*
 * Saves goods through the full modify dialog and the quick add dialog, then reads the account
 * tables back to see what was written and what was left alone. A code change has to reach the
 * dependent tables and the picture file as one unit, and stock posted by others during editing
 * must survive a save. The picture cases store files through savePic and pass picture names to the
 * dialogs in the global prinSeleOk.
 */
#include "goods_support.h"
#include "coreui/formats.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_pic.h"
#include <QImageReader>
#include <QPushButton>
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>

namespace {

using GoodsModify = GoodsFixture;

TEST_F(GoodsModify, StockAndAverageCostPostedMeanwhileAreKept)
{
    addGoods("A1", QStringLiteral("商品甲"), {}, 10);
    // Consistent starting values: 10 in stock at an average cost of 5 gives 50.
    accountDb().exec("update jxc_goods set g_pjjj=5,g_hyj=50 where g_sn='A1'");
    auto* w = openGoodsModify("A1");
    // Another workstation posts while the dialog is open.
    accountDb().exec("update jxc_goods set g_kc=25,g_pjjj=6.2 where g_sn='A1'");
    w->g_name->setText(QStringLiteral("商品甲改"));
    w->saveValue();
    // The dialog was opened with 10 and 5. Writing those back would undo the other posting, so a
    // save has to leave the stock and cost columns out.
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='A1'"), 25);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='A1'"), 6.2);
    // The save does not recalculate this from the new stock either; it stays at the value set
    // before opening.
    EXPECT_DOUBLE_EQ(num("select g_hyj from jxc_goods where g_sn='A1'"), 50);
    EXPECT_EQ(text("select g_name from jxc_goods where g_sn='A1'"), QStringLiteral("商品甲改"));
    // The short code follows the new name, one initial per character: S, P, J, G.
    EXPECT_EQ(text("select g_jm from jxc_goods where g_sn='A1'"), "SPJG");
    w->FormClose();
}

TEST_F(GoodsModify, CodeChangeReachesEveryTableAndThePicture)
{
    addGoods("OLD", QStringLiteral("旧号"));
    addGoods("K1", QStringLiteral("套件"));
    // Each table gets one row under the old code, so after the change exactly one must carry the
    // new code and none the old. A table that takes part in the code change belongs in this list
    // too.
    const QStringList tables = {"jxc_goodslist", "jxc_jhsp", "jxc_thsp", "jxc_lsxssp", "jxc_xsthsp", "jxc_scrksp",
                                "jxc_bmlysp", "jxc_kcpdsp", "jxc_khbj", "jxc_dbsp", "jxc_kcsp", "jxc_bssp",
                                "jxc_bysp", "jxc_planlb", "jxc_scjgdlb", "jxc_jxchz", "jxc_tempspxf", "jxc_tm"};
    for (const QString& t : tables)
        accountDb().exec("insert into " + t + " (g_sn) values ('OLD')");
    // In the kit tables a goods can stand on either side, as the kit in g_sn or as the component
    // in pl_gsn. Both columns have to follow the code.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('OLD','K1',1)");
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K1','OLD',1)");
    accountDb().exec("insert into jxc_planpl (g_sn,pl_gsn) values ('K1','OLD')");
    accountDb().exec("insert into jxc_scjgdpl (g_sn,pl_gsn) values ('OLD','K1')");
    QDir().mkpath(ProgramFolder::file("picture"));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The picture is found by goods code, so its file has to be renamed along with the goods.
    ASSERT_TRUE(img.save(ProgramFolder::file("picture/OLD.jpg"), "JPG"));

    auto* w = openGoodsModify("OLD");
    w->chkTssp->setChecked(true);
    w->g_sn->setText("NEW");
    w->saveValue();
    for (const QString& t : tables) {
        EXPECT_EQ(count("select count(*) from " + t + " where g_sn='NEW'"), 1) << t.toStdString();
        EXPECT_EQ(count("select count(*) from " + t + " where g_sn='OLD'"), 0) << t.toStdString();
    }
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='NEW' and pl_gsn='K1'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='K1' and pl_gsn='NEW'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_planpl where pl_gsn='NEW'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_scjgdpl where g_sn='NEW'"), 1);
    EXPECT_TRUE(QFile::exists(ProgramFolder::file("picture/NEW.jpg")));
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("picture/OLD.jpg")));
    w->FormClose();
}

TEST_F(GoodsModify, CodeChangeIsAllOrNothing)
{
    addGoods("OLD", QStringLiteral("旧号"));
    accountDb().exec("insert into jxc_jhsp (g_sn) values ('OLD')");
    // A table that makes the cascade fail part-way.
    accountDb().execNative("create trigger stop_dbsp before update on jxc_dbsp begin select raise(abort,'stop'); end");
    // The trigger fires per updated row, so without this row the update would touch nothing and
    // the save would go through.
    accountDb().exec("insert into jxc_dbsp (g_sn) values ('OLD')");
    auto* w = openGoodsModify("OLD");
    w->g_sn->setText("NEW");
    EXPECT_THROW(w->saveValue(), db::DbError);
    // The goods row and the purchase line must both still carry the old code, so whatever was
    // changed before the failure has been rolled back.
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn='OLD'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp where g_sn='OLD'"), 1);
    w->FormClose();
}

TEST_F(GoodsModify, RefusesAnotherGoodsCodeButNotItsOwn)
{
    addGoods("A1", QStringLiteral("甲"));
    addGoods("B1", QStringLiteral("乙"));
    auto* w = openGoodsModify("A1");
    w->g_sn->setText("B1");
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品编号已存在！"));
    w->g_sn->setText("A1");
    // Drops the refusal from the first save, so that an empty message list proves the second one
    // passed silently.
    ui->clear();
    w->saveValue();
    EXPECT_TRUE(ui->messages.isEmpty());
    w->FormClose();
}

TEST_F(GoodsModify, QuickDialogWritesStockRowAndHandsTheGoodsBack)
{
    sysParams.cs_pyjm = "0";
    addGoods("C1", QStringLiteral("配料"));
    // Another operator's provisional kit under the shared key survives.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('-1','C1',1,'bob')");
    auto* w = Forms::get<TF_Cgjh_Goods_Add>();
    w->FormActivate();
    // Checked after opening and again after closing: the key '-1' is shared between operators, and
    // only a_name tells their rows apart.
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1' and a_name='bob'"), 1);
    w->btnClassClick();
    w->DBTreeView->selectKey(2);
    w->btnOKClick();
    // No code is typed here, so it is read from the dialog once the class is chosen, and the
    // queries below look the goods up by it.
    const QString code = w->g_sn->text();
    w->g_name->setText(QStringLiteral("快速新品"));
    w->g_jj->setValue(3);
    w->g_kc->setValue(5);
    w->saveValue();
    w->FormClose();
    EXPECT_EQ(curGoodsSn, code);
    // Opening stock is written in several places that must agree: 5 on the goods, 5 in the stock
    // rows, an average cost equal to the purchase price of 3, and a total of 5 × 3 = 15 in the
    // goods ledger.
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn=:c", {{"c", code}}), 5);
    EXPECT_DOUBLE_EQ(num("select sum(kc_sl) from jxc_kcsp where g_sn=:c", {{"c", code}}), 5);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn=:c", {{"c", code}}), 3);
    EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where g_sn=:c", {{"c", code}}), 15);
    EXPECT_EQ(text("select gl_kdrq from jxc_goodslist where g_sn=:c", {{"c", code}}), "2021-01-01");
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1' and a_name='bob'"), 1);
}

}  // namespace

namespace {

using GoodsPictures = GoodsFixture;

TEST_F(GoodsPictures, FilesAreStoredAsJpegAndNonImagesRefused)
{
    const QString png = ProgramFolder::file("in.PNG");
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(png, "PNG"));
    EXPECT_TRUE(TF_Spxxgl_Pic::savePic(png, "P1.jpg"));
    // The reader goes by what it can decode, so a PNG merely copied under a .jpg name would not
    // pass.
    EXPECT_EQ(QImageReader(ProgramFolder::file("picture/P1.jpg")).format(), "jpeg");
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("picture/jxc.bmp")));
    // The extension says image but the content does not. The refusal must also leave no target
    // file behind.
    const QString fake = ProgramFolder::file("fake.png");
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    EXPECT_FALSE(TF_Spxxgl_Pic::savePic(fake, "P2.jpg"));
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("picture/P2.jpg")));
}

TEST_F(GoodsPictures, CaptureWithoutCameraLeavesTheButtonOffAndViewerReportsMissing)
{
    auto* pic = Forms::get<TF_Spxxgl_Pic>();
    // The name has to be set before FormActivate. The capture dialog gets it without an extension,
    // the viewer further down with one.
    prinSeleOk = "X";
    pic->FormActivate();
    // On a machine with a camera these checks are skipped. Saving without a captured picture must
    // write no file in either case.
    if (!pic->cameraPresent()) {
        EXPECT_FALSE(pic->btnGet->isEnabled());
        pic->btnGetClick();
        EXPECT_EQ(ui->lastText(), QStringLiteral("不能拍照，请检查摄像头！"));
    }
    pic->btnSaveClick();
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("picture/X.jpg")));
    prinSeleOk = "X.jpg";
    Forms::get<TF_Spxxgl_Pic2>()->FormActivate();
    EXPECT_EQ(ui->lastText(), QStringLiteral("图片不存在！"));
    // The global outlives the test, so it is emptied for the next one.
    prinSeleOk.clear();
}

}  // namespace
