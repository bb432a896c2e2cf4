#pragma once
#include "coreui/dockind.h"

#include <QList>
#include <QWidget>
#include <functional>

class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class DataGrid;
class TF_DocFrame;
namespace db { struct Params; }

// A query page of approved documents, built from its views: a period with
// its menu, a key box (with the party chooser when the kind has one), a
// radio button and panel per view with the view's list and detail grids.
class DocQueryPage : public QWidget {
    Q_OBJECT
public:
    // Built without a parent: the frame adds it as a tab.
    DocQueryPage(TF_DocFrame* frame, const DocKind::QueryPage& page);
    const DocKind::QueryPage& page() const { return m_page; }

    QPushButton *btn_Chakan3, *btn_Exit3, *btn_Prin3, *btn_Export3, *btn_UnChk;
    QHBoxLayout* buttonRow;   // the kind's query buttons go before btn_Exit3
    QHBoxLayout* searchRow;   // period, key box, search button and views
    QDateEdit *tdate1, *tdate2;
    QToolButton* btnMenu;
    QMenu* PopupMenu_Date;
    QLineEdit* tGhsname3;
    QPushButton *btnGhsSele, *btnSearch3;
    QList<QRadioButton*> viewButtons;   // rDjb, rHzb, rMxb ...
    QRadioButton *rDjb = nullptr, *rHzb = nullptr, *rMxb = nullptr;
    QList<QFrame*> viewPanels;          // RzPanel_Djb ...
    QList<DataGrid*> queryGrids;        // list grid per view
    QList<DataGrid*> queryDetailGrids;  // detail grid per view (nullptr when none)
    // per view: the label above its detail grid naming what the detail
    // shows (nullptr when the view has no detail)
    QList<QLabel*> queryDetailLabels;

    int currentView() const;
    void selectView(int view);
    void setPeriod(const QString& item);   // date menu item caption
    // Opens the current view's list and its detail.
    void search();
    // The detail of the view's selected list row.
    void showDetail(int view);
    void clearDetailLabels();
    // The document number of the selected row of the current view.
    QString selectedNumber() const;
    // Previews the current view's list report.
    void printList();
    void applyFormats();

private:
    db::Params params(const QString& sql, bool dayEnd) const;
    QString statement(const QString& sql) const;
    TF_DocFrame* m_frame;
    DocKind::QueryPage m_page;
};
