/*
 * Serves losses and overflows through one picker that asks TF_Bsby for the current kind whenever
 * it needs it. Goods reach the basket in two ways: btnSeleClick opens the line dialog in mode
 * "bsby_add" for a quantity and a note, while the quick add stages one piece at once through
 * stage(). Either way cost() gives the price.
 */
#include "stock/bsby_add.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "stock/bsby.h"

namespace {
TF_BasketPicker::Options options()
{
    return TF_BasketPicker::Options::oneByOne(
        QStringLiteral("增加商品(商品报损)"),
        QStringLiteral("把左侧选中的的商品添加到当前的单据上！\n快捷键 F8"),
        &F_DataModule->Q_GList8, &F_DataModule->Q_GList9, QStringLiteral("BS"), [] { return Forms::get<TF_Bsby>(); });
}
}  // namespace

TF_Bsby_Add::TF_Bsby_Add(QWidget* parent) : TF_StockPicker(options(), parent) {}

void TF_Bsby_Add::FormActivate()
{
    // The options are fixed at construction with the loss's words, so the title is set again on
    // activation, when the kind may have changed.
    setWindowTitle(Forms::get<TF_Bsby>()->def().key == QLatin1String("BY") ? QStringLiteral("增加商品(商品报溢)")
                                                                          : QStringLiteral("增加商品(商品报损)"));
    TF_StockPicker::FormActivate();
    // the basket says how much goes on the document, not only how many goods
    setQtySummary(cxGrid1View, docs::stagingColumn(&DocKindDef::lineQty));
}

double TF_Bsby_Add::cost(const QString& goods) const
{
    // Of several stock rows for one warehouse and goods, the one with the lowest id gives the
    // cost.
    return getScalar(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=:w and g_sn=:g order by id limit 1"),
                     db::Params::of({{"w", addCkSn}, {"g", goods}}), ValueText::AsStored)
        .toDouble();
}

void TF_Bsby_Add::stage(const QString& goods, double qty, const QString& note)
{
    const DocKindDef& k = Forms::get<TF_Bsby>()->def();
    TF_StockDoc::stageLine(k, TF_Bsby::line(k, goods, qty, cost(goods), note));
}

void TF_Bsby_Add::btnSeleClick()
{
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    // Selected rows win over the current one, but the dialog serves a single goods, so only the
    // first of them is used.
    const QList<int> rows = selectedGoodsRows();
    if (!rows.isEmpty())
        q.setRecNo(rows[0]);
    editInLineDialog(QStringLiteral("bsby_add"), q.fieldByName(QStringLiteral("g_sn")).asString());
}

void TF_Bsby_Add::AutoSelect() { addFocused(); }

// the quick add stages one of the goods without a note
void TF_Bsby_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    stage(goodsRow.fieldByName(QStringLiteral("g_sn")).asString(), 1, QString());
}
