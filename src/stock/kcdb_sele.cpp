/*
 * Edits the quantity and price of one goods for a transfer, be it a line of the entry page, of the
 * basket or of a pending transfer. FormActivate loads the fields according to editMode, and
 * btnOKClick uses the same mode to choose the stock check and the place to write to. The line
 * itself is computed by TF_Kcdb::transferLine and written through the transfer window, and the
 * dialog is accepted only after that.
 */
#include "stock/kcdb_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/kcdb.h"
#include "stock/kcdb_add.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const DocKindDef& transfer() { return dockinds::byKey(QStringLiteral("DB")); }
}  // namespace

TF_Kcdb_Sele::TF_Kcdb_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("商品信息(库存调拨)"), false, parent, LineHistory::of(transfer()))
{
    tgpjjj->setMaxLength(9);
    tsl->setMaxLength(9);
    lprice->setText(QStringLiteral("单    价："));
}

void TF_Kcdb_Sele::FormActivate()
{
    // Stays "1" while the fields are set from code and goes back to "0" as the last step.
    seleLoading = QStringLiteral("1");
    TF_Kcdb* w = Forms::get<TF_Kcdb>();
    showServedGoods(w);
    // transfer and stocktake lines keep no remark
    tnote->hide();
    lnote->hide();
    gscjj->hide();
    lscjj->hide();
    const bool pending = goodsAddFrom == w->kind().pendingKey;
    // A pending transfer is priced on its own date, cut to the ten characters of the day, not on
    // the date of the entry page.
    const QString date = pending ? F_DataModule->Q_Shdj.fieldByName(QStringLiteral("db_dbrq")).asString().left(10)
                                 : w->docDate();
    // the sale price with cs_dbdj "1" is the goods' own and is not typed
    tgpjjj->setReadOnly(sysParams.cs_dbdj == QLatin1String("1"));
    // The sale price is shown to everyone; a cost or purchase price needs the right to see costs.
    tgpjjj->setVisible(sysParams.cs_dbdj == QLatin1String("1") || showCostRight);
    // Proposals for a new basket row; the modes that edit an existing line overwrite both below,
    // so this has to come first.
    tgpjjj->setValue(TF_Kcdb::transferPrice(curGoodsSn, seleCkSn, date));
    tsl->setValue(1);
    auto fill = [&](db::Dataset& q, const char* dj, const char* sl) {
        tgpjjj->setValue(q.fieldByName(QString::fromLatin1(dj)).asFloat());
        tsl->setValue(q.fieldByName(QString::fromLatin1(sl)).asFloat());
    };
    if (editMode == QLatin1String("kcdb"))
        fill(F_DataModule->Q_Dbsp, "db_dj", "db_sl");
    else if (editMode == QLatin1String("kcdb_modi"))
        fill(F_DataModule->Q_Tempspxf, "ts_dj", "ts_sl");
    else if (editMode == QLatin1String("kcdb_modish"))
        fill(F_DataModule->Q_Shsp, "db_dj", "db_sl");
    // Comes last on purpose: the goods' current sale price replaces whatever price the line had
    // stored.
    if (sysParams.cs_dbdj == QLatin1String("1"))
        tgpjjj->setValue(getScalar(QStringLiteral("select g_sj from jxc_goods where g_sn=:g"),
                                   db::Params::of({{"g", curGoodsSn}}), ValueText::AsStored)
                             .toDouble());
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Kcdb_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty <= 0) {
        showMessage(QStringLiteral("数量必须大于0，重新输入！"));
        return;
    }
    TF_Kcdb* w = Forms::get<TF_Kcdb>();
    const bool salePriced = sysParams.cs_dbdj == QLatin1String("1");
    const double sale =
        getScalar(QStringLiteral("select g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", gsn->text()}}),
                  ValueText::AsStored)
            .toDouble();
    // a sale-priced transfer still moves at the cost proposed
    const double p = salePriced ? TF_Kcdb::transferPrice(gsn->text(), seleCkSn, w->docDate())
                                : roundTo(tgpjjj->value(), amountDecimals);
    // the source gives what all the document's lines of the goods take
    // together, this line with its new quantity
    const QString goods = gsn->text();
    // The line being edited is left out by its id, or its old quantity would count as well. With
    // 10 in stock and lines of 4 and 3, changing the 3 to 6 gives 4 + 6 = 10 and passes; 7 gives
    // 11 and is refused or asked about.
    double others = 0;
    qint64 basketRow = 0;
    if (editMode == QLatin1String("kcdb"))
        others = TF_Kcdb::quantityOnLines(w->entry->jsn->text(), goods, true,
                                          F_DataModule->Q_Dbsp.fieldByName(QStringLiteral("id")).asInteger());
    else if (editMode == QLatin1String("kcdb_modish"))
        others = TF_Kcdb::quantityOnLines(w->selectedPendingNumber(), goods, false,
                                          F_DataModule->Q_Shsp.fieldByName(QStringLiteral("id")).asInteger());
    // The picker adds up the document and the basket itself, so others stays 0 here. Only an
    // existing basket row has to be excepted; a new one passes 0.
    if (editMode == QLatin1String("kcdb_add") || editMode == QLatin1String("kcdb_modi")) {
        if (editMode == QLatin1String("kcdb_modi"))
            basketRow = F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger();
        auto* picker = Forms::get<TF_Kcdb_Add>();
        if (!picker->mayGive(goods, qty, basketRow))
            return;
    } else if (!TF_Kcdb::sourceMayGive(seleCkSn, goods, others + qty)) {
        return;
    }
    const docs::Line line = TF_Kcdb::transferLine(goods, qty, p, sale);
    // Checked before anything is written, so a line that does not fit leaves the dialog open and
    // the data as it was.
    if (!lineFits(w->def(), line))
        return;
    w->writeEdited(editedLine(editMode), line);
    accept();
}
