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
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("记录数"));
    g->setSummary(QStringLiteral("g_name"), Summary::Count);
}

QString TF_DeptPicker::rowKey(db::Dataset& q) const { return q.fieldByName(QStringLiteral("g_sn")).asString(); }

void TF_DeptPicker::btnSeleClick()
{
    startPick();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QList<int> rows = selectedGoodsRows();
    if (rows.size() >= 2) {
        for (int r : rows) {
            q.setRecNo(r);
            stageRow(q);
        }
        openBasket();
        return;
    }
    if (rows.size() == 1)
        q.setRecNo(rows[0]);
    editInLineDialog(addMode(), rowKey(q));
}

void TF_DeptPicker::AutoSelect()
{
    startPick();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return;
    stageRow(q);
    openBasket();
}
