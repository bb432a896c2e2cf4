#include "goods_support.h"
#include "platform/office/excel.h"

#include <QDir>

namespace {

// The Excel templates the import windows open for the operator: the
// column titles the imports read. Writes them into the source tree when
// JXC_WRITE_TEMPLATES names the 模板文件 folder; otherwise checks that the
// shipped files carry those titles.
using GoodsTemplates = GoodsFixture;

const QStringList kGoodsTitles = {"商品编号", "商品名称", "单位",     "规格型号", "颜色",     "预设进价", "预设售价",
                                  "一级价格", "二级价格", "三级价格", "四级价格", "五级价格", "成本均价", "成本总额",
                                  "最低库存", "期初库存", "商品条码", "所在货架", "生产厂商", "备注"};
const QStringList kKitTitles = {"配料编号", "配料数量"};

TEST_F(GoodsTemplates, ShippedTemplatesCarryTheImportTitles)
{
    const QString target = qEnvironmentVariable("JXC_WRITE_TEMPLATES");
    if (!target.isEmpty()) {
        QDir().mkpath(target);
        QString err;
        ASSERT_TRUE(office::writeXlsx(target + "/商品信息模板.xlsx", "Sheet1", kGoodsTitles,
                                      {{"", "矿泉水", "瓶", "550ml", "", 1.2, 2.0, 1.8, 1.7, 1.6, 1.5, 1.4, 1.2, 120.0,
                                        10.0, 100.0, "6901234567892", "默认货架", "", ""}},
                                      &err))
            << err.toStdString();
        ASSERT_TRUE(office::writeXlsx(target + "/配料模板.xlsx", "Sheet1", kKitTitles, {{"20000001", 1.0}}, &err))
            << err.toStdString();
    }
    const QString src = qEnvironmentVariable("JXC_SOURCE_DIR");
    if (src.isEmpty())
        GTEST_SKIP() << "JXC_SOURCE_DIR not set";
    office::Sheet s;
    ASSERT_TRUE(office::readFirstSheet(src + "/模板文件/商品信息模板.xlsx", &s));
    EXPECT_EQ(s.titles(), kGoodsTitles);
    ASSERT_TRUE(office::readFirstSheet(src + "/模板文件/配料模板.xlsx", &s));
    EXPECT_EQ(s.titles(), kKitTitles);
}

}  // namespace
