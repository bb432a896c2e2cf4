#pragma once
#include <QPoint>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class CurrencyEdit;
class DataGrid;
class PartyFinder;

// The widgets of the entry page, where the operator's lines are built
// under a provisional number: the head fields the kind lists, the line
// buttons and grid, the totals panel, note, handler and save. Fields and
// panels a kind lacks stay null. TF_DocFrame builds them (entrypage.cpp).
struct DocEntryPage {
    QLabel* jsn;
    // head fields
    QLineEdit* partyBox = nullptr;       // object name from the party source: "tghs", "tkh"
    QPushButton* btnSeleGhs = nullptr;   // opens the party finder
    PartyFinder* partyFinder = nullptr;
    QDateTimeEdit* dateCg;
    QComboBox* comCk = nullptr;
    QComboBox* comCk2 = nullptr;         // second warehouse
    QComboBox* comType = nullptr;        // document type
    QComboBox* comDept = nullptr;        // department
    QLineEdit* tsn2 = nullptr;           // external number
    QLabel* lsn2 = nullptr;
    // lines
    QPushButton *btnAddOld, *btnAddNew = nullptr, *btnModi, *btnDel, *btnInOut = nullptr;
    QToolButton* btnPrin;
    QAction *btnPrin_W, *btnPrin_X;
    DataGrid* cxGridView;
    // totals panel: payable/paid, counted/book quantity or a single total
    CurrencyEdit* tyfje = nullptr;
    CurrencyEdit* tsfje = nullptr;
    QLabel* yfje = nullptr;              // payable shown as a label (returns)
    QComboBox* comJsfs = nullptr;
    QLabel* countedQty = nullptr;
    QLabel* bookQty = nullptr;
    QLabel* total = nullptr;
    // note, handler, save
    QLineEdit* tnote;
    QComboBox* comUser;
    QPushButton* btnUser;
    QPushButton *btnOK, *btnCancel;
    // barcode panel, dragged by its images
    QFrame* RzPanel_Tm = nullptr;
    QLineEdit* tSptm = nullptr;
    QPushButton* btnPanelClose = nullptr;
    QLabel *img_Tm = nullptr, *img_Move = nullptr;
    QPoint dragOffset;
};
