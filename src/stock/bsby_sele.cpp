#include "stock/bsby_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/bsby.h"
#include "stock/bsby_add.h"

#include <QLabel>
#include <QLineEdit>

TF_Bsby_Sele::TF_Bsby_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("商品信息(商品报损)"), false, parent, LineHistory::of(TF_Bsby::loss()))
{
    tsl->setMaxLength(9);
    tnote->setMaxLength(100);
    tgpjjj->hide();
    lprice->hide();
}

void TF_Bsby_Sele::FormActivate()
{
    seleLoading = QStringLiteral("1");
    TF_Bsby* w = Forms::get<TF_Bsby>();
    setWindowTitle(w->def().key == QLatin1String("BY") ? QStringLiteral("商品信息(商品报溢)")
                                                      : QStringLiteral("商品信息(商品报损)"));
    showServedGoods(w);
    // the line's own note, whatever the remark setting
    tnote->show();
    lnote->show();
    // the price is the warehouse's cost, not typed
    tgpjjj->hide();
    lprice->hide();
    gscjj->hide();
    lscjj->hide();
    tsl->setValue(1);
    auto fill = [&](db::Dataset& q, const char* sl, const char* note) {
        tsl->setValue(q.fieldByName(QString::fromLatin1(sl)).asFloat());
        tnote->setText(q.fieldByName(QString::fromLatin1(note)).asString());
    };
    if (editMode == QLatin1String("bsby"))
        fill(F_DataModule->Q_Bsby, "sl", "dnote");
    else if (editMode == QLatin1String("bsby_modi"))
        fill(F_DataModule->Q_Tempspxf, "ts_sl", "ts_note");
    else if (editMode == QLatin1String("bsby_modish"))
        fill(F_DataModule->Q_Shsp, "sl", "dnote");
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Bsby_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty == 0) {
        showMessage(QStringLiteral("数量不能为0，重新输入！"));
        return;
    }
    const QString note = sanitizeName(tnote->text().trimmed());
    TF_Bsby* w = Forms::get<TF_Bsby>();
    const DocKindDef& k = w->def();
    auto updateLine = [&](bool pending) {
        db::Dataset& q = w->servedLines(pending);
        docs::Line line;
        line.goods = q.fieldByName(QStringLiteral("g_sn")).asString();
        line.price = q.fieldByName(QStringLiteral("dj")).asFloat();
        line.qty = qty;
        line.amount = roundTo(line.price * qty, totalDecimals());
        line.extra = {{k.lineNote, note}};
        w->writeLine(pending, line);
    };
    if (editMode == QLatin1String("bsby")) {
        updateLine(false);
    } else if (editMode == QLatin1String("bsby_add")) {
        Forms::get<TF_Bsby_Add>()->stage(gsn->text(), qty, note);
    } else if (editMode == QLatin1String("bsby_modi")) {
        db::Dataset& q = F_DataModule->Q_Tempspxf;
        const double cost = q.fieldByName(QStringLiteral("ts_dj")).asFloat();
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_sl=:sl,ts_zje=:zje,ts_note=:note where id=:id"),
                         db::Params::of({{"sl", qty}, {"zje", roundTo(cost * qty, totalDecimals())}, {"note", note},
                                         {"id", q.fieldByName(QStringLiteral("id")).asInteger()}}));
    } else if (editMode == QLatin1String("bsby_modish")) {
        updateLine(true);
    }
    accept();
}
