#include "stock/kcdb_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/lookups.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "core/lookups.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/kcdb.h"

#include <QDateEdit>

namespace {
TF_BasketPicker::Options options()
{
    TF_BasketPicker::Options o;
    o.caption = QStringLiteral("增加商品(库存调拨)");
    o.filterBoxes = false;
    o.newGoodsButton = false;
    o.goodsList = &F_DataModule->Q_DbGoods1;
    o.classGoodsList = &F_DataModule->Q_DbGoods2;
    o.basketEditable = false;
    o.seleHint = QStringLiteral("把左侧选中的的商品添加到当前的调拨单据上!\n快捷键 F8");
    o.columns = PickerColumns::of(dockinds::byKey(QStringLiteral("DB")));
    o.frame = [] { return Forms::get<TF_Kcdb>(); };
    return o;
}
}  // namespace

TF_Kcdb_Add::TF_Kcdb_Add(QWidget* parent) : TF_StockPicker(options(), parent) {}

void TF_Kcdb_Add::FormActivate()
{
    lowStockAnswer.clear();
    TF_StockPicker::FormActivate();
    if (tsl)
        tsl->setValue(1);
    // the price column shown follows cs_dbdj: the cost, the sale price or the purchase price
    const QString& p = sysParams.cs_dbdj;
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        g->setColumnVisible(QStringLiteral("kc_cbj"), p != QLatin1String("1") && p != QLatin1String("2") && showCostRight);
        g->setColumnVisible(QStringLiteral("g_jj"), p == QLatin1String("2") && showCostRight);
        g->setColumnVisible(QStringLiteral("g_sj"), p == QLatin1String("1"));
    }
}

QString TF_Kcdb_Add::servedDate() const
{
    if (servesPending())
        return F_DataModule->Q_Shdj.fieldByName(QStringLiteral("db_dbrq")).asString().left(10);
    return Forms::get<TF_Kcdb>()->docDate();
}

bool TF_Kcdb_Add::mayGive(const QString& goods, double qty, qint64 exceptBasketRow, bool remember)
{
    const double basket =
        readValue(QStringLiteral("select coalesce(sum(ts_sl),0) from jxc_tempspxf where a_name=:op and g_sn=:g and id<>:x"),
                  db::Params::of({{"op", curAdminName}, {"g", goods}, {"x", exceptBasketRow}}))
            .toDouble();
    const double lines = TF_Kcdb::quantityOnLines(servedNumber(), goods, !servesPending());
    const double total = basket + lines + qty;
    if (total <= getStockQty(addCkSn, goods).toDouble() + 1e-9)
        return true;
    const bool go = TF_Kcdb::sourceMayGive(addCkSn, goods, total);
    if (remember)
        lowStockAnswer = go ? QStringLiteral("2") : QStringLiteral("1");
    return go;
}

void TF_Kcdb_Add::AddGoods(const QString& goods)
{
    const double qty = tsl->value();
    // one question per add: the first answer holds for the short goods that follow
    if (lowStockAnswer == QLatin1String("1"))
        return;
    if (lowStockAnswer != QLatin1String("2") && !mayGive(goods, qty, 0, true))
        return;
    const double price = TF_Kcdb::transferPrice(goods, addCkSn, servedDate());
    const double sale =
        readValue(QStringLiteral("select g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}})).toDouble();
    double amount = (sysParams.cs_dbdj == QLatin1String("1") ? sale : price) * qty;
    if (isTrue(sysParams.cs_zjews))
        amount = roundTo(amount, totalDecimals());
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_lsj,ts_dzl,a_name) "
                                    "values (:g,:dj,:sl,:zje,:sj,1,:op)"),
                     db::Params::of({{"g", goods}, {"dj", price}, {"sl", qty}, {"zje", amount}, {"sj", sale},
                                     {"op", curAdminName}}));
}

void TF_Kcdb_Add::btnSeleClick()
{
    lowStockAnswer.clear();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QList<int> rows = selectedGoodsRows();
    if (rows.size() >= 2) {
        if (tsl->value() <= 0) {
            showMessage(QStringLiteral("默认添加数量必须大于0！"));
            return;
        }
        for (int r : rows) {
            q.setRecNo(r);
            AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString());
        }
        openBasket();
        return;
    }
    if (rows.size() == 1)
        q.setRecNo(rows[0]);
    editInLineDialog(QStringLiteral("kcdb_add"), q.fieldByName(QStringLiteral("g_sn")).asString());
}

void TF_Kcdb_Add::AutoSelect()
{
    lowStockAnswer.clear();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return;
    if (tsl->value() <= 0) {
        showMessage(QStringLiteral("默认添加数量必须大于0！"));
        return;
    }
    AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString());
    openBasket();
}
