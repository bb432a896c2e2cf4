#pragma once
#include "coreui/partyfinder.h"
#include "coreui/statframe.h"
#include "platform/db/connection.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class PartyPick;
class TF_BalanceRecalc;

// One side of the statements: customers (receivables) or suppliers
// (payables), with the words, templates and windows that differ.
struct StatementSide {
    PartyType party;
    QString type;            // "kh" / "ghs"
    QString caption;         // "应收款管理"
    QString word;            // "应收" / "应付": 期初应收, 本期应收 ...
    QString doneWord;        // "已收" / "已付"
    QString payWord;         // "收款方式" / "付款方式"
    QString zeroBox, allBox; // check box captions
    QString note;            // the note under the grids
    // the trade documents whose lines show and which 查看单据 previews:
    // sales and customer returns / purchases and purchase returns
    QList<StatDocument> documents;
    QString detailTemplate, detailDataset, summaryTemplate, summaryDataset, layoutKey;
    QString recalcCaption;   // "重新计算应收款"
    QStringList recalcText;  // the five lines of the explanation
    QString recalcQuestion;
    static const StatementSide& of(PartyType party);
};

// The receivable or payable statement: per party the ledger rows of a
// period under an opening row (detail), or opening, movements and closing
// balance (summary); the lines of the trade document behind a row, its
// preview, the balance recalculation, print and export.
class TF_Statement : public QDialog {
    Q_OBJECT
public:
    TF_Statement(const StatementSide& side, QWidget* parent = nullptr);
    const StatementSide& side() const { return m_side; }
    const PartySource& partySource() const { return m_party; }

    QDateEdit *tdate11, *tdate12;
    QToolButton* btnMenu1;
    QLineEdit *tKhName1, *tkey;
    QPushButton *btnGhsSele, *btnSearch1;
    QComboBox* comUser;
    QCheckBox *chkZero, *chkAll;
    QRadioButton *rMxb, *rHzb;
    QPushButton *btn_ChaKan, *btn_Cxjs, *btn_Export, *btn_Prin, *btn_Exit;
    QFrame *RzPanel_Mx, *RzPanel_Hz;
    DataGrid *cxGrid1, *cxGrid2, *cxGrid3;
    QLabel* ghsname;
    QAction* btnRDybj;
    PartyPick* pick;
    PartyFinder* finder;
    TF_BalanceRecalc* recalc;

    Q_INVOKABLE void FormActivate();
    void btnSearch1Click();
    void showDetailView(bool detail);
    void setDjxxList();
    void btn_ChaKanClick();
    void btn_CxjsClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnGhsSeleClick();
    void btnPartyOKClick();

    // The statements' SQL for the window's filters, and the values their
    // :names bind.
    QString detailSql() const;
    QString summarySql() const;
    db::Params values() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // What shapes the statements; the values are bound (values()).
    struct Filters {
        bool allHandlers;   // "所有经办人"
        bool key;           // a number-or-note text was typed
        QString partyCols;  // the party columns the lists show
    };
    Filters filters() const;
    bool partyChosen() const;
    // The current detail row's number when it is one of the side's trade
    // documents (those with lines and a preview); else empty.
    QString tradeDocument() const;
    StatementSide m_side;
    PartySource m_party;
};

// The balance recalculation of the statement's party (or all parties of
// its side) from the first day of its period.
class TF_BalanceRecalc : public QDialog {
    Q_OBJECT
public:
    explicit TF_BalanceRecalc(TF_Statement* window);
    QLabel *ghsname, *ksrq;
    QPushButton *btnSave, *btnExit;

    Q_INVOKABLE void FormActivate();
    // True, with the dialog accepted, when the balances were recalculated.
    bool btnSaveClick();

private:
    TF_Statement* m_window;
};

class TF_Yskgl : public TF_Statement {
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget* parent = nullptr) : TF_Statement(StatementSide::of(PartyType::Customer), parent) {}
};
class TF_Yfkgl : public TF_Statement {
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget* parent = nullptr) : TF_Statement(StatementSide::of(PartyType::Supplier), parent) {}
};
