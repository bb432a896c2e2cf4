#pragma once
#include "core/dockinds.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The document service: every write a document window makes to a document
// head, its lines, the stock ledger, the stock rows and the balances goes
// through here (window folders write none of those tables). The kind of the
// document is its row of the table of kinds (dockinds.h).
//
// Rules of every call:
// - It runs as one transaction (db::Transaction, which begins immediate, so
//   it holds the book's write lock) on the connection accountDb() answers,
//   as the operator curAdminName; a caller's open transaction is joined.
// - It shows nothing. A refusal comes back as text in Outcome with nothing
//   written; the window shows it once the call has returned, so no message
//   box is ever open while the write lock is held.
// - Questions to the operator are asked through an Ask callback before the
//   transaction opens; what they were about is read again inside, and a
//   change since refuses.
// - A write to a pending document checks inside its transaction that its
//   head is still there, pending (status 0) and under the number shown;
//   otherwise it refuses with Outcome::stale set, and the window refreshes
//   its page.
// - Lines move to another number only when they belong to no head (the
//   operator's draft) or to the operator's own pending head being moved; a
//   number held by another head is never taken over.
// - Database errors propagate (db::DbError) with nothing written.

namespace docs {

struct Outcome {
    QString refusal;          // why nothing was written; empty when done
    bool stale = false;       // the document changed under the window: refresh the page
    bool declined = false;    // the operator answered No to a question
    bool gone = false;        // the pending head went with its last line
    QString number;           // the number the document stands under afterwards
    qint64 id = 0;            // the head (saving, approving) or line (adding) written
    bool ok() const { return refusal.isEmpty() && !declined; }
};

// Nothing written, and why; stale when the document changed under the window.
inline Outcome refused(const QString& text, bool stale = false)
{
    Outcome o;
    o.refusal = text;
    o.stale = stale;
    return o;
}

// A question to the operator (asked before any transaction opens); true
// goes on.
using Ask = std::function<bool(const QString& question)>;

// The document a line edit goes to: the operator's draft (lines under a
// provisional number, no head yet) or a pending document as a pending page
// shows it (its head's id and number).
struct Doc {
    QString number;
    qint64 headId = 0;   // 0: the draft (for approve: the head found under the number)
    static Doc draft(const QString& number) { return {number, 0}; }
    static Doc pending(qint64 headId, const QString& number) { return {number, headId}; }
    bool isDraft() const { return headId == 0; }
};

// One line as entered.
struct Line {
    QString goods;
    double price = 0, qty = 0, amount = 0;
    QString remark;      // t_ph
    QVariantMap extra;   // further line columns of the kind (sales: ls_cbj ...)
};

// --- what the book can keep ----------------------------------------------
// Every write below refuses, with nothing written, a figure that is no
// number (NaN, infinite) or beyond what the book keeps (the number reader's
// range), a head date that is no day of the calendar, and a line amount or
// document total that would leave that range once written (a product of
// two figures that each fit may not). Approval refuses a document stored
// with such a date or figure. The texts name the goods and the figure.

// Why the line cannot be written as it is (its price, quantity, amount and
// numeric further columns); empty when it can. Windows that stage lines in
// the operator's work rows check them with it before writing.
QString lineRefusal(const DocKindDef& k, const Line& line);
struct Head;
// Why the head cannot be saved as it is (date, paid, due, numeric further
// columns); empty when it can.
QString headRefusal(const DocKindDef& k, const Head& h);

// --- draft lines --------------------------------------------------------

// The operator's lines under the number: sum of amounts, and the number of
// goods lines (the discount line "00000000" not counted).
double draftTotal(const DocKindDef& k, const QString& number, bool skipDiscountLine);
int draftGoodsCount(const DocKindDef& k, const QString& number);
// A number for the date that neither heads nor lines of the kind use.
QString freshNumber(const DocKindDef& k, const QString& date);
// Whether the number is the operator's own: no head holds it, and a
// payment of the operator's was taken under it or else no other operator's
// payment or lines carry it.
bool numberIsOwn(const DocKindDef& k, const QString& number);
// The operator whose scan-to-pay record holds the number (kinds with
// paymentsHoldNumbers, while no head holds it); empty when none does.
QString paymentHolder(const DocKindDef& k, const QString& number);
// The number of the operator's latest unsaved draft that a payment was
// taken for or is waiting for its query; empty when there is none.
QString paidDraft(const DocKindDef& k);
// The number when it is the operator's own; else a fresh one for the date,
// the operator's draft lines moved to it.
QString ensureOwnNumber(const DocKindDef& k, const QString& number, const QString& date);
// Moves the operator's draft lines from one number to another (none when a
// head of the operator holds the old number: the lines are that
// document's). Answers the number of lines moved.
int moveDraftLines(const DocKindDef& k, const QString& from, const QString& to);
// The draft's number for writing lines: ensureOwnNumber.
// Adds a line to the draft (Outcome: number used, line id).
Outcome addDraftLine(const DocKindDef& k, const QString& number, const QString& date, const Line& line);
// One more of the goods (barcode entry): its last draft line's quantity
// goes up by one, or a line of one at the price is added.
// A kind with a discount rate or a cost keeps them right: a new line gets
// rate 1 and the extra columns (its cost), a line that grows its amount at
// its rate and its total cost at its cost.
Outcome addOneOfGoods(const DocKindDef& k, const QString& number, const QString& date, const QString& goods,
                      double price, const QVariantMap& extra = {});
// Issues a kit: one line per component of the bill of materials (jxc_plxx,
// in its order) for qty kits, at the component's preset sale price, rate 1
// and the warehouse's cost (the goods' average where the warehouse has no
// stock row). Refused with nothing written for a quantity not above zero or
// a kit without components.
Outcome addKitLines(const DocKindDef& k, const Doc& d, const QString& date, const QString& kit, double qty,
                    const QString& warehouse);
// Where the operator's work rows (jxc_tempspxf) hold the value of each line
// column role: pickers and imports of every kind stage by this one layout
// and addBasketLines copies by it, so a kind's roles alone decide what its
// lines get.
struct StagedRole {
    QString DocKindDef::*role;
    QString staging;
};
const QList<StagedRole>& stagedRoles();
// The work-row column of a role (&DocKindDef::lineBookQty: "ts_je").
QString stagingColumn(QString DocKindDef::*role);
// Copies the operator's work rows (jxc_tempspxf: the basket or an import)
// into the document's lines, every role the kind has from its staging
// column, then empties them. skipHeldGoods: goods the document holds are
// not copied again; importVerdicts: only rows whose verdict is 0 or 1 (in
// ts_dzl, or in ghs_sn when the kind stages a role in ts_dzl). A kind with
// repeatedGoodsRefusal refuses, with nothing written, rows whose goods the
// document holds or the rows hold twice.
struct BasketCopy {
    bool skipHeldGoods = false;
    bool importVerdicts = false;
};
Outcome addBasketLines(const DocKindDef& k, const Doc& d, const QString& date, const BasketCopy& how = {});
// Copies the lines of another document (a whole receipt or sale returned)
// into the draft, with every line role both kinds have.
Outcome addDraftLinesFrom(const DocKindDef& k, const QString& number, const QString& date, const DocKindDef& from,
                          const QString& fromNumber);
// A return of the kind (returnOf) against every line of the approved
// document fromNumber that is still outstanding: one line per such line
// with what is left of it (less what returns not yet approved hold), at
// its price. replaceDraft first drops the operator's draft lines.
Outcome addOutstandingLines(const DocKindDef& k, const Doc& d, const QString& date, const QString& fromNumber,
                            bool replaceDraft);
// Releases from return what is outstanding on the approved document's
// lines (lineReleased): the department keeps it as consumed.
Outcome releaseOutstanding(const DocKindDef& k, const QString& number);
// Drops the operator's draft lines under the number (not a saved head's).
void dropDraft(const DocKindDef& k, const QString& number);

// --- lines of a draft or a pending document -----------------------------

enum class LineField { Price, Qty, Rate };
// A price, quantity or discount rate typed into a line; the amount follows
// (price × quantity × rate where the kind has a rate; rounded to the total
// decimals with cs_zjews, else to the money decimals), and with the
// quantity the total cost where the kind keeps one.
Outcome setLineValue(const DocKindDef& k, const Doc& d, qint64 lineId, LineField field, double value);
// The sign a figure typed into a goods line keeps (the discount line keeps
// its own): a price never below zero, the quantity as the kind says, a
// discount rate above zero. The windows read what is typed with it and the
// lines written are held to it.
numberinput::Sign lineFieldSign(const DocKindDef& k, LineField field);
// The field as a message names it ("单价", "数量", "打折率").
QString lineFieldWord(LineField field);
// The line dialog's values (with the kind's further columns in extra);
// takeOver makes the operator the line's owner.
Outcome updateLine(const DocKindDef& k, const Doc& d, qint64 lineId, const Line& line, bool takeOver);
// Deletes the line. The last line of a pending document takes its head
// with it (Outcome::gone).
Outcome deleteLine(const DocKindDef& k, const Doc& d, qint64 lineId);
// What deleteLine would refuse as the book stands now (stale set where the
// line changed since the window read it); an ok Outcome when it would
// delete. One transaction that writes nothing: a window asks it before its
// question, so a removal that cannot be made is not asked about first.
Outcome deleteLineRefusal(const DocKindDef& k, const Doc& d, qint64 lineId);

// --- pending documents --------------------------------------------------

struct Head {
    QString party, warehouse, secondWarehouse, handler, date, note;
    std::optional<QString> externalNumber;   // written only by the windows that have the box
    double paid = 0;            // as shown (returns are stored negative)
    int settlement = 1;         // index of the settlement combo; 0 "按实付款结算"
    std::optional<double> due;  // as shown; default: the draft's total
    QVariantMap extra;          // further head columns of the kind
    bool logPending = true;     // writes the pendingLog line
    // A whole return: the kind and number of the document returned, marked
    // returned (its headReturned) in the same transaction.
    const DocKindDef* returnedKind = nullptr;
    QString returnedNumber;
};
// Saves the draft under a head, pending: the number for saving (a fresh one
// with the draft's lines when another head or another operator's lines
// hold it; refused when the operator's own head does: the lines are that
// document's), the head, with settlement 0 the lines balanced to the paid
// amount, and the log line counting the goods lines.
Outcome savePending(const DocKindDef& k, const QString& draftNumber, const Head& h);
// Due and paid of the pending head from its lines (what a pending page
// shows after its lines changed); keepPaidOnAccount keeps the paid amount
// of a head settled to the account (settlement 1).
Outcome refreshPendingTotals(const DocKindDef& k, const Doc& d, bool keepPaidOnAccount);
// Deletes the pending head and its lines (only the head owner's lines when
// other heads share the number).
Outcome deletePending(const DocKindDef& k, const Doc& d);

// A pending document's new date, party, warehouse and handler. The number
// proposed (the old one, or one drawn for a new date) is kept only when it
// carries the new date and nobody else uses it. The draft of the entry page
// is given a fresh number in the same transaction.
struct HeadChange {
    QString date, number, party, warehouse, handler;
    std::optional<QString> note;      // written only when given
    QString entryNumber, entryDate;   // the entry page's draft
    // Only the date changes (the stock documents' dialog): the warehouse
    // stays, and its stock is not checked again.
    bool dateOnly = false;
};
struct ChangeOutcome : Outcome {
    QString entryNumber;   // the entry page's new number
};
ChangeOutcome changePending(const DocKindDef& k, const Doc& d, const HeadChange& c, const Ask& ask);

// --- approval -----------------------------------------------------------

struct Approval {
    bool withAmounts = false;   // the approval dialog's paid amount, settlement and note apply
    double paid = 0;            // as shown (returns are stored negative)
    int settlement = -1;        // -1 keeps the stored settlement
    QString note;
};
// Approves the pending document: with a head id that head (wherever
// renumbering put it), else the head under the number. One transaction:
// duplicate pending heads renumbered, the head edited, the lines balanced
// (settlement 0 from the dialog), the document posted (postApproval).
// A refusal writes nothing, the renumbering included. The stock question
// (approveStockCheck) is asked before.
Outcome approve(const DocKindDef& k, const Doc& d, const Approval& a, const Ask& ask);
// Resolves heads that share a number: the calling operator's pending copy
// keeps it unless an approved head holds it; every other operator's pending
// copy moves with its lines to a fresh number. Answers the number under
// which the calling operator's document stands afterwards. Joins the
// caller's transaction.
QString renumberDuplicates(const DocKindDef& k, const QString& number);

// --- un-approval (uncheck.cpp) -------------------------------------------

// Un-approves the approved document: the right, the approved state, the
// later-business check of stocktakes and the kind's stock check are read
// (a stock question and, with confirm, "确认吗？" asked) before the
// transaction; inside, the state is read again (still approved, the same
// head) and a change refuses. Then the stock and goods totals are undone,
// the ledger rows deleted, the pairs recalculated, the balance chain
// re-chained, the head set back to pending and the log written.
Outcome unapprove(const DocKindDef& k, const QString& number, const Ask& ask, bool confirm = true);

}  // namespace docs
