#pragma once
#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TF_DocFrame;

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
    struct Setup {
        QList<Caller> callers;
        QString partyLabel, warehouseLabel;
        // the party combo: table, shown and key columns (the shown one is
        // also the pending head's), its filter; the handlers' filter
        QString partyTable, partyName, partyKey, partyWhere, handlerWhere;
        bool partyFirst = false;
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
};
