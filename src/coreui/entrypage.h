#pragma once
#include <QList>
#include <QPoint>
#include <QWidget>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class CurrencyEdit;
class DataGrid;
class PartyFinder;
struct DocKind;

// The entry page, where the operator's lines are built under a provisional
// number: the head fields the kind lists, the line buttons and grid, the
// totals panel, note, handler and save, the party finder and the barcode
// panel, built from the kind's descriptor. Fields and panels a kind lacks
// stay null. The frame holds it as its first tab and wires its buttons to
// its commands:
//     TF_DocFrame* w = ...;
//     w->entry->comCk->setCurrentIndex(0);
//     w->entry->btnOK->click();
class DocEntryPage : public QWidget {
    Q_OBJECT
public:
    // Built without a parent: the frame adds it as a tab.
    explicit DocEntryPage(const DocKind& kind);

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
    QPushButton *btnAddOld, *btnModi, *btnDel;
    QPushButton *btnAddNew = nullptr, *btnInOut = nullptr;   // the kind's, when it has them
    QToolButton* btnPrin;
    QAction *btnPrin_W, *btnPrin_X;
    DataGrid* cxGridView;
    // the kind's buttons of the page (DocKind::Place::EntryAfterAdd, Entry)
    QList<QPushButton*> extraButtons;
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
    QPushButton* btnUser;                // shows only while comUser has the focus
    QPushButton *btnOK, *btnCancel;
    // barcode panel, dragged by its images
    QFrame* RzPanel_Tm = nullptr;
    QLineEdit* tSptm = nullptr;
    QPushButton* btnPanelClose = nullptr;
    QLabel *img_Tm = nullptr, *img_Move = nullptr;

    // The modify, delete and print buttons show with lines (print only
    // where the setting prints on saving instead).
    void showLineButtons(bool lines, bool print);
    // The money of the totals panel shows only with the operator's right.
    void showAmounts(bool visible);
    // The payable in the panel's edit or label (returns show it as text),
    // or the single total.
    void showPayable(double amount);
    // The barcode panel at its place above the bottom of the page (fixed
    // in a low window).
    void placeBarcodePanel();
    bool barcodePanelShown() const;
    // Hides a shown barcode panel, else shows it with the focus in its box.
    void toggleBarcodePanel();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildTotals(const DocKind& kind, QGridLayout* bottom);
    void buildBarcodePanel();
    QPoint m_dragOffset;
};
