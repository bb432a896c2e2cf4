/*
 * Edits the head of a pending document on behalf of whichever trade window opened the dialog.
 * modiDateFlag picks that window from the setup, and FormActivate fills the boxes from the current
 * row of Q_Shdj and stores its date and number as the reference for later edits. A date change
 * passes through pickerState and then settles the number, which is the stored one again when the
 * date returns to its old value. Saving gathers the boxes into one HeadChange and lets the calling
 * window write it. FormActivate therefore has to run before any editing or saving.
 */
#include "coreui/modidateparty.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/docframe.h"
#include "coreui/inputrules.h"
#include "coreui/statframe.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }
// findText answers -1 for a text that is not listed, which clears the selection instead of keeping
// an earlier one; FormActivate and btnSaveClick test for that negative index.
void selectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }
}  // namespace

namespace headdate {

// Both pointers are assigned in here, so a caller can connect to the date box only after this
// call.
void addNumberAndDate(QGridLayout* grid, QLabel*& number, QDateEdit*& date)
{
    grid->addWidget(new QLabel(QStringLiteral("单号：")), 0, 0);
    number = new QLabel;
    number->setObjectName(QStringLiteral("gldjh"));
    grid->addWidget(number, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("开单日期：")), 1, 0);
    date = dateBox(QStringLiteral("dateCg"));
    grid->addWidget(date, 1, 1);
}

void addSaveExit(QDialog* dialog, QVBoxLayout* layout, QPushButton*& save, const QString& saveName,
                 const QString& saveCaption, QPushButton*& exit, const QString& exitName,
                 const std::function<void()>& run)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    save = new QPushButton(saveCaption);
    save->setObjectName(saveName);
    exit = new QPushButton(QStringLiteral("退出(Esc)"));
    exit->setObjectName(exitName);
    h->addWidget(save);
    h->addWidget(exit);
    // The layout already belongs to the dialog, so adding the row to it also gives the two
    // parentless buttons their parent and owner.
    layout->addLayout(h);
    // The dialog is the context object: once it is destroyed the connection goes too, and run
    // cannot be called with a dangling capture.
    QObject::connect(save, &QPushButton::clicked, dialog, run);
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
}

QString load(QDateEdit* box, const TF_DocFrame& w)
{
    // Without the block, setDate would signal dateChanged into dateCgChange while oldDate and
    // oldNumber still belong to the head shown before.
    const QSignalBlocker quiet(box);
    // Only the first ten characters count, so a stored value with a time behind its date still
    // parses.
    box->setDate(QDate::fromString(
        F_DataModule->Q_Shdj.fieldByName(w.def().headDate).asString().left(10), QStringLiteral("yyyy-MM-dd")));
    return box->date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString numberFor(const TF_DocFrame* w, const QDateEdit* box, const QString& oldDate, const QString& oldNumber)
{
    // The comparison with oldDate is one of texts, so both sides must be in the yyyy-MM-dd form
    // that load also uses. Without a window there is no document kind to draw a number for, and
    // the old number stands.
    const QString d = box->date().toString(QStringLiteral("yyyy-MM-dd"));
    return !w || d == oldDate ? oldNumber : docs::freshNumber(w->def(), d);
}

bool apply(QDialog* dialog, TF_DocFrame& w, const QString& oldNumber, const docs::HeadChange& change, QLabel* number)
{
    // The row's id and its old number go along together with the change, so the window is told
    // both which head is meant and which number the dialog last saw on it.
    const docs::ChangeOutcome o =
        w.changePendingHead(F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger(), oldNumber, change);
    if (o.declined || !o.ok()) {
        if (o.declined || o.stale)
            dialog->close();
        return false;
    }
    // Reached only after success; a refused change leaves the label as it was.
    number->setText(o.number);
    return true;
}

}  // namespace headdate

TF_ModiDateParty::TF_ModiDateParty(const Setup& s, QWidget* parent)
    : QDialog(parent), m_setup(s), m_party(partySourceOf(s.party))
{
    setWindowTitle(QStringLiteral("修改开单日期"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    headdate::addNumberAndDate(g, gldjh, dateCg);
    comCk2 = new QComboBox;
    comCk2->setObjectName(QStringLiteral("comCk2"));
    comParty = new QComboBox;
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    // Rows 0 and 1 are taken by number and date, 4 and 5 by handler and note. With partyFirst the
    // party gets row 2 and the warehouse row 3, otherwise the other way round.
    const int partyRow = s.partyFirst ? 2 : 3, warehouseRow = s.partyFirst ? 3 : 2;
    g->addWidget(new QLabel(s.warehouseLabel), warehouseRow, 0);
    g->addWidget(comCk2, warehouseRow, 1);
    g->addWidget(new QLabel(m_party.noun + QStringLiteral("名称：")), partyRow, 0);
    g->addWidget(comParty, partyRow, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人：")), 4, 0);
    g->addWidget(comUser, 4, 1);
    if (s.withNote) {
        g->addWidget(new QLabel(QStringLiteral("备注：")), 5, 0);
        tnote = new QLineEdit;
        tnote->setObjectName(QStringLiteral("tnote"));
        g->addWidget(tnote, 5, 1);
    }
    g->setColumnStretch(1, 1);
    // The labels and combos placed in g had no parent so far; v is installed on this dialog, so
    // joining the layouts makes the dialog own them.
    v->addLayout(g);
    v->addStretch();
    headdate::addSaveExit(this, v, btnSave, QStringLiteral("btnSave"), QStringLiteral("保存(F5)"), btnExit,
                          QStringLiteral("btnExit"), [this] { btnSaveClick(); });
    // dateChanged also fires when code sets the date, for example when dateCgExit puts the old one
    // back; editingFinished comes with Enter or the loss of focus.
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(dateCg, &QDateEdit::editingFinished, this, [this] { dateCgExit(); });
}

// The first entry whose key equals modiDateFlag wins. The pointer leads into m_setup.callers, so
// it holds only while that list is left unchanged.
const TF_ModiDateParty::Caller* TF_ModiDateParty::caller() const
{
    for (const Caller& c : m_setup.callers)
        if (c.entryKey == modiDateFlag)
            return &c;
    return nullptr;
}

// Null when no caller matches, when its window is not registered, or when the cast finds something
// other than a TF_DocFrame. Callers have to test for it.
TF_DocFrame* TF_ModiDateParty::window() const
{
    const Caller* c = caller();
    if (!c || !Forms::isRegistered(c->window))
        return nullptr;
    return qobject_cast<TF_DocFrame*>(Forms::byClassName(c->window));
}

// Refills everything on each activation, because the same dialog object serves one head after
// another. Without a window the boxes keep their former content, and btnSaveClick will just close
// the dialog.
void TF_ModiDateParty::FormActivate()
{
    pickerState = QStringLiteral("0");
    TF_DocFrame* w = window();
    if (!w)
        return;
    db::Dataset& h = F_DataModule->Q_Shdj;
    gldjh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    headdate::load(dateCg, *w);
    oldNumber = gldjh->text();
    fillOperatorWarehouses(comCk2, false);
    selectText(comCk2, h.fieldByName(QStringLiteral("ck_name")).asString());
    fillKeyedComboWhere(comParty, m_party.table, m_party.name, m_party.code, QStringLiteral("id"),
                        m_party.forbid.isEmpty() ? QString() : QStringLiteral("where %1=0").arg(m_party.forbid),
                        QString());
    selectText(comParty, h.fieldByName(m_party.name).asString());
    // A warehouse or party that is not offered falls back to the first entry; an empty list stays
    // at -1 and is refused on saving. The handler filled below gets no such fallback, so an
    // unlisted one must be chosen by hand.
    for (QComboBox* c : {comCk2, comParty})
        if (c->currentIndex() < 0 && c->count())
            c->setCurrentIndex(0);
    fillKeyedComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                        QStringLiteral("id"),
                        m_setup.handlerWhere.isEmpty() ? w->kind().handlerFilter : m_setup.handlerWhere, QString());
    selectText(comUser, h.fieldByName(QStringLiteral("u_name")).asString());
    if (tnote)
        tnote->setText(h.fieldByName(w->def().headNote).asString());
    // Taken from the box rather than the dataset, so that it has the very format numberFor
    // compares with.
    oldDate = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    // the kept dialog opens on the date every time, not only the first
    dateCg->setFocus(Qt::OtherFocusReason);
}

void TF_ModiDateParty::dateCgChange()
{
    // the date now shown draws its own number
    if (askFutureDateOnce(dateCg, pickerState, oldDate))
        dateCgExit();
}

void TF_ModiDateParty::dateCgCloseUp()
{
    // Only a "1" in pickerState replaces the chosen date when the calendar closes; with "0" it
    // stands.
    if (pickerState == QLatin1String("1"))
        dateCg->setDate(m_setup.closeUpToToday ? Clock::today() : QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    pickerState = QStringLiteral("0");
}

// Settles the date before the number: a date marked by "1" goes back to oldDate first, and
// numberFor then finds the dates equal and returns oldNumber. The state is reset after setDate, so
// the dateChanged signal this may fire still sees "1".
void TF_ModiDateParty::dateCgExit()
{
    if (pickerState == QLatin1String("1"))
        dateCg->setDate(QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    pickerState = QStringLiteral("0");
    gldjh->setText(headdate::numberFor(window(), dateCg, oldDate, oldNumber));
}

bool TF_ModiDateParty::btnSaveClick()
{
    const Caller* from = caller();
    TF_DocFrame* w = window();
    if (!from || !w) {
        close();
        return false;
    }
    dateCgExit();   // F5 from the date: the number of the date shown
    // a document whose party, warehouse or handler is no longer listed
    // cannot be given an empty one
    if (comParty->currentIndex() < 0 || comCk2->currentIndex() < 0 || comUser->currentIndex() < 0) {
        // If several boxes are empty only one message appears, handler before party before
        // warehouse.
        showMessage(comUser->currentIndex() < 0    ? QStringLiteral("请选择经办人！")
                    : comParty->currentIndex() < 0 ? w->kind().partySource.missingMessage()
                                                   : QStringLiteral("请选择仓库！"));
        return false;
    }
    docs::HeadChange change;
    change.date = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    change.number = gldjh->text();
    change.party = getCxComboKey(comParty, comParty->currentIndex());
    change.warehouse = getCxComboKey(comCk2, comCk2->currentIndex());
    change.handler = getCxComboKey(comUser, comUser->currentIndex());
    if (tnote)
        change.note = sanitizeSql(tnote->text().trimmed());
    // The number and date of the entry page travel with the change beside those of the pending
    // head; which date applies depends on the caller's entryToday.
    change.entryNumber = w->entry->jsn->text();
    change.entryDate = from->entryToday ? today() : w->docDate();
    // the new warehouse must hold the goods (asked before anything is written)
    if (!headdate::apply(this, *w, oldNumber, change, gldjh))
        return false;
    close();
    return true;
}

// F5 is consumed here; other keys go to QDialog, whose own handling of Escape gives the exit
// button its caption.
void TF_ModiDateParty::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
