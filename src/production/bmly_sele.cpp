/*
 * Edits quantity, cost price and remark of one requisition line and hands the result to whichever
 * place editMode names. FormActivate fills the fields, and btnOKClick checks them and writes to
 * the entry document, the picker's basket, a staged row or the document awaiting approval.
 * editMode, goodsAddFrom and the current goods must therefore be set before the dialog is
 * activated.
 */
#include "production/bmly_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "production/bmly.h"
#include "production/bmly_add.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const DocKindDef& requisition() { return dockinds::byKey(QStringLiteral("LY")); }

}  // namespace

TF_Bmly_Sele::TF_Bmly_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("领用商品设置"), false, parent, LineHistory::of(requisition()))
{
    tsl->setMaxLength(9);
    tgpjjj->setMaxLength(9);
    tnote->setMaxLength(60);
    lprice->setText(QStringLiteral("成本价："));
}

// Sets the defaults for a new line first and then, in the three modes that edit an existing line,
// overwrites them from that line's dataset. In bmly_add the defaults stand: quantity 1, the cost
// price for the document's date and an empty remark.
void TF_Bmly_Sele::FormActivate()
{
    // The flag stays "1" while code, not the user, changes the fields. An early return added
    // before the last line would leave it set.
    seleLoading = QStringLiteral("1");
    TF_Bmly* w = Forms::get<TF_Bmly>();
    showServedGoods(w);
    gscjj->hide();
    lscjj->hide();
    tgpjjj->setVisible(showCostRight);
    // The cost price depends on the date, so a line of a pending document takes the date of that
    // document and not the one on the entry page.
    const bool pending = goodsAddFrom == w->kind().pendingKey;
    const QString date = pending ? F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ly_rq")).asString() : w->docDate();
    tsl->setValue(1);
    tgpjjj->setValue(getCostPrice(curGoodsSn, seleCkSn, date));
    tnote->clear();
    if (editMode == QLatin1String("bmly"))
        fillFrom(F_DataModule->Q_Bmlysp, QStringLiteral("ly_dj"), QStringLiteral("ly_sl"));
    else if (editMode == QLatin1String("bmly_modi"))
        fillFrom(F_DataModule->Q_Tempspxf, QStringLiteral("ts_dj"), QStringLiteral("ts_sl"));
    else if (editMode == QLatin1String("bmly_modish"))
        fillFrom(F_DataModule->Q_Shsp, QStringLiteral("ly_dj"), QStringLiteral("ly_sl"));
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Bmly_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty <= 0) {
        showMessage(QStringLiteral("数量必须大于0，重新输入！"));
        return;
    }
    // Exceeding the stock does not end the entry by itself: mayGoShort gets both a refusal and a
    // question and decides whether to go on. A quantity equal to the stock passes without it.
    if (qty > stockQty() &&
        !TF_BasketPicker::mayGoShort(QStringLiteral("领用数量不能大于库存数量，重新输入！"),
                                     QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?")))
        return;
    // The price is rounded before the amount is computed, so the stored amount matches the stored
    // price. With two decimals, 1.239 becomes 1.24 and the amount is worked out from 1.24.
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    const double zje = deptLineAmount(p, qty);
    const QString remark = sanitizeName(tnote->text().trimmed());
    TF_Bmly* w = Forms::get<TF_Bmly>();
    const docs::Line line{gsn->text(), p, qty, zje, remark, {}};
    // This has to come before the branches below, so that a refused line writes nothing and the
    // dialog stays open.
    if (!lineFits(w->def(), line))
        return;
    if (editMode == QLatin1String("bmly"))
        w->writeLine(false, line);
    else if (editMode == QLatin1String("bmly_add"))
        Forms::get<TF_Bmly_Add>()->appendBasketRow(gsn->text(), p, qty, remark);
    else if (editMode == QLatin1String("bmly_modi"))
        writeStagedRow(p, qty, zje, remark);
    else if (editMode == QLatin1String("bmly_modish"))
        w->writeLine(true, line);
    accept();
}
