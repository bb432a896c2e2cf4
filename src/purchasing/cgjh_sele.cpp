/*
 * Edits one goods line of a purchase receipt and writes it where editMode says: a new draft line,
 * a line of the entered or the pending receipt, or a basket row. FormActivate() fills the boxes
 * from the dataset of that mode, and btnOKClick() checks and rounds them, writes the line and
 * closes. A new mode needs its branch in both methods.
 */
#include "purchasing/cgjh_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"

#include <QLabel>
#include <QLineEdit>

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget* parent) : TF_LineDialog(QStringLiteral("商品信息(采购进货)"), true, parent)
{
    // as on a sale: the total typed is the line's amount, the price only
    // the nearest its box makes of it
    m_writesTypedTotal = true;
}

void TF_Cgjh_Sele::FormActivate()
{
    // Stays at 1 while the boxes are filled and returns to 0 on the last line, so a return added
    // in between would leave it at 1.
    seleLoading = QStringLiteral("1");
    tzje->setValue(0);
    showServedGoods(Forms::get<TF_Cgjh>());
    // a total typed reads to the digits amounts are kept with
    tzje->setDecimalPlaces(lineAmountDecimals());
    // Only a proposal: fill() replaces it when an existing line is edited.
    tgpjjj->setValue(TF_BasketPicker::proposedPurchasePrice(curGoodsSn, false));
    // a line kept shows its own amount, which a total typed may have made
    auto fill = [&](db::Dataset& q, const char* dj, const char* sl, const char* zje) {
        tgpjjj->setValue(q.fieldByName(QString::fromLatin1(dj)).asFloat());
        tsl->setValue(q.fieldByName(QString::fromLatin1(sl)).asFloat());
        tnote->setText(q.fieldByName(QStringLiteral("t_ph")).asString());
        // Set after the price and quantity, which the total follows, so that the stored amount
        // stands: 3 pieces at 3.33 kept as 10 show 10, not 9.99.
        tzje->setValue(q.fieldByName(QString::fromLatin1(zje)).asFloat());
    };
    if (editMode == QLatin1String("cgjh"))
        fill(F_DataModule->Q_Jhsp, "jh_dj", "jh_sl", "jh_zje");
    else if (editMode == QLatin1String("cgjh_modi"))
        fill(F_DataModule->Q_Tempspxf, "ts_dj", "ts_sl", "ts_zje");
    else if (editMode == QLatin1String("cgjh_modish"))
        fill(F_DataModule->Q_Shsp, "jh_dj", "jh_sl", "jh_zje");
    else
        recomputeAmount();
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Cgjh_Sele::btnOKClick()
{
    // a quantity below zero would take stock out through a receipt
    if (!(tsl->value() > 0)) {
        showMessage(tsl->value() == 0 ? QStringLiteral("数量不能为0！") : QStringLiteral("数量不能为0或负数，重新输入！"));
        return;
    }
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    // The amount is not worked out again from price and quantity; each figure is rounded on its
    // own, to its own number of decimals.
    const double qty = tsl->value();
    // the total box follows the price and quantity and keeps a total typed
    const double zje = roundTo(tzje->value(), lineAmountDecimals());
    const QString r = sanitizeSql(tnote->text().trimmed());
    TF_Cgjh* w = Forms::get<TF_Cgjh>();
    const DocKindDef& k = dockinds::byKey(QStringLiteral("CJ"));
    const docs::Line line{curGoodsSn, p, qty, zje, r};
    // A line that does not fit leaves the dialog open with what was typed.
    if (!lineFits(k, line))
        return;
    if (editMode == QLatin1String("cgjh_new")) {
        const docs::Outcome o = docs::addDraftLine(k, w->entry->jsn->text(), w->docDate(), line);
        if (!o.ok()) {
            showMessage(o.refusal);
            return;
        }
        // The number returned goes back into the entry page, so the next line is added to the same
        // draft.
        w->entry->jsn->setText(o.number);
        w->openGridViewData(o.number);
    } else if (editMode == QLatin1String("cgjh")) {
        w->writeLine(false, line);
    } else if (editMode == QLatin1String("cgjh_add")) {
        Forms::get<TF_Cgjh>();
        // The row is stored under the current operator, the name by which
        // TF_Cgjh_Add::isDuplicate() finds it again.
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph) values "
                                        "(:g,:dj,:sl,:zje,1,:op,:ph)"),
                         db::Params::of({{"g", curGoodsSn}, {"dj", p}, {"sl", qty}, {"zje", zje}, {"op", curAdminName}, {"ph", r}}));
    } else if (editMode == QLatin1String("cgjh_modi")) {
        db::Dataset& q = F_DataModule->Q_Tempspxf;
        // The id comes from the row Q_Tempspxf stands on, the one FormActivate() read, so the
        // dataset must not move while the dialog is open.
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,t_ph=:ph where id=:id"),
                         db::Params::of({{"dj", p}, {"sl", qty}, {"zje", zje}, {"ph", r},
                                         {"id", q.fieldByName(QStringLiteral("id")).asInteger()}}));
    } else if (editMode == QLatin1String("cgjh_modish")) {
        w->writeLine(true, line);
    }
    F_DataModule->Q_JhLs.close();
    accept();
}
