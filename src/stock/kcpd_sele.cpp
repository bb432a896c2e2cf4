/*
 * Asks for the counted quantity of one goods and writes it to the line that editMode names.
 * Activation loads the goods and proposes a count; confirming rebuilds the line with
 * TF_Kcpd::countedLine and hands it to the stocktake window. An existing line keeps its book and
 * cost, so only the count and the difference derived from it change.
 */
#include "stock/kcpd_sele.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const DocKindDef& stocktake() { return dockinds::byKey(QStringLiteral("PD")); }
}  // namespace

TF_Kcpd_Sele::TF_Kcpd_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("盘点商品设置"), false, parent, LineHistory::of(stocktake()))
{
    tsl->setMaxLength(9);
    for (QWidget* w : {static_cast<QWidget*>(tgpjjj), static_cast<QWidget*>(lprice), static_cast<QWidget*>(tnote),
                       static_cast<QWidget*>(lnote)})
        w->hide();
}

void TF_Kcpd_Sele::FormActivate()
{
    seleLoading = QStringLiteral("1");
    showServedGoods(Forms::get<TF_Kcpd>());
    // transfer and stocktake lines keep no remark
    tnote->hide();
    lnote->hide();
    gscjj->hide();
    lscjj->hide();
    tgpjjj->hide();
    // The stock quantity is the proposal for a new row. The three editing modes below replace it
    // with the count already on the line, which a basket row holds in ts_sl and a document line in
    // pd_sl.
    tsl->setValue(stockQty());
    if (editMode == QLatin1String("kcpd"))
        tsl->setValue(F_DataModule->Q_Kcpdsp.fieldByName(QStringLiteral("pd_sl")).asFloat());
    else if (editMode == QLatin1String("kcpd_modi"))
        tsl->setValue(F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("ts_sl")).asFloat());
    else if (editMode == QLatin1String("kcpd_modish"))
        tsl->setValue(F_DataModule->Q_Shsp.fieldByName(QStringLiteral("pd_sl")).asFloat());
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Kcpd_Sele::btnOKClick()
{
    const double qty = tsl->value();
    // Zero is accepted, since a count may find nothing left of the goods.
    if (qty < 0) {
        showMessage(QStringLiteral("数量不能为负数！"));
        return;
    }
    TF_Kcpd* w = Forms::get<TF_Kcpd>();
    // the line keeps the book quantity and cost it was picked with (a new
    // row: as they stand now); approval reads them again from the stock
    const EditedLine edited = editedLine(editMode);
    // A null row means there is no line yet, and book and cost are then looked up afresh.
    db::Dataset* row = w->editedRow(edited);
    const bool staged = edited == EditedLine::BasketRow;
    auto* picker = Forms::get<TF_Kcpd_Add>();
    // A basket row holds the book quantity in ts_je and the cost in ts_dj, whatever those fields
    // hold for other kinds. A line counted at 8 against a book of 10 and corrected to 9 still
    // compares with 10, a difference of -1.
    const auto [book, cost] =
        row ? QPair<double, double>{row->fieldByName(staged ? QStringLiteral("ts_je") : QStringLiteral("kc_sl")).asFloat(),
                                    row->fieldByName(staged ? QStringLiteral("ts_dj") : QStringLiteral("pd_dj")).asFloat()}
            : TF_Kcpd::bookAndCost(gsn->text(), picker->addCkSn, picker->servedDate());
    const docs::Line line =
        TF_Kcpd::countedLine(row ? row->fieldByName(QStringLiteral("g_sn")).asString() : gsn->text(), qty, book, cost);
    // A line that does not fit is not written, and the dialog stays open with the entered count.
    if (!lineFits(w->def(), line))
        return;
    w->writeEdited(edited, line);
    accept();
}
