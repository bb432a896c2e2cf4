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

// The amount of a line at the cost: to the total's decimals when amounts are rounded.
double amountAt(double price, double qty)
{
    const double a = lineAmount(price, qty);
    return isTrue(sysParams.cs_zjews) ? roundTo(a, totalDecimals()) : a;
}
}  // namespace

TF_Bmly_Sele::TF_Bmly_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("领用商品设置"), false, parent, LineHistory::of(requisition()))
{
    tsl->setMaxLength(9);
    tgpjjj->setMaxLength(9);
    tnote->setMaxLength(60);
    lprice->setText(QStringLiteral("成本价："));
}

void TF_Bmly_Sele::FormActivate()
{
    seleLoading = QStringLiteral("1");
    TF_Bmly* w = Forms::get<TF_Bmly>();
    showServedGoods(w);
    gscjj->hide();
    lscjj->hide();
    tgpjjj->setVisible(showCostRight);
    lprice->setVisible(showCostRight);
    const bool pending = goodsAddFrom == w->kind().pendingKey;
    const QString date = pending ? F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ly_rq")).asString() : w->docDate();
    tsl->setValue(1);
    tgpjjj->setValue(getCostPrice(curGoodsSn, seleCkSn, date));
    tnote->clear();
    auto fill = [&](db::Dataset& q, const char* dj, const char* sl) {
        tgpjjj->setValue(q.fieldByName(QString::fromLatin1(dj)).asFloat());
        tsl->setValue(q.fieldByName(QString::fromLatin1(sl)).asFloat());
        tnote->setText(q.fieldByName(QStringLiteral("t_ph")).asString());
    };
    if (editMode == QLatin1String("bmly"))
        fill(F_DataModule->Q_Bmlysp, "ly_dj", "ly_sl");
    else if (editMode == QLatin1String("bmly_modi"))
        fill(F_DataModule->Q_Tempspxf, "ts_dj", "ts_sl");
    else if (editMode == QLatin1String("bmly_modish"))
        fill(F_DataModule->Q_Shsp, "ly_dj", "ly_sl");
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
    if (qty > gkc->text().toDouble()) {
        if (settingOff(sysParams.cs_kc)) {
            showMessage(QStringLiteral("领用数量不能大于库存数量，重新输入！"));
            return;
        }
        if (!Ui::get().ask(QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?")))
            return;
    }
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    const double zje = amountAt(p, qty);
    const QString remark = sanitizeName(tnote->text().trimmed());
    TF_Bmly* w = Forms::get<TF_Bmly>();
    docs::Line line;
    line.goods = gsn->text();
    line.price = p;
    line.qty = qty;
    line.amount = zje;
    line.remark = remark;
    // a refusal is shown once the service's transaction has ended
    auto updateLine = [&](db::Dataset& q, const docs::Doc& d, bool owner) {
        const docs::Outcome o =
            docs::updateLine(requisition(), d, q.fieldByName(QStringLiteral("id")).asInteger(), line, owner);
        if (!o.ok()) {
            showMessage(o.refusal);
            if (d.isDraft())
                w->openGridViewData(w->jsn->text());
            else
                w->searchPending();
            return false;
        }
        q.requery();
        return true;
    };
    if (editMode == QLatin1String("bmly")) {
        updateLine(F_DataModule->Q_Bmlysp, docs::Doc::draft(w->jsn->text()), false);
    } else if (editMode == QLatin1String("bmly_add")) {
        Forms::get<TF_Bmly_Add>()->appendBasketRow(gsn->text(), p, qty, remark);
    } else if (editMode == QLatin1String("bmly_modi")) {
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,t_ph=:ph where id=:id"),
                         db::Params::of({{"dj", p}, {"sl", qty}, {"zje", zje}, {"ph", remark},
                                         {"id", F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger()}}));
    } else if (editMode == QLatin1String("bmly_modish")) {
        if (updateLine(F_DataModule->Q_Shsp,
                       docs::Doc::pending(F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger(),
                                          w->selectedPendingNumber()),
                       true))
            w->updateCheckShdjYfje();
    }
    accept();
}
