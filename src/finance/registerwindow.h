#pragma once
#include "coreui/gridtools.h"
#include "coreui/partyfinder.h"
#include "core/registers.h"

#include <QDialog>
#include <QList>
#include <QString>

class CurrencyEdit;
class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class PartyPick;

// What one register window is: its kind, caption, party, approval right,
// columns, templates and dialog texts. The four register windows are this
// descriptor and nothing else.
struct RegisterWindowKind {
    QString key;                // "YS", "SK", "YF", "FK"
    QString caption;            // "应收款登记"
    QString windowName;         // "TF_Yskdj"; its dialog is "<name>_Sele"
    PartyType party = PartyType::Customer;
    int approveRight = 0;       // "wlzk" right of 审核全部 and the menu's approval
    QList<DocColumn> columns;
    bool keepsKeyOnOpening = false;   // the number/note box stays as it was
    QString listTemplate, listDataset;   // "yskdjb", "yskdj"
    QString docTemplate;        // "ysyfysk"
    QString addCaption, modifyCaption;   // "增加应收款", "修改应收款"
    QString amountLabel;        // "应收金额：", "收款金额："
    QString balanceLabel;       // "应收金额："
    // The document print shows the balance the document will leave: the
    // unapproved amount added (registrations) or the ledger as it stands.
    bool printAddsPending = false;

    const registers::Kind& kind() const { return registers::kind(key); }
    static const RegisterWindowKind& of(const QString& key);
};

class TF_Register;

// The add/modify dialog of a register document.
class TF_RegisterEntry : public QDialog {
    Q_OBJECT
public:
    explicit TF_RegisterEntry(TF_Register* window);
    QGroupBox* partyBox;
    QLabel *partyName, *balance, *number;
    QDateEdit* dateCg;
    CurrencyEdit *tgsj, *tmlje;
    QLabel* writeOffLabel;
    QComboBox* comUser;
    QLineEdit* tnote;
    QCheckBox* chkDy;
    QPushButton *btnOK, *btnExit;

    // Fills the fields for a new document of the party, or for the
    // document under the number.
    void prepareAdd(const QString& partyCode, const QString& name);
    void prepareModify(const QString& docNumber);
    // Saves; true when the dialog closed with the document written.
    bool btnOKClick();
    QString saved;   // number of the document written
    bool modifying() const { return !m_number.isEmpty(); }

private:
    void dateChanged();
    TF_Register* m_window;
    QString m_party, m_number;
};

// The register window: documents of one kind for a period, a party and a
// number-or-note text; add, modify, delete, approve, un-approve, print one
// document, approve all, print and export the list.
class TF_Register : public QDialog {
    Q_OBJECT
public:
    TF_Register(const RegisterWindowKind& kind, QWidget* parent = nullptr);
    const RegisterWindowKind& desc() const { return m_kind; }
    const registers::Kind& kind() const { return m_kind.kind(); }
    const PartySource& partySource() const { return m_party; }

    QDateEdit *tdate11, *tdate12;
    QToolButton* btnMenu1;
    QMenu* PopupMenu_Date;
    QLineEdit *tKhName1, *tkey;
    QPushButton *btnGhsSele, *btnSearch1;
    QPushButton *btnAdd, *btnModi, *btnDel, *btnCheckAll, *btnView, *btnExport, *btnPrin, *btnExit;
    DataGrid* cxGrid1;
    PartyPick* pick;
    PartyFinder* finder;
    QMenu* popup;
    QAction *menuAdd, *menuModi, *menuDel, *menuCheck;
    TF_RegisterEntry* entry;

    Q_INVOKABLE void FormActivate();
    void btnSearch1Click();
    void btnGhsSeleClick();
    void btnPartyOKClick();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    // Approves the document under the number; true when it was approved.
    bool checkDJ(const QString& number, bool ask);
    void unCheck();
    void menuCheckClick();
    void btnCheckAllClick();
    void prinDj(const QString& number);
    void btnViewClick();
    void btnPrinClick();
    void btnExportClick();
    void preparePopup();

    // The number of the list's current row; empty on an empty list.
    QString currentNumber() const;
    bool currentApproved() const;
    // The current row's number while it may still be changed; empty, with
    // the refusal shown, when it is approved.
    QString pendingNumber(const QString& refusal) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Shows a refusal after the write returned; a stale list is re-read.
    bool settle(const docs::Outcome& o);
    RegisterWindowKind m_kind;
    PartySource m_party;
};

class TF_Yskdj : public TF_Register {
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget* parent = nullptr) : TF_Register(RegisterWindowKind::of(QStringLiteral("YS")), parent) {}
};
class TF_Ysksk : public TF_Register {
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget* parent = nullptr) : TF_Register(RegisterWindowKind::of(QStringLiteral("SK")), parent) {}
};
class TF_Yfkdj : public TF_Register {
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget* parent = nullptr) : TF_Register(RegisterWindowKind::of(QStringLiteral("YF")), parent) {}
};
class TF_Yfkfk : public TF_Register {
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget* parent = nullptr) : TF_Register(RegisterWindowKind::of(QStringLiteral("FK")), parent) {}
};
