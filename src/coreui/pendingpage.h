#pragma once
#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class DataGrid;
struct DocKind;

// The pending page: the saved heads of every operator (Q_Shdj) with their
// lines (Q_Shsp), the search row (with a party box when the kind has a
// party) and the line buttons, built from the kind's descriptor. The frame
// holds it as its second tab and wires its buttons to its commands:
//     TF_DocFrame* w = ...;
//     w->pending->tchkKey->setText(number);
//     w->searchPending();
class DocPendingPage : public QWidget {
    Q_OBJECT
public:
    // Built without a parent: the frame adds it as a tab.
    explicit DocPendingPage(const DocKind& kind);

    QPushButton *btn_ChaKan, *btn_Dele, *btn_Exit, *btn_Prin, *btn_Check, *btn_Export, *btn_Date;
    QLineEdit* tchkKey;
    QLineEdit* tGhsName = nullptr;       // party box; null without a party
    QPushButton* btnSearchGhs = nullptr;
    QPushButton* btnSearch2;
    DataGrid* cxGrid2View;
    QFrame* linesPanel;                  // the selected head's lines, below the heads
    QLabel* ghsname = nullptr;           // the selected head's party
    DataGrid* cxGrid3View;
    QPushButton *btnAdd, *btnTab2Modi, *btnDele;
    // the kind's buttons of the page (DocKind::Place::Pending, PendingLines)
    QList<QPushButton*> extraButtons;
};
