#pragma once
#include "masterdata/partyrules.h"

#include <QDialog>
#include <QStringList>

class DataGrid;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
namespace db { class Dataset; }

// The supplier and customer lists: one window layout, the party's table
// and texts from its PartyKind.
class PartyList : public QDialog {
    Q_OBJECT
public:
    PartyList(const PartyKind& kind, QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QLabel* lKey;
    QLabel* lNote;
    QPushButton* btnSearch;     // 查询(F2)
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnFind;
    QPushButton* btnPrint;
    QPushButton* btnImport;
    QPushButton* btnExport;
    QPushButton* btnExit;
    QMenu* PopupMenu1;
    QAction* N_Add;
    QAction* N_Modi;
    QAction* N_Del;
    QAction* N_Forbid;
    QAction* N_Jm;
    QAction* N_Find;
    QAction* N_All;
    QAction* N_Print;

    // Advanced-search criteria: name, contact, telephone, address, type, region.
    QStringList criteria = QStringList(6, QString());

    void FormActivate();
    void FormClose();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnFindClick();
    void btnPrintClick();
    void btnExportClick();
    void searchKeys();
    void N_AllClick();
    // Sets ghs_forbid / kh_forbid of the current row to the item's check state.
    void N_ForbidClick();
    // Before the popup opens: the check mark follows the current row.
    void preparePopup();
    void N_JmClick();
    void filterData();
    virtual void btnImportClick() = 0;

    db::Dataset& list() const;
    const PartyKind& kind() const { return m_kind; }

protected:
    // The dialogs of the concrete list.
    virtual QDialog* addDialog() = 0;
    virtual QDialog* modiDialog() = 0;
    virtual QDialog* searchDialog() = 0;
    virtual QString listSql() const = 0;
    virtual QString typeField() const = 0;   // advanced search: the stored type name
    void requery();

private:
    const PartyKind& m_kind;
};
