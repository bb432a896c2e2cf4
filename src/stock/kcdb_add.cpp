/*
 * Fills the basket of a transfer with goods taken from the source warehouse. Each goods added is
 * first measured against the stock there, together with what the basket and the served document
 * already take, and then priced and staged as a DB line. The arithmetic of prices and amounts is
 * left to TF_Kcdb, so picker and line dialog agree. The answer to the negative stock question is
 * kept in lowStockAnswer between goods and is cleared on activation and at the start of a pick.
 */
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
    o.seleHint = QStringLiteral("把左侧选中的的商品添加到当前的调拨单据上！\n快捷键 F8");
    o.columns = PickerColumns::of(dockinds::byKey(QStringLiteral("DB")));
    // Looked up when called, so the options hold no pointer to the transfer window.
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

// With 10 in stock, 4 in the operator's basket and 3 on the document, 3 more make 10 and pass,
// while 4 more make 11 and go short. The 1e-9 keeps sums of fractions such as 0.1 + 0.2 from
// counting as more than 0.3.
bool TF_Kcdb_Add::goesShort(const QString& goods, double qty, qint64 exceptBasketRow) const
{
    const double basket =
        getScalar(QStringLiteral("select coalesce(sum(ts_sl),0) from jxc_tempspxf where a_name=:op and g_sn=:g and id<>:x"),
                  db::Params::of({{"op", curAdminName}, {"g", goods}, {"x", exceptBasketRow}}), ValueText::AsStored)
            .toDouble();
    // A draft counts the operator's own lines only, a pending document all its lines.
    const double lines = TF_Kcdb::quantityOnLines(servedNumber(), goods, !servesPending());
    return basket + lines + qty > getStockQty(addCkSn, goods).toDouble() + 1e-9;
}

// Asks at each short call, unlike AddGoods, which reuses lowStockAnswer.
bool TF_Kcdb_Add::mayGive(const QString& goods, double qty, qint64 exceptBasketRow)
{
    return !goesShort(goods, qty, exceptBasketRow) || mayGoShort(TF_Kcdb::kShortRefusal, TF_Kcdb::kShortQuestion);
}

void TF_Kcdb_Add::AddGoods(const QString& goods)
{
    const double qty = tsl->value();
    // one question per add: the first answer holds for the short goods that follow
    if (goesShort(goods, qty) && !mayGoShortOnce(lowStockAnswer, TF_Kcdb::kShortRefusal, TF_Kcdb::kShortQuestion))
        return;
    const double price = TF_Kcdb::transferPrice(goods, addCkSn, servedDate());
    const double sale =
        getScalar(QStringLiteral("select g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}}),
                  ValueText::AsStored)
            .toDouble();
    TF_StockDoc::stageLine(dockinds::byKey(QStringLiteral("DB")), TF_Kcdb::transferLine(goods, qty, price, sale));
}

void TF_Kcdb_Add::btnSeleClick() { pickSelected(); }
void TF_Kcdb_Add::AutoSelect() { addFocused(); }
void TF_Kcdb_Add::beginPick() { lowStockAnswer.clear(); }

void TF_Kcdb_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    AddGoods(goodsRow.fieldByName(QStringLiteral("g_sn")).asString());
}

void TF_Kcdb_Add::pickOne(const QString& goods) { editInLineDialog(QStringLiteral("kcdb_add"), goods); }
