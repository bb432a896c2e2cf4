/*
 * Lists goods joined to their stock rows in one warehouse, narrowed by the class tree. The filter
 * and the sort field are both spliced into that query, so they must use its aliases a and b.
 */
#include "stock/stockpicker.h"

#include "core/datamodule.h"
#include "masterdata/classpage.h"
#include "platform/ui/datagrid.h"

TF_StockPicker::TF_StockPicker(const Options& o, QWidget* parent) : TF_BasketPicker(o, parent)
{
    DBTreeView = installClassTree(this);
    doubleClickAutoSelects();
}

void TF_StockPicker::FormActivate()
{
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
}

void TF_StockPicker::loadGoods()
{
    openGoodsList(QStringLiteral("select a.*,b.kc_sl,b.ck_sn,b.kc_cbj from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and "
                                 "a.g_jy=0 and a.g_sn<>'00000000'%1 and b.ck_sn=:ck order by a.g_sn")
                      .arg(classCondition(QStringLiteral("a."))));
}

void TF_StockPicker::showGoodsCount()
{
    DataGrid* g = activeGrid();
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("商品数："));
    g->setSummary(QStringLiteral("g_name"), Summary::Count);
}

QString TF_StockPicker::sortExpression(const QString& field) const
{
    if (field == QLatin1String("kc_sl") || field == QLatin1String("kc_cbj"))
        return QStringLiteral("b.") + field;
    // g_sn exists in both tables, so a bare name would be ambiguous in the order clause.
    return QStringLiteral("a.") + field;
}
