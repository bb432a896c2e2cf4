/*
 * Loads, checks and writes back the quantity and note of one loss or overflow line. FormActivate
 * fills the fields from the dataset that editMode points to; btnOKClick turns the same editMode
 * into an EditedLine, builds the line anew with TF_Bsby::line and hands it to the document window
 * to store.
 */
#include "stock/bsby_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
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
    // The start value for a new basket row ("bsby_add"), which has nothing to load; the three
    // modes below overwrite it.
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
    // the line is priced at the warehouse's cost (a new row: as it stands now)
    const EditedLine edited = editedLine(editMode);
    // Null for a new basket row; the goods then come from the dialog's own field.
    db::Dataset* row = w->editedRow(edited);
    const QString goods = row ? row->fieldByName(QStringLiteral("g_sn")).asString() : gsn->text();
    // An existing line keeps the price stored on it, even if the warehouse's cost has changed
    // since. The basket calls that price ts_dj, the document lines dj.
    const double cost = row ? row->fieldByName(edited == EditedLine::BasketRow ? QStringLiteral("ts_dj") : QStringLiteral("dj")).asFloat()
                            : Forms::get<TF_Bsby_Add>()->cost(goods);
    const docs::Line line = TF_Bsby::line(k, goods, qty, cost, note);
    // A line that does not fit leaves the dialog open with its input.
    if (!lineFits(k, line))
        return;
    w->writeEdited(edited, line);
    accept();
}
