#pragma once
#include "platform/report/report.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class CurrencyEdit;
class DataGrid;
namespace db { class Dataset; }

// What one kind of document window is made of. The frame builds its pages,
// panels and statements from this; the window class adds the rules of its
// kind (saving, approval, queries, printing).
struct DocKind {
    enum class Party { None, Supplier, Customer };
    struct Column {
        QString caption;
        QString field;
        int width = 80;
        enum Kind { Text, Money, Qty, Remark, Colour } kind = Text;
        // footer: a sum of the column, the row count, or a fixed caption
        enum Footer { NoFooter, Sum, Count } footer = NoFooter;
        QString footerCaption;
    };
    struct Button {
        QString name;      // object name, e.g. "btnInOut"
        QString caption;
        QString page;      // "entry", "pending" or "query"
    };
    // An item of a right-click menu: its object name chooses the handler
    // (btnRAdd adds goods, btnRUnChk un-approves ...), the caption is shown.
    struct MenuItem {
        QString name;
        QString caption;
    };
    // The party of the documents (suppliers, customers): its table and
    // columns, the finder's list and the windows that add or change one.
    struct PartySource {
        QString table;                 // "jxc_ghsxx"
        QString code, name, shortCode, tele, address, forbid;
        QString finderCaption;         // caption before the finder's search box
        QList<Column> finderColumns;
        db::Dataset* list = nullptr;   // the finder's dataset
        QString addWindow, modiWindow;
        QString* current = nullptr;    // login-state code of the chosen party
        QString (*defaultName)() = nullptr;
        QString (*defaultCode)() = nullptr;
        QString allWord, currentWord;  // chooser words meaning "any party"
        QString allCaption, currentCaption;   // the chooser's two check boxes
    };

    QString prefix;            // "CJ"
    QString entryKey;          // goodsAddFrom while the entry page is served ("cgjh")
    QString pendingKey;        // ... while a pending document is served ("cgjh_wsh")
    QString caption;           // window caption "采购入库"
    QStringList pageCaptions;  // entry / pending / query

    // tables and columns
    QString headTable, lineTable;          // jxc_jhd, jxc_jhsp
    QString dateColumn, statusColumn, noteColumn;
    QString priceColumn, qtyColumn, amountColumn;   // of the lines
    QString dueColumn, paidColumn, settlementColumn;   // of the head: j_yfje, j_sfje, j_jsfs
    double headSign = 1;                   // returns keep their head amounts negative
    bool totalSkipsDiscountLine = false;   // the "00000000" line is not part of the payable
    db::Dataset* entryLines = nullptr;     // the entry page's dataset (Q_Jhsp)

    // windows that serve the lines, and the log of removals
    QString addWindow;            // the goods picker ("TF_Cgjh_Add")
    QString lineWindow;           // the one-line dialog ("TF_Cgjh_Sele")
    QString reportPrefix;         // "cgjh": cgjhdsh.fr3, cgjhdjb.fr3 ...
    QString deleteLog;            // "删除采购进货单："
    QString emptiedHeadLog;       // logged when a head goes with its last line; empty: none
    bool basketSkipsHeldGoods = false;   // goods the document holds are not copied again

    // pending list: amount still owed, and the columns the key text matches
    QString owedExpression;       // "a.j_yfje-a.j_sfje-a.j_yhje"
    QStringList pendingKeyColumns;
    bool chooserWords = false;    // the query party chooser; its words in a party box mean any party
    // query page: the field holding the document number per view (the list
    // grid's dataset); empty takes "gl_djh" of the view's detail grid
    QStringList queryNumberFields;
    QString documentListTitle;    // bTitle of the document list report; printed only with rows
    QString unapproveViewMessage; // un-approving off the document list
    void (*unapprove)(const QString& number) = nullptr;

    // rights (module and right numbers; 0 = none)
    QString rightsModule;
    int entryRight = 0, approveRight = 0, unapproveRight = 0, deleteRight = 0, addPendingRight = 0;

    // party and labels
    Party party = Party::None;
    PartySource partySource;
    QString partyLabel;        // "供货商："
    QString dateLabel;         // "入库日期："
    QString warehouseLabel;    // "收货仓库："
    bool partyAddButton = false;
    QString handlerFilter;     // "where u_jy=0 and  u_cg<>0"
    QString handlerOpenFrom;   // "jh"

    // money panel
    bool money = false;
    QString payableLabel, paidLabel;
    bool settlementCombo = false;
    QString settlementKind;    // "cg" or "xs"
    QString fixedSettlementText;
    bool externalNumber = false;
    bool barcodePanel = false;
    bool dateFromLastDocument = false;   // cs_djrq applies

    // grids and views
    QList<Column> lineColumns;
    QList<Column> pendingHeadColumns;
    QList<Column> pendingLineColumns;
    QStringList queryViews;    // captions of the query views
    QList<QList<Column>> queryColumns;        // per view: list grid
    QList<QList<Column>> queryDetailColumns;  // per view: detail grid (empty: none)
    QStringList queryDetailCaptions;          // per view: caption before the detail's label
    QList<Button> extraButtons;
    QString addOldCaption = QStringLiteral("老商品添加(F2)");
    QString pendingApproveCaption = QStringLiteral("审核全部");
    QString pendingDateCaption = QStringLiteral("修改");
    QString pendingPartyLabel = QStringLiteral("供货商名称：");   // beside tGhsName
    QString pendingNote;   // explanation above the pending list
    QString queryKeyLabel = QStringLiteral("供货商名称：");       // beside tGhsname3

    // right-click menus: entry lines, pending heads, pending lines, query lists
    QList<MenuItem> entryMenu, pendingHeadMenu, pendingLineMenu, queryMenu;
    // the grids of each query view that open queryMenu: 0 the list, 1 its detail
    QList<QList<int>> queryMenuGrids;
    // in-grid editing of the entry and pending lines: the editable fields
    QStringList editableLineFields;
};

// Printing without the report's own dialog. The default sends the prepared
// report to the system printer (after the printer dialog when asked);
// tests replace it.
namespace docprint {
extern std::function<bool(report::Report&, bool askPrinter)> printReport;
}


// A switch written "0" or "False" is off (an empty one is not).
bool settingOff(const QString& text);

// A caption in column col and an empty value label beside it.
QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col = 0);

// Characters the search and note edits refuse.
bool isRefusedSearchChar(QChar c);
// Installs the refusal on an edit.
void refuseSearchChars(QLineEdit* edit);

// Parses a typed number; throws std::invalid_argument for anything else.
double parseTypedNumber(const QString& text);

// In-place editing of chosen columns of a read-only grid: a click on a cell
// of such a column, or typing on it, opens an edit over the cell; leaving
// the edit with a changed text hands the grid's field and the text to
// commit (under the application-wide error handler); Esc drops it.
void makeCellsEditable(DataGrid* grid, const QStringList& fields,
                       const std::function<void(const QString& field, const QString& text)>& commit);
// Opens the edit over the cell of the row (0-based among the shown rows)
// and field; nullptr when that column is not editable.
QLineEdit* beginCellEdit(DataGrid* grid, int row, const QString& field);

// Re-sorting a list in the database by a column header: the statement is
// cut before its last "order" and " order by <expr>[ desc]" appended.
QString resortedSql(const QString& sql, const QString& expr, bool descending);
// Calls sort with the field of the header the operator clicks and whether
// the order is descending (each click on the same header flips it).
void sortByHeader(DataGrid* grid, const std::function<void(const QString& field, bool descending)>& sort);
// Shows the order of a list re-sorted from code on its header, without
// sorting again; an empty field clears the arrow.
void showSortIndicator(DataGrid* grid, const QString& field, bool descending);

// Builds a right-click menu on a grid; prepare runs before it opens.
QMenu* gridMenu(DataGrid* grid, QWidget* owner, const std::function<void()>& prepare = {});

// The document window frame: an entry page where the operator's lines are
// built under a provisional number, a pending page with the saved heads of
// every operator and a query page with approved documents.
class TF_DocFrame : public QDialog {
    Q_OBJECT
public:
    explicit TF_DocFrame(const DocKind& kind, QWidget* parent = nullptr);
    const DocKind& kind() const { return m_kind; }

    // --- entry page
    QTabWidget* cxPage;
    QWidget *cxTab1, *cxTab2, *cxTab3;
    QLabel* jsn;
    QLineEdit* tghs = nullptr;
    QPushButton* btnSeleGhs = nullptr;
    QDateEdit* dateCg;
    QComboBox* comCk;
    QComboBox* comUser;
    QPushButton* btnUser;
    QPushButton *btnAddOld, *btnAddNew, *btnModi, *btnDel, *btnInOut;
    QToolButton* btnPrin;
    QAction *btnPrin_W, *btnPrin_X;
    DataGrid* cxGridView;
    QLineEdit* tnote;
    CurrencyEdit* tyfje = nullptr;
    CurrencyEdit* tsfje = nullptr;
    QLabel* yfje = nullptr;    // payable shown as a label (returns)
    QComboBox* comJsfs = nullptr;
    QLineEdit* tsn2 = nullptr;
    QLabel* lsn2 = nullptr;
    QPushButton *btnOK, *btnCancel;
    QFrame* RzPanel_Tm = nullptr;
    QLineEdit* tSptm = nullptr;
    QPushButton* btnPanelClose = nullptr;
    QLabel *img_Tm = nullptr, *img_Move = nullptr;   // the panel is dragged by these
    // party finder
    QLabel* lfinder = nullptr;
    QFrame* RzPanelGhs = nullptr;
    QLineEdit* tkey = nullptr;
    QPushButton *btnGhsAdd = nullptr, *btnGhsModi = nullptr, *btnGhsOK = nullptr, *btnGhsExit = nullptr;
    DataGrid* cxGridGhsView = nullptr;
    QComboBox* comSx = nullptr;

    // --- pending page
    QPushButton *btn_ChaKan, *btn_Dele, *btn_Exit, *btn_Prin, *btn_Check, *btn_Export, *btn_Date;
    QLineEdit *tchkKey, *tGhsName;
    QPushButton *btnSearchGhs, *btnSearch2;
    DataGrid* cxGrid2View;
    QLabel* ghsname;
    DataGrid* cxGrid3View;
    QPushButton *btnAdd, *btnTab2Modi, *btnDele;

    // --- query page
    QPushButton *btn_Chakan3, *btn_Exit3, *btn_Prin3, *btn_Export3, *btn_UnChk, *btn_Zdth = nullptr,
        *btn_UnChkAll = nullptr;
    QDateEdit *tdate1, *tdate2;
    QToolButton* btnMenu;
    QMenu* PopupMenu_Date;
    QLineEdit* tGhsname3;
    QPushButton *btnGhsSele, *btnSearch3;
    QList<QRadioButton*> viewButtons;   // rDjb, rHzb, rMxb
    QRadioButton *rDjb = nullptr, *rHzb = nullptr, *rMxb = nullptr;
    QList<QFrame*> viewPanels;          // RzPanel_Djb ...
    QList<DataGrid*> queryGrids;        // list grid per view
    QList<DataGrid*> queryDetailGrids;  // detail grid per view (nullptr when none)
    // per view: the label above its detail grid naming what the detail
    // shows (nullptr when the view has no detail)
    QList<QLabel*> queryDetailLabels;
    void clearDetailLabels();
    // The detail panels of the pending and query pages (the pending lines,
    // then each query view's detail): their heights follow the window.
    QList<QFrame*> detailPanels;
    QList<DataGrid*> detailPanelGrids;
    // query party chooser (pending and query pages)
    QFrame* RzPanel_Ghs2 = nullptr;
    QCheckBox *chkGhsAll = nullptr, *chkGhsCurr = nullptr;
    QPushButton *btnGhs2OK = nullptr, *btnGhs2Exit = nullptr;
    DataGrid* cxGrid4View = nullptr;

    // right-click menus (barPopupMenu entry lines, barPopupMenu2 pending
    // heads, barPopupMenu3 pending lines, barPopupMenu4 query lists)
    QMenu *barPopupMenu = nullptr, *barPopupMenu2 = nullptr, *barPopupMenu3 = nullptr, *barPopupMenu4 = nullptr;
    // The item of a menu by its object name; nullptr when it has none.
    static QAction* menuItem(QMenu* menu, const QString& name);
    // Enables the items of a menu as their buttons are, and the barcode
    // item's caption; runs before a menu opens.
    void prepareMenu(QMenu* menu);

    // extra buttons of the kind, by object name
    QPushButton* extraButton(const QString& name) const;

    report::Report frxReport1;   // the document report
    report::Report listReport;   // list reports

    // unit state
    QString keepEntryOnActivate = QStringLiteral("0");
    QString futureDateAnswer = QStringLiteral("0");

    // --- frame operations
    // Reopens the entry lines of the number (the operator's own lines).
    Q_INVOKABLE void openGridViewData(const QString& number);
    // The operator's own lines under the number: sum of amounts (payable).
    double ownLinesTotal(const QString& number, bool skipDiscountLine) const;
    int ownLineCount(const QString& number) const;
    // Moves the operator's lines from one number to another.
    void moveOwnLines(const QString& from, const QString& to);
    // A number for the date that neither heads nor lines of the kind use.
    QString freshNumber(const QString& date) const;
    // When another operator's lines carry the provisional number, draws a
    // fresh one and moves the operator's own lines to it. Answers the number.
    QString ensureOwnNumber();
    QString docDate() const;   // dateCg as "yyyy-MM-dd"
    QString warehouseKey() const;
    QString handlerKey() const;
    // Line buttons after any change of the entry lines.
    void showLineButtons();
    // The line buttons and what depends on them (the kind may add more).
    virtual void setButtons() { showLineButtons(); }
    // Re-enables saving; true when the entry page is to stay as it is
    // (keepEntryOnActivate, which it resets).
    bool keepsEntry();
    // A fresh entry page: finder and line buttons hidden, the default party.
    void resetEntryParty();
    // False while saving is off, and (with the message) for a save with no
    // lines, party, handler or warehouse.
    bool entryComplete();
    // Inside the save's transaction: when a head or another operator's lines
    // hold the number, the operator's lines move to a fresh one. Answers the
    // number to save under.
    QString numberForSave(const QString& number);
    // Runs a new goods through the goods window, then the line dialog in the
    // mode; true when one was added.
    bool addNewGoods(const QString& mode);
    // Keeps a detail in step with the selected row of a list while the page
    // (and, with view >= 0, the query view) shows.
    void followSelection(db::Dataset& list, QWidget* page, int view, const std::function<void()>& detail);
    // The routine filling the detail of a query view; with a list it
    // follows that list's selected row.
    void queryDetail(int view, const std::function<void()>& detail, db::Dataset* follow = nullptr);

    void setGhsList(const QString& order);
    void ghsFilter(const QString& key);
    void tghsKeyUp();
    void btnSeleGhsClick();
    void btnGhsOKClick();
    void btnGhsExitClick();
    // the query party chooser
    void showChooser();          // btnSearchGhs, btnGhsSele
    void filterGhs(const QString& key);
    void chooserTyped(QLineEdit* box);
    void chkGhsAllClick();
    void chkGhsCurrClick();
    void btnGhs2OKClick();
    // The party box of the page showing (pending tGhsName, query tGhsname3).
    QLineEdit* chooserBox() const;
    // the barcode panel of the entry menu
    void btnRTmClick();
    virtual void btnGhsAddClick();
    virtual void btnGhsModiClick();
    void btnUserClick();
    // The chooser button shows only while the handler combo has the focus.
    void comUserEnter();
    void comUserExit();
    void fillHandlers();
    void fillWarehouses();
    void dateCgChange();
    void dateCgCloseUp();
    void dateCgExit();
    void cxPageChange(int index);
    void setPeriod(const QString& item);   // date menu item caption
    int currentView() const;
    void selectView(int view);
    // Excel export of a grid to a file the operator picks.
    void exportGrid(DataGrid* grid);
    // Asks about unsaved lines; false keeps the window open.
    bool FormClose();
    void FormResize();
    virtual bool FormKeyDown(int key);

    // --- pending page (the heads of every operator in Q_Shdj, lines in Q_Shsp)
    QString selectedPendingNumber() const;
    virtual void searchPending();
    virtual void setShspList();
    // Payable and paid of the selected head from its lines.
    Q_INVOKABLE void updateCheckShdjYfje();
    void btnAddClick();
    void btnTab2ModiClick();
    void btnDeleClick();
    void btn_DeleClick();
    void btn_DateClick();
    void btn_ChaKanClick();
    // Approves every listed head.
    void btn_CheckClick();
    // Approves the selected head through the approval dialog.
    virtual void btnRChkClick() {}
    void printPendingList();

    // --- query page
    // The document number of the selected row of the current view.
    QString selectedQueryNumber();
    void btn_Chakan3Click();
    void btn_Prin3Click();
    void btn_UnChkClick();

    // --- printing
    // The document report of the number: "1" the entry page's document, "2" a saved one.
    virtual void setPrinPara(const QString& number, const QString& flag) = 0;
    void previewDocument(const QString& number);
    // Loads the document report (the template, else "<reportPrefix>.fr3")
    // over the printed lines of the number and sets its variables: with
    // flag "1" the entry page's common ones plus extra, else the saved
    // document's.
    void loadDocumentReport(const QString& number, const QString& flag, const QString& templateName,
                            const QMap<QString, QString>& extra);
    virtual void printEntry();
    virtual void previewEntry();

    // --- hooks of the kind
    Q_INVOKABLE virtual void FormActivate() = 0;
    virtual void updateBottomJe() = 0;
    virtual void btnOKClick() = 0;
    virtual void btnAddOldClick() = 0;
    // Edits the selected entry line in the line dialog.
    virtual void btnModiClick();
    virtual void btnDelClick() = 0;
    virtual void searchQuery() = 0;
    // The detail of the current view's selected row (see queryDetail).
    virtual void setQueryDetail();
    // Approves the saved document; true when posted.
    virtual bool checkDj(const QString& number) = 0;
    // Why a pending document may not be approved now; empty when it may.
    virtual QString approvalRefusal(const QString& number, const QString& date);
    // Closing without saving drops the operator's lines of the number.
    virtual void dropEntryLines();
    // A price or quantity typed into a line cell (entry page, or with
    // pending a line of the selected pending document).
    virtual void lineEdited(bool pending, const QString& field, const QString& text)
    {
        Q_UNUSED(pending) Q_UNUSED(field) Q_UNUSED(text)
    }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
    // Warehouse binding of the lists (cs_cgyh), with the alias of the
    // warehouse table, or empty.
    QString warehouseBinding(const QString& alias) const;
    bool bindingApplies() const;
    QString partyKeyOfRow() const;
    // The like-pattern of a party box ("%text%", cleaned).
    QString partyPattern(const QLineEdit* box) const;
    void showFinder(bool on);
    void addColumns(DataGrid* grid, const QList<DocKind::Column>& cols);
    QMenu* buildMenu(DataGrid* grid, const QList<DocKind::MenuItem>& items);
    // The handler of a menu item of the menu.
    std::function<void()> menuHandler(QMenu* menu, const QString& name);
    void applyFormats();

    DocKind m_kind;
    QString m_closingAnswered;

private:
    void buildEntryPage();
    void buildPendingPage();
    void buildQueryPage();
    void buildChooser();
    void buildMenus();
    QList<QPushButton*> m_extra;
    QList<std::function<void()>> m_queryDetails;
    QPoint m_dragOffset;   // where the barcode panel was grabbed
};

// The approval dialog of a pending document ("单据审核确认"): the head's
// values in a grid, the approve and cancel buttons, F5 approves.
class TF_CheckFrame : public QDialog {
    Q_OBJECT
public:
    explicit TF_CheckFrame(QWidget* parent = nullptr);
    QGridLayout* checkGrid;   // inside the "待审核单据信息" box
    QPushButton *btnOK, *btnCancel;
    virtual void saveCheckedValueTab2() = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
