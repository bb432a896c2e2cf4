/*
 * Edits one goods line of a purchase return. FormActivate loads the goods and a proposed price,
 * then for an existing line fills in the stored price and quantity; btnOKClick checks the input
 * and writes it. Both branch on editMode, which must be set before activation and stay unchanged
 * until OK. Two modes hand the line to TF_Cgth::writeLine, while the other two write jxc_tempspxf
 * directly.
 */
#include "purchasing/cgth_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/basket.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgth.h"

#include <QLabel>
#include <QLineEdit>

TF_Cgth_Sele::TF_Cgth_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("商品信息(采购退货)"), false, parent, LineHistory::of(dockinds::byKey(QStringLiteral("CT"))))
{
    tgpjjj->setMaxLength(9);
    tsl->setMaxLength(9);
    tnote->setMaxLength(60);
    lprice->setText(QStringLiteral("退货单价："));
}

void TF_Cgth_Sele::FormActivate()
{
    // Stays "1" while code rather than the user fills the fields, so new assignments belong before
    // the reset at the end.
    seleLoading = QStringLiteral("1");
    showServedGoods(Forms::get<TF_Cgth>());
    gscjj->hide();   // no last price on a return
    lscjj->hide();
    tgpjjj->setValue(TF_BasketPicker::proposedPurchasePrice(curGoodsSn, false));
    // cgth_add matches no branch here, so a new line keeps the price proposed above.
    if (editMode == QLatin1String("cgth"))
        fillFrom(F_DataModule->Q_Thsp, QStringLiteral("th_dj"), QStringLiteral("th_sl"));
    else if (editMode == QLatin1String("cgth_modi"))
        fillFrom(F_DataModule->Q_Tempspxf, QStringLiteral("ts_dj"), QStringLiteral("ts_sl"));
    else if (editMode == QLatin1String("cgth_modish"))
        fillFrom(F_DataModule->Q_Shsp, QStringLiteral("th_dj"), QStringLiteral("th_sl"));
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Cgth_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty <= 0) {
        showMessage(QStringLiteral("退货数量不能为0或负数！"));
        return;
    }
    // Rounded before lineAmount runs, so the stored amount derives from the stored price, not from
    // the digits typed.
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    const double zje = lineAmount(p, qty);
    const QString r = sanitizeSql(tnote->text().trimmed());
    const docs::Line line{gsn->text(), p, qty, zje, r};
    if (!lineFits(dockinds::byKey(QStringLiteral("CT")), line))
        return;
    // Returning the whole stock passes: with 5 in stock, 5 goes through and 6 asks mayGoShort. A
    // refusal leaves the dialog open with nothing written.
    if (qty > stockQty() &&
        !TF_BasketPicker::mayGoShort(QStringLiteral("库存数量小于退货数量，不能退货！"),
                                     QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?")))
        return;
    TF_Cgth* w = Forms::get<TF_Cgth>();
    if (editMode == QLatin1String("cgth")) {
        w->writeLine(false, line);
    } else if (editMode == QLatin1String("cgth_add")) {
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,g_xlh,t_ph) values "
                                        "(:g,:dj,:sl,:zje,1,:op,'',:ph)"),
                         db::Params::of({{"g", gsn->text()}, {"dj", p}, {"sl", qty}, {"zje", zje}, {"op", curAdminName},
                                         {"ph", r}}));
    } else if (editMode == QLatin1String("cgth_modi")) {
        db::Dataset& q = F_DataModule->Q_Tempspxf;
        // The id comes from the current row of Q_Tempspxf, the dataset that filled the fields, so
        // its cursor must not move while the dialog is open.
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,t_ph=:ph where id=:id"),
                         db::Params::of({{"dj", p}, {"sl", qty}, {"zje", zje}, {"ph", r},
                                         {"id", q.fieldByName(QStringLiteral("id")).asInteger()}}));
    } else if (editMode == QLatin1String("cgth_modish")) {
        w->writeLine(true, line);
    }
    F_DataModule->Q_JhLs.close();
    accept();
}
