/*
 * Adds a goods class tree to the basket picker and routes the picks: selected rows to
 * pickSelected(), an automatic selection to addFocused(), a single pick to the line dialog.
 */
#include "production/deptpicker.h"

#include "masterdata/classpage.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

TF_DeptPicker::TF_DeptPicker(const Options& o, QWidget* parent) : TF_BasketPicker(o, parent)
{
    DBTreeView = installClassTree(this);
    doubleClickAutoSelects();
}

void TF_DeptPicker::FormActivate()
{
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
}

void TF_DeptPicker::showGoodsCount()
{
    DataGrid* g = activeGrid();
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("记录数："));
    g->setSummary(QStringLiteral("g_name"), Summary::Count);
}

QString TF_DeptPicker::rowKey(db::Dataset& q) const { return q.fieldByName(QStringLiteral("g_sn")).asString(); }

void TF_DeptPicker::btnSeleClick() { pickSelected(); }

void TF_DeptPicker::AutoSelect() { addFocused(); }

void TF_DeptPicker::pickOne(const QString& goods)
{
    // The key is read from the grid's current row, because a kind may override rowKey() with
    // another field.
    Q_UNUSED(goods)
    editInLineDialog(addMode(), rowKey(*activeGoods()));
}
