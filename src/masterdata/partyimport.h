#pragma once
#include "masterdata/partyrules.h"
#include "platform/office/excel.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// The two-page import of suppliers or customers from the first sheet of a
// workbook: page 1 maps sheet titles to party fields, page 2 stages the
// named rows and imports them with their opening balances.
class PartyImport : public QDialog {
    Q_OBJECT
public:
    PartyImport(const PartyKind& kind, QWidget* parent = nullptr);

    QStackedWidget* pages;
    QGroupBox* gbFields;
    QLabel* lTemplate;
    DataGrid* cxGrid3;          // mapping
    QCheckBox* cbFieldSele;     // tick of the current mapping row
    QComboBox* comField;        // database field of the current mapping row
    QPushButton* btnOpen;
    QPushButton* btnNext;
    QPushButton* btnCancel1;
    QGroupBox* gbRows;
    DataGrid* cxGrid4;          // staged rows
    QLabel* lTotalsLeftOut;     // the list's footer left out of the sheet
    QCheckBox* cbAll;           // 全选
    QPushButton* btnPrior;
    QPushButton* btnImport;
    QPushButton* btnCancel2;

    QString fileName;
    office::Sheet sheet;   // the sheet read by readFile
    QString sheetName;
    bool totalsLeftOut = false;   // its last row was a list's footer, left out

    void FormActivate();
    void FormClose();
    void btnOpenClick();
    // Reads the workbook and fills the mapping list; false with the notice
    // shown when it is not a readable sheet.
    bool readFile(const QString& path);
    void btnNextClick();   // stages the rows (setcxGrid4Value)
    void btnImportClick();
    void cbAllClick();
    void templateClick();
    // Sets the database field of the current mapping row (empty clears it
    // and its tick).
    void setCurrentField(const QString& fieldId);
    void setCurrentTicked(bool ticked);

    const PartyKind& kind() const { return m_kind; }

private:
    // Stores one party, read from the workbook's row sheetRow; answers the
    // failure text, empty on success.
    QString importRow(const QHash<QString, QString>& values, int sheetRow, const QString& amountTitle);
    // The column mapping with each field's caption, and the staged rows
    // with their state's mark.
    void openMapping();
    void openStaged();
    void showCurrentMapping();
    // The staged list's names and verdicts on screen, once laid out: a long
    // name shows its start (whole on hover), and the window widens within
    // its screen to the list's columns.
    void showRowsSoon();
    void showRows();
    const PartyKind& m_kind;
};
