/*
 * Names the rights of each module and answers whether the current role holds one of them. A right
 * is known only by its module and its position: the caption list gives the text for position n,
 * and the role's row in jxc_role holds the character at that same position. The two must therefore
 * stay aligned, since nothing in the database says which right a character means.
 */
#include "core/rights.h"

#include "core/datamodule.h"
#include "core/loginstate.h"

const QList<RightGroup>& rightGroups()
{
    // Built at the first call and then shared, so the reference handed out stays valid while the
    // program runs. A new caption belongs at the end of its module's list: one put in the middle
    // would shift the later numbers, and roles already stored would grant different rights.
    static const QList<RightGroup> groups = {
        {QStringLiteral("cggl"), QStringLiteral("入库管理"),
         {QStringLiteral("采购入库录入"), QStringLiteral("采购入库审核"), QStringLiteral("采购退货录入"),
          QStringLiteral("采购退货审核"), QStringLiteral("生产入库录入"), QStringLiteral("生产入库审核"),
          QStringLiteral("次品返工录入"), QStringLiteral("次品返工审核"), QStringLiteral("入库统计"),
          QStringLiteral("退货统计"), QStringLiteral("商品库存查询"), QStringLiteral("采购入库取消审核"),
          QStringLiteral("采购退货取消审核"), QStringLiteral("生产入库取消审核"), QStringLiteral("次品返工取消审核"),
          QStringLiteral("允许在采购进货待审核界面添加商品"), QStringLiteral("允许删除采购进货待审核单据"),
          QStringLiteral("采购进货允许增加新商品")}},
        {QStringLiteral("xsgl"), QStringLiteral("出库管理"),
         {QStringLiteral("商品销售录入"), QStringLiteral("商品销售审核"), QStringLiteral("顾客退货录入"),
          QStringLiteral("顾客退货审核"), QStringLiteral("部门领用录入"), QStringLiteral("部门领用审核"),
          QStringLiteral("部门退回录入"), QStringLiteral("部门退回审核"), QStringLiteral("出库统计"),
          QStringLiteral("退库统计"), QStringLiteral("商品库存查询"), QStringLiteral("商品销售取消审核"),
          QStringLiteral("顾客退货取消审核"), QStringLiteral("部门领用取消审核"), QStringLiteral("部门退回取消审核"),
          QStringLiteral("允许修改销售成本价"), QStringLiteral("允许在商品销售待审核界面添加商品"),
          QStringLiteral("允许删除商品销售待审核单据")}},
        {QStringLiteral("kcgl"), QStringLiteral("库存管理"),
         {QStringLiteral("库存盘点录入"), QStringLiteral("库存盘点审核"), QStringLiteral("商品库存查询"),
          QStringLiteral("库存报警"), QStringLiteral("库存调拨"), QStringLiteral("库存调拨审核"),
          QStringLiteral("库存报损报溢"), QStringLiteral("报损报溢审核"), QStringLiteral("库存调拨取消审核"),
          QStringLiteral("库存盘点取消审核"), QStringLiteral("报损报溢取消审核"), QStringLiteral("库存核对"),
          QStringLiteral("修改商品均价")}},
        {QStringLiteral("tjgl"), QStringLiteral("统计报表"),
         {QStringLiteral("进销存明细表"), QStringLiteral("进销存汇总表"), QStringLiteral("收货对帐单"),
          QStringLiteral("发货对帐单"), QStringLiteral("发货成本统计"), QStringLiteral("销售毛利统计"),
          QStringLiteral("商品库存查询"), QStringLiteral("业务员销售统计"), QStringLiteral("单据查询")}},
        {QStringLiteral("wlzk"), QStringLiteral("往来帐款"),
         {QStringLiteral("应收登记"), QStringLiteral("收款登记"), QStringLiteral("应收帐表"),
          QStringLiteral("应付登记"), QStringLiteral("付款登记"), QStringLiteral("应付帐表"),
          QStringLiteral("应收登记审核"), QStringLiteral("收款登记审核"), QStringLiteral("应付登记审核"),
          QStringLiteral("付款登记审核"), QStringLiteral("商品库存查询")}},
        {QStringLiteral("qtcz"), QStringLiteral("其它操作"),
         {QStringLiteral("商品管理"), QStringLiteral("供货商设置"), QStringLiteral("客户设置"),
          QStringLiteral("部门管理"), QStringLiteral("系统设置"), QStringLiteral("操作员设置"),
          QStringLiteral("角色管理"), QStringLiteral("帐套管理"), QStringLiteral("报表设计"),
          QStringLiteral("备份/恢复数据库"), QStringLiteral("数据清理"), QStringLiteral("期初建账"),
          QStringLiteral("显示商品成本价"), QStringLiteral("显示商品销售价"), QStringLiteral("仓库设置"),
          QStringLiteral("员工设置"), QStringLiteral("数据结算"), QStringLiteral("允许设置商品提成")}},
    };
    return groups;
}

// The module is needed as well as n because one caption can stand in several lists: 商品库存查询 is
// right 11 of cggl but right 3 of kcgl.
QString rightCaption(const QString& module, int n)
{
    for (const RightGroup& g : rightGroups())
        if (g.module == module)
            return n >= 1 && n <= g.rights.size() ? g.rights[n - 1] : QString();
    return {};
}

// The column name is spliced in because SQL cannot bind an identifier; the role number is bound as
// :r.
bool hasRight(const QString& module, int n)
{
    // module names the role's column of the rights (from the code)
    const QString rights = getScalar(QStringLiteral("select %1 from jxc_role where r_sn=:r").arg(module),
                                     db::Params::of({{"r", curRoleSn}}));
    // The bounds are tested before the index is used. With the text "101" right 3 holds, right 2
    // does not, and right 4 lies past the end.
    return n >= 1 && n <= rights.size() && rights[n - 1] == QLatin1Char('1');
}
