/*
 * Handles transfers of goods between two warehouses: how a line is priced and its amount reckoned,
 * whether the source has enough, which columns show and how the query is narrowed. The setting
 * cs_dbdj steers the pricing; transferPrice, transferLine and applyColumns all read it and have to
 * agree on its meaning. The advanced query's keys are held in the form: btn_CxClick sets them,
 * queryFilter turns them into SQL and queryFilterValues supplies the values.
 */
#include "stock/kcdb.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/lookups.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/basket.h"
#include "coreui/combos.h"
#include "coreui/statframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QRadioButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
StockTexts transferTexts()
{
    StockTexts t;
    t.noLines = QStringLiteral("没有调拨商品，不能保存！");
    t.noWarehouse = QStringLiteral("请选择调出仓库！");
    t.noSecondWarehouse = QStringLiteral("请选择调入仓库！");
    t.sameWarehouses = QStringLiteral("调出仓库与调入仓库不能相同！");
    t.askApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存调拨查询”功能中取消审核！");
    t.askPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的调拨单，可以在“待审核调\r\n\r\n"
                                  "拨单”面板中，进行修改及审核操作！");
    return t;
}
}  // namespace

TF_Kcdb::TF_Kcdb(QWidget* parent) : TF_StockDoc(describe(), transferTexts(), parent)
{
    setObjectName(QStringLiteral("F_Kcdb"));
    // the import and the export of the lines hang under one drop-down
    entry->btnInOut->setText(QStringLiteral("导入、导出"));
    auto* inOut = new QMenu(entry->btnInOut);
    btnImport = inOut->addAction(QStringLiteral("从Excel导入库存调拨单(&E)"), this, [this] { btnImportClick(); });
    btnExport = inOut->addAction(QStringLiteral("导出库存调拨单到Excel(&X)"), this, [this] { btnExportClick(); });
    entry->btnInOut->setMenu(inOut);
    actions->onTrigger(actions->named(QStringLiteral("btn_Cx")), [this] { btn_CxClick(); });
    // a view of its own lists the period without the advanced query's filter
    for (QRadioButton* b : query->viewButtons)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // toggled also fires for the button being switched off; only the one switched on
            // clears the keys.
            if (on)
                queryCkOut.clear(), queryCkIn.clear(), queryUSn.clear();
        });
}

double TF_Kcdb::transferPrice(const QString& goods, const QString& warehouse, const QString& date)
{
    // Setting "2" takes g_jj from the goods' own row; any other value, "1" included, takes the
    // warehouse's cost price for the date. left(10) cuts off a time that follows the day.
    if (sysParams.cs_dbdj == QLatin1String("2"))
        return getScalar(QStringLiteral("select g_jj from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}}),
                         ValueText::AsStored)
            .toDouble();
    return roundTo(getCostPrice(goods, warehouse, date.left(10)), amountDecimals);
}

double TF_Kcdb::quantityOnLines(const QString& number, const QString& goods, bool ownOnly, qint64 exceptLine)
{
    // exceptLine leaves out one line, so that a line being changed need not be counted with its
    // old quantity; coalesce turns no lines into 0.
    return getScalar(QStringLiteral("select coalesce(sum(db_sl),0) from jxc_dbsp where gl_djh=:n and g_sn=:g and id<>:x%1")
                         .arg(ownOnly ? QStringLiteral(" and a_name=:op") : QString()),
                     ownOnly ? db::Params::of({{"n", number}, {"g", goods}, {"x", exceptLine}, {"op", curAdminName}})
                             : db::Params::of({{"n", number}, {"g", goods}, {"x", exceptLine}}), ValueText::AsStored)
        .toDouble();
}

const QString TF_Kcdb::kShortRefusal = QStringLiteral("调拨数量不能大于库存数量，重新输入！");
const QString TF_Kcdb::kShortQuestion = QStringLiteral("调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?");

bool TF_Kcdb::sourceMayGive(const QString& warehouse, const QString& goods, double total)
{
    // The 1e-9 absorbs binary rounding: 0.1+0.2 comes out slightly above 0.3 and would otherwise
    // count as short. mayGoShort is reached only when the stock falls short.
    return total <= getStockQty(warehouse, goods).toDouble() + 1e-9 ||
           TF_BasketPicker::mayGoShort(kShortRefusal, kShortQuestion);
}

docs::Line TF_Kcdb::transferLine(const QString& goods, double qty, double price, double sale)
{
    docs::Line l;
    l.goods = goods;
    l.price = price;
    l.qty = qty;
    // With price 8, sale price 12 and quantity 5 the amount is 60 under setting "1" and 40
    // otherwise; the line keeps both prices either way.
    l.amount = (sysParams.cs_dbdj == QLatin1String("1") ? sale : price) * qty;
    if (isTrue(sysParams.cs_zjews))
        l.amount = roundTo(l.amount, totalDecimals());
    l.extra = {{QStringLiteral("db_sj"), sale}};
    return l;
}

double TF_Kcdb::proposedPrice(const QString& goods) const { return transferPrice(goods, warehouseKey(), docDate()); }

bool TF_Kcdb::mayTakeOneMore(const QString& goods)
{
    // One more is added to what this operator's lines of the number already hold: with 4 there,
    // the stock has to cover 5.
    return sourceMayGive(warehouseKey(), goods, quantityOnLines(entry->jsn->text(), goods, true) + 1);
}

QVariantMap TF_Kcdb::newLineExtra(const QString& goods) const
{
    return {{QStringLiteral("db_sj"),
             getScalar(QStringLiteral("select g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}}),
                       ValueText::AsStored)
                 .toDouble()}};
}

QString TF_Kcdb::documentTemplate() const { return kcdbTemplate; }

void TF_Kcdb::applyColumns()
{
    // The base goes first, so that the visibility set below for the three price columns has the
    // last word.
    TF_StockDoc::applyColumns();
    // the price shown is the sale price with cs_dbdj "1", else the transfer price
    const bool salePrice = sysParams.cs_dbdj == QLatin1String("1");
    QList<DataGrid*> grids{entry->cxGridView, pending->cxGrid3View};
    for (DocQueryPage* p : queryPages) {
        grids << p->queryGrids;
        grids << p->queryDetailGrids;
    }
    for (DataGrid* g : grids) {
        if (!g)
            continue;
        // A transfer price shows only to operators with the cost right, a sale price to everyone.
        // The amount follows its basis, so under "1" it needs no right.
        g->setColumnVisible(QStringLiteral("db_dj"), !salePrice && showCostRight);
        g->setColumnVisible(QStringLiteral("db_sj"), salePrice);
        g->setColumnVisible(QStringLiteral("db_zje"), salePrice || showCostRight);
    }
    pending->btn_Prin->setEnabled(showCostRight);
}

void TF_Kcdb::btnImportClick()
{
    if (entry->comCk->count() == 0) {
        showMessage(texts().noWarehouses);
        return;
    }
    Forms::showByClassName(QStringLiteral("TF_Kcdb_Import"));
    // The import may have added lines under the current number, so the grid is read again and the
    // buttons are set to match.
    openGridViewData(entry->jsn->text());
    setButtons();
}

void TF_Kcdb::btnExportClick()
{
    db::Dataset* lines = kind().entryLines;
    if (lines->active() && !lines->isEmpty())
        exportGrid(entry->cxGridView);
}

void TF_Kcdb::FormActivate()
{
    // The keys are dropped before the base activates the form, unless the entry is to be kept.
    if (keepEntryOnActivate != QLatin1String("1")) {
        queryCkOut.clear();
        queryCkIn.clear();
        queryUSn.clear();
    }
    TF_StockDoc::FormActivate();
}

QString TF_Kcdb::queryFilter(const QString& alias) const
{
    QString s;
    if (!queryCkOut.isEmpty())
        s += QStringLiteral(" and %1.ck_out=:qckout").arg(alias);
    if (!queryCkIn.isEmpty())
        s += QStringLiteral(" and %1.ck_in=:qckin").arg(alias);
    if (!queryUSn.isEmpty())
        s += QStringLiteral(" and %1.u_sn=:qusn").arg(alias);
    return s;
}

QVariantMap TF_Kcdb::queryFilterValues() const
{
    // All three values are supplied even when queryFilter leaves out the clause of an empty key.
    return {{QStringLiteral("qckout"), queryCkOut}, {QStringLiteral("qckin"), queryCkIn},
            {QStringLiteral("qusn"), queryUSn}};
}

void TF_Kcdb::btn_CxClick()
{
    // Cleared first so that a "1" left over from earlier is not taken for a confirmation; unless
    // the dialog sets it, the old keys stay and no query runs.
    selectFlag.clear();
    auto* d = Forms::get<TF_Kcdb_Cx>();
    Forms::showByClassName(QStringLiteral("TF_Kcdb_Cx"));
    if (selectFlag != QLatin1String("1"))
        return;
    selectFlag.clear();
    queryCkOut = TF_Kcdb_Cx::chosenKey(d->comCk);
    queryCkIn = TF_Kcdb_Cx::chosenKey(d->comCk2);
    queryUSn = TF_Kcdb_Cx::chosenKey(d->comUser);
    searchQuery();
}

TF_Kcdb_Cx::TF_Kcdb_Cx(QWidget* parent) : TF_StockQueryDialog(QStringLiteral("库存调拨高级查询"), parent)
{
    comCk = addCombo(QStringLiteral("调出仓库："), QStringLiteral("comCk"));
    comCk2 = addCombo(QStringLiteral("调入仓库："), QStringLiteral("comCk2"));
    comUser = addCombo(QStringLiteral("经 办 人："), QStringLiteral("comUser"));
}

void TF_Kcdb_Cx::FormActivate()
{
    // Filled on activation, not in the constructor, so the choices are read anew when the dialog
    // comes up again.
    fillOperatorWarehouses(comCk, true);
    fillOperatorWarehouses(comCk2, true);
    fillHandlers(comUser);
}
