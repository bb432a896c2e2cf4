#include "coreui/docframe.h"

#include "core/bookvalues.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/payrecords.h"

#include "platform/ui/ui.h"

#include <QDateTimeEdit>
#include <QLabel>

#include <algorithm>

// The frame's writes of documents and lines, all through the document
// service: numbering the operator's lines, dropping them, and the pending
// page's edits and deletions. Refusals are shown once the service's
// transaction has ended.

void TF_DocFrame::moveOwnLines(const QString& from, const QString& to) { docs::moveDraftLines(def(), from, to); }

QString TF_DocFrame::freshNumber(const QString& date) const { return docs::freshNumber(def(), date); }

QString TF_DocFrame::ensureOwnNumber()
{
    const QString old = entry->jsn->text();
    const QString own = docs::ensureOwnNumber(def(), old, docDate());
    if (own != old) {
        entry->jsn->setText(own);
        openGridViewData(own);
    }
    return own;
}

QString TF_DocFrame::numberForSave(const QString& number) { return docs::ensureOwnNumber(def(), number, docDate()); }

void TF_DocFrame::dropEntryLines() { docs::dropDraft(def(), entry->jsn->text()); }

void TF_DocFrame::dateCgExit()
{
    dateCgCloseUp();
    try {
        const QString old = entry->jsn->text();
        const QString fresh = freshNumber(docDate());
        if (old.mid(2, 6) == fresh.mid(2, 6) && docs::numberIsOwn(def(), old))
            return;   // same day and still free: keep the number
        if (docs::paymentHolder(def(), old) == curAdminName)
            return;   // money was taken under this number: the sale keeps it
        moveOwnLines(old, fresh);
        entry->jsn->setText(fresh);
        openGridViewData(fresh);
        updateBottomJe();
    } catch (const std::exception&) {
        // an unreadable date keeps the old number
    }
}

bool TF_DocFrame::lineWriteDone(const docs::Outcome& o, bool pending)
{
    if (o.ok())
        return true;
    showMessage(o.refusal);   // the transaction has ended
    if (pending)
        searchPending();
    else
        openGridViewData(entry->jsn->text());
    return false;
}

bool TF_DocFrame::writeLine(bool pending, const docs::Line& line)
{
    db::Dataset& q = servedLines(pending);
    const docs::Outcome o =
        docs::updateLine(def(), servedDoc(pending), q.fieldByName(QStringLiteral("id")).asInteger(), line, pending);
    if (!lineWriteDone(o, pending))
        return false;
    q.requery();
    if (pending)
        updateCheckShdjYfje();
    return true;
}

void TF_DocFrame::updateCheckShdjYfje()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
    const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
    const docs::Outcome o =
        docs::refreshPendingTotals(def(), docs::Doc::pending(id, number), isTrue(sysParams.*m_kind.paidKept));
    if (!lineWriteDone(o, true))
        return;
    h.requery();
    h.locate(QStringLiteral("id"), id);
}

std::optional<double> readLineCell(const DocKindDef& k, docs::LineField field, const QString& text)
{
    const numberinput::Sign sign = docs::lineFieldSign(k, field);
    QString why;
    const std::optional<double> v = readTyped(text, sign, &why, docs::lineFieldWord(field));
    if (!v) {
        showMessage(why + QStringLiteral("！"));
        return std::nullopt;
    }
    if (const QString empty = bookvalues::signRefusal(docs::lineFieldWord(field), *v, sign); !empty.isEmpty()) {
        showMessage(empty);
        return std::nullopt;
    }
    return v;
}

void TF_DocFrame::setChange(bool pending, docs::LineField field, const QString& text)
{
    db::Dataset& q = servedLines(pending);
    if (!q.active() || q.isEmpty())
        return;
    const std::optional<double> typed = readLineCell(def(), field, text);
    if (!typed)
        return;
    // a rate below the floor goes back to none, with the reason said
    const double v = field == docs::LineField::Rate && !rateAllowed(*typed) ? 1 : *typed;
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    const docs::Outcome o = docs::setLineValue(def(), servedDoc(pending), id, field, v);
    if (!lineWriteDone(o, pending))
        return;
    q.requery();
    if (pending)
        updateCheckShdjYfje();   // reopens the head, and with it its lines
    else
        updateBottomJe();
    if (q.active())
        q.locate(QStringLiteral("id"), id);
}

void TF_DocFrame::lineEdited(bool pending, const QString& field, const QString& text)
{
    if (field == def().linePrice)
        setChange(pending, docs::LineField::Price, text);
    else if (field == def().lineQty)
        setChange(pending, docs::LineField::Qty, text);
    else if (!def().lineRate.isEmpty() && field == def().lineRate)
        setChange(pending, docs::LineField::Rate, text);
}

docs::Outcome TF_DocFrame::deleteLineAsked(bool pending)
{
    const qint64 line = servedLines(pending).fieldByName(QStringLiteral("id")).asInteger();
    // told why at once, not asked to confirm a removal that cannot be made
    const docs::Outcome tried = docs::deleteLineRefusal(def(), servedDoc(pending), line);
    if (!tried.ok())
        return tried;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！"))) {
        docs::Outcome no;
        no.declined = true;
        return no;
    }
    return docs::deleteLine(def(), servedDoc(pending), line);
}

void TF_DocFrame::btnDeleClick()
{
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!q.active() || q.isEmpty())
        return;
    const docs::Outcome o = deleteLineAsked(true);
    if (o.declined || !lineWriteDone(o, true))
        return;
    if (!o.gone) {
        q.requery();
        updateCheckShdjYfje();
    } else {
        searchPending();
    }
}

void TF_DocFrame::btn_DeleClick()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    // told why at once, not asked to confirm a deletion that cannot be (core asks again)
    if (def().paymentsHoldNumbers)
        if (const QString why = payrecords::heldRefusal(h.fieldByName(QStringLiteral("gl_djh")).asString(),
                                                        QStringLiteral("删除"));
            !why.isEmpty()) {
            showMessage(why);
            return;
        }
    if (Ui::get().ask(QStringLiteral("您确定要删除“待审核”单据吗！"))) {
        const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
        const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
        // only this pending head, with its lines (the head owner's only
        // when other heads share the number)
        const docs::Outcome o = docs::deletePending(def(), docs::Doc::pending(id, number));
        if (!o.ok())
            showMessage(o.refusal);   // the transaction has ended
    }
    searchPending();
}

docs::ChangeOutcome TF_DocFrame::changePendingHead(qint64 id, const QString& oldNumber, const docs::HeadChange& change)
{
    const docs::ChangeOutcome o = docs::changePending(def(), docs::Doc::pending(id, oldNumber), change,
                                                      [](const QString& q) { return Ui::get().ask(q); });
    if (o.declined)
        return o;
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        if (o.stale)
            searchPending();
        return o;
    }
    entry->jsn->setText(o.entryNumber);
    searchPending();
    F_DataModule->Q_Shdj.locate(QStringLiteral("id"), o.id);
    setShspList();
    openGridViewData(entry->jsn->text());
    updateBottomJe();
    return o;
}
