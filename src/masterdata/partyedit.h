#pragma once
#include "masterdata/partyrules.h"

#include <QDialog>

class CurrencyEdit;
class DataGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The add and modify dialogs of suppliers and customers: the same fields,
// the party's texts from its PartyKind; modify edits the party on which the
// shared list query stands.
class PartyEdit : public QDialog {
    Q_OBJECT
public:
    PartyEdit(const PartyKind& kind, bool modify, QWidget* parent = nullptr);

    QLineEdit* tname;
    QComboBox* comType;
    QPushButton* btnType;
    QLineEdit* tzone;
    QPushButton* btnZone;
    QLineEdit* ttele;
    QLineEdit* tlxr;
    CurrencyEdit* tje;
    QLineEdit* taddress;
    QLineEdit* tnote;
    QCheckBox* cbDefault;
    QCheckBox* cbForbid;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* lExplain;
    // region panel
    QFrame* pZone;
    DataGrid* gridZone;
    QPushButton* btnZoneAdd;
    QPushButton* btnZoneOK;
    QPushButton* btnZoneExit;

    void FormActivate();
    void saveValue();
    void btnTypeClick();
    void btnZoneClick();
    void btnZoneAddClick();
    void btnZoneOKClick();
    void zoneFilter();
    // Esc: hides the region panel while it shows, else closes unsaved.
    void escape();
    // Fills the type combo (suppliers: blank item first; customers: keyed).
    void fillTypes();
    // Selects the type item with that text (none when absent).
    void selectType(const QString& text);

    bool modify() const { return m_modify; }
    const PartyKind& kind() const { return m_kind; }
    QString partyCode() const { return m_code; }

private:
    bool readInput(PartyInput* in);
    const PartyKind& m_kind;
    const bool m_modify;
    QString m_id;
    QString m_code;
    bool m_amountEditable = true;
};

// The advanced search of the supplier and customer lists.
class PartySearch : public QDialog {
    Q_OBJECT
public:
    PartySearch(const PartyKind& kind, QWidget* parent = nullptr);

    QLineEdit* tname;
    QLineEdit* tlxr;
    QLineEdit* ttele;
    QLineEdit* taddress;
    QComboBox* comType;
    QComboBox* comZone;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormActivate();
    void searchData();

protected:
    virtual class PartyList* listWindow() = 0;

private:
    const PartyKind& m_kind;
};
