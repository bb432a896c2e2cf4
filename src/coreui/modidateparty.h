#pragma once
#include "coreui/partyfinder.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TF_DocFrame;
namespace docs { struct HeadChange; }

// What the date dialogs of pending heads share (this one and the stock
// documents' date-only dialog).
namespace headdate {
// The rows "单号：" (gldjh) and "开单日期：" (dateCg) at the top of the grid.
void addNumberAndDate(QGridLayout* grid, QLabel*& number, QDateEdit*& date);
// The save and exit buttons, right-aligned under the form: save runs the
// routine, exit rejects the dialog.
void addSaveExit(QDialog* dialog, QVBoxLayout* layout, QPushButton*& save, const QString& saveName,
                 const QString& saveCaption, QPushButton*& exit, const QString& exitName,
                 const std::function<void()>& run);
// The selected pending head's date put in the box without a change
// signalled; answers it as "yyyy-MM-dd".
QString load(QDateEdit* box, const TF_DocFrame& w);
// The number a date gives: the head's own for its own date, else a fresh
// one of the kind.
QString numberFor(const TF_DocFrame* w, const QDateEdit* box, const QString& oldDate, const QString& oldNumber);
// Moves the selected pending head by the change and shows its number. On
// a refusal the dialog closes when the question was declined or the head
// changed elsewhere, else stays open to be mended.
bool apply(QDialog* dialog, TF_DocFrame& w, const QString& oldNumber, const docs::HeadChange& change, QLabel* number);
}  // namespace headdate

// Changes the date, party, warehouse and handler (and, for some kinds, the
// note) of the pending head
// selected on its window's pending page ("修改开单日期"). A new date gives
// the document a number of that date. The trade windows' date dialogs are
// this one with their callers and captions.
class TF_ModiDateParty : public QDialog {
    Q_OBJECT
public:
    struct Caller {
        QString entryKey;    // modiDateFlag while the dialog is open ("cgjh")
        QString window;      // the caller's class name ("TF_Cgjh")
        bool entryToday;     // the entry page's fresh number is drawn for today
    };
    // What the windows' dialogs differ in. The party row follows from the
    // party kind: "<noun>名称：", its master data (forbidden ones left out).
    struct Setup {
        QList<Caller> callers;
        PartyType party = PartyType::None;
        QString warehouseLabel;   // "进货仓库："
        // the handlers offered ("where u_jy=0 and  (u_xs<>0 or u_cg<>0)");
        // empty: those of the caller's entry page (DocKind::handlerFilter)
        QString handlerWhere;
        bool partyFirst = false;  // the party row above the warehouse row
        // closing the calendar after a refused future date: today (else the head's date)
        bool closeUpToToday = false;
        // the head's note is shown and written back (备注)
        bool withNote = false;
    };
    TF_ModiDateParty(const Setup& s, QWidget* parent = nullptr);
    QLabel* gldjh;
    QDateEdit* dateCg;
    QComboBox *comCk2, *comParty, *comUser;
    QLineEdit* tnote = nullptr;   // only with Setup::withNote
    QPushButton *btnSave, *btnExit;

    QString oldNumber, oldDate;
    QString pickerState = QStringLiteral("0");

    Q_INVOKABLE void FormActivate();
    void dateCgChange();
    void dateCgCloseUp();
    void dateCgExit();
    // True when the document was written.
    bool btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    const Caller* caller() const;
    TF_DocFrame* window() const;
    Setup m_setup;
    PartySource m_party;
};
