/*
 * Serves the goods picker and the line dialog that production receipts and rework share. Neither
 * stores which window it works for: servedProductionWindow() works it out from the globals
 * selectFlag, goodsAddFrom and editMode on each call, so an opener must set these first. The
 * picker stages goods at average cost, and the dialog edits a new line, a staged row or a pending
 * line and writes it back to where it came from.
 */
#include "production/scrk_dialogs.h"

#include "core/datamodule.h"
#include "core/oplog.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "coreui/formats.h"
#include "core/textutil.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "production/scrk.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

// Later tests override earlier ones: selectFlag is the fallback, goodsAddFrom outranks it and
// editMode outranks both. With goodsAddFrom "sctk" and editMode "scrk_add" the result is the
// rework window.
TF_Scrk* servedProductionWindow()
{
    // the line's mode names its window, but for the picker's own; the
    // picker's opener set goodsAddFrom
    bool rework = selectFlag == QLatin1String("sctk");
    if (goodsAddFrom.startsWith(QLatin1String("sctk")) || goodsAddFrom.startsWith(QLatin1String("scrk")))
        rework = goodsAddFrom.startsWith(QLatin1String("sctk"));
    // "scrk_add" is left out because the picker reports that mode for both kinds, so it says
    // nothing about the window; goodsAddFrom decides then.
    if (editMode.startsWith(QLatin1String("sctk")) ||
        (editMode.startsWith(QLatin1String("scrk")) && editMode != QLatin1String("scrk_add")))
        rework = editMode.startsWith(QLatin1String("sctk"));
    if (rework)
        return Forms::get<TF_Sctk>();
    return Forms::get<TF_Scrk>();
}

namespace {
TF_BasketPicker::Options options()
{
    // lines at cost, as requisitions have them
    return TF_BasketPicker::Options::oneByOne(
        QStringLiteral("添加商品"),
        QStringLiteral("把左侧选中的的商品添加到当前的单据上！\n快捷键 F8"),
        &F_DataModule->Q_GoodsJh, &F_DataModule->Q_Goods2, QStringLiteral("LY"),
        [] { return static_cast<TF_DocFrame*>(servedProductionWindow()); });
}

double averageCost(const QString& goods)
{
    const db::Result r = accountDb().query(QStringLiteral("select g_pjjj from jxc_goods where g_sn=:g"),
                                           db::Params::of({{"g", goods}}));
    // A goods that is not found costs 0 here, as the value() calls default instead of failing.
    return roundTo(r.rows.value(0).value(0).toDouble(), amountDecimals);
}
}  // namespace

TF_Scrk_Add::TF_Scrk_Add(QWidget* parent) : TF_DeptPicker(options(), parent) {}

void TF_Scrk_Add::loadGoods()
{
    // The join yields a goods once per approved receipt line, hence the distinct: three receipts
    // of one goods still show one row. Quantity and cost come from the warehouse's stock row d,
    // while the receipt list below takes both from the goods record.
    if (servedProductionWindow()->isRework())
        openGoodsList(QStringLiteral("select distinct a.*,d.kc_cbj,d.kc_sl from jxc_goods a,jxc_scrksp b,jxc_scrkd c,"
                                     "jxc_kcsp d where a.g_sn=b.g_sn and a.g_sn=d.g_sn and b.gl_djh=c.gl_djh and a.g_jy=0 "
                                     "and a.g_sn<>'00000000' and c.ck_sn=d.ck_sn and c.sc_status=1 and c.sc_flag=1 and "
                                     "d.ck_sn=:ck%1 order by a.g_sn")
                          .arg(classCondition(QStringLiteral("a."))));
    else
        openGoodsList(QStringLiteral("select a.*,a.g_kc as kc_sl,a.g_pjjj as kc_cbj from jxc_goods a where a.g_jy=0 and "
                                     "a.g_sn<>'00000000'%1 order by a.g_cgpl desc")
                          .arg(classCondition(QStringLiteral("a."))));
}

QString TF_Scrk_Add::sortExpression(const QString& field) const
{
    // kc_sl is an alias in the receipt list, so the sort must name the column behind it, which
    // differs between the two statements of loadGoods().
    if (field == QLatin1String("kc_sl"))
        return servedProductionWindow()->isRework() ? QStringLiteral("d.kc_sl") : QStringLiteral("a.g_kc");
    return QStringLiteral("a.") + field;
}

void TF_Scrk_Add::AddGoods(const QString& goods) { appendBasketRow(goods, averageCost(goods), 1); }

TF_Scrk_Sele::TF_Scrk_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("生产入库商品设置"), true, parent, LineHistory::of(dockinds::byKey(QStringLiteral("SC"))))
{
    tsl->setMaxLength(9);
    tgpjjj->setMaxLength(9);
    tnote->setMaxLength(60);
    lprice->setText(QStringLiteral("成本价："));
    m_writesTypedTotal = true;
}

void TF_Scrk_Sele::FormActivate()
{
    // Stays "1" while the boxes are filled and goes back to "0" at the end; a return added in
    // between would leave it set.
    seleLoading = QStringLiteral("1");
    TF_Scrk* w = servedProductionWindow();
    setWindowTitle(w->isRework() ? QStringLiteral("生产退库商品设置") : QStringLiteral("生产入库商品设置"));
    showServedGoods(w);
    // a total typed reads to the digits amounts are kept with
    tzje->setDecimalPlaces(lineAmountDecimals());
    gscjj->hide();
    lscjj->hide();
    tgpjjj->setVisible(showCostRight);
    // Defaults for a new line; fill() replaces quantity and price when a kept line is opened.
    tsl->setValue(1);
    tgpjjj->setValue(averageCost(curGoodsSn));
    tnote->clear();
    const QString& entry = w->kind().entryKey;
    // a line kept shows its own amount, which a total typed may have made
    const auto fill = [&](db::Dataset& q, const QString& price, const QString& qty, const QString& amount) {
        // The amount goes in after price and quantity so that it stands as kept: 3 at 3.33 with a
        // typed total of 10.00 shows 10.00, not 9.99.
        fillFrom(q, price, qty);
        tzje->setValue(q.fieldByName(amount).asFloat());
    };
    // The mode is the entry key plus a suffix: for rework "sctk" reads the entry line, "sctk_modi"
    // the staged row and "sctk_modish" the pending line. Other modes, such as "scrk_add", keep the
    // defaults and compute the amount.
    if (editMode == entry)
        fill(F_DataModule->Q_Scrksp, QStringLiteral("sc_dj"), QStringLiteral("sc_sl"), QStringLiteral("sc_zje"));
    else if (editMode == entry + QStringLiteral("_modi"))
        fill(F_DataModule->Q_Tempspxf, QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje"));
    else if (editMode == entry + QStringLiteral("_modish"))
        fill(F_DataModule->Q_Shsp, QStringLiteral("sc_dj"), QStringLiteral("sc_sl"), QStringLiteral("sc_zje"));
    else
        recomputeAmount();
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Scrk_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty <= 0) {
        showMessage(QStringLiteral("数量必须大于0，重新输入！"));
        return;
    }
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    // the total box is the amount, a total typed as typed; the cost is what
    // its box made of it
    double zje = tzje ? tzje->value() : deptLineAmount(p, qty);
    // Applied to a typed total as well: with totalDecimals() at 0, 10.4 is written as 10.
    if (isTrue(sysParams.cs_zjews))
        zje = roundTo(zje, totalDecimals());
    const QString remark = sanitizeName(tnote->text().trimmed());
    TF_Scrk* w = servedProductionWindow();
    const QString& entry = w->kind().entryKey;
    const docs::Line line{gsn->text(), p, qty, zje, remark, {}};
    // Returning before accept() keeps the dialog open with its input when the line is refused.
    if (!lineFits(w->def(), line))
        return;
    // The flag of writeLine tells the entry page's line (false) from the pending page's (true).
    // "scrk_add" is spelled out because the shared picker uses it for rework too, where entry is
    // "sctk".
    if (editMode == entry)
        w->writeLine(false, line);
    else if (editMode == QLatin1String("scrk_add"))
        Forms::get<TF_Scrk_Add>()->appendBasketRow(gsn->text(), p, qty, remark, zje);
    else if (editMode == entry + QStringLiteral("_modi"))
        writeStagedRow(p, qty, zje, remark);
    else if (editMode == entry + QStringLiteral("_modish"))
        w->writeLine(true, line);
    accept();
}
