#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class DataGrid;

// The widgets of the pending page: the saved heads of every operator
// (Q_Shdj) with their lines (Q_Shsp), the search row (with a party box
// when the kind has a party) and the line buttons. TF_DocFrame builds them
// (pendingpage.cpp).
struct DocPendingPage {
    QPushButton *btn_ChaKan, *btn_Dele, *btn_Exit, *btn_Prin, *btn_Check, *btn_Export, *btn_Date;
    QLineEdit* tchkKey;
    QLineEdit* tGhsName = nullptr;       // party box; null without a party
    QPushButton* btnSearchGhs = nullptr;
    QPushButton* btnSearch2;
    DataGrid* cxGrid2View;
    QLabel* ghsname = nullptr;           // the selected head's party
    DataGrid* cxGrid3View;
    QPushButton *btnAdd, *btnTab2Modi, *btnDele;
};
