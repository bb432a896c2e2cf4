#pragma once
#include "core/docservice.h"
#include "coreui/docactions.h"
#include "coreui/docprint.h"
#include "coreui/dockind.h"
#include "coreui/entrypage.h"
#include "coreui/gridtools.h"
#include "coreui/inputrules.h"
#include "coreui/pendingpage.h"
#include "coreui/querypage.h"
#include "platform/report/report.h"

#include <QDialog>
#include <QSet>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QMenu;
class QTabWidget;
class QWidget;
class PartyChooser;
namespace db { class Dataset; }

// A price, quantity or discount rate typed into a cell of a goods line of
// the kind (a document's lines or a picker's basket), read as the number
// boxes read it with the figure's sign (docs::lineFieldSign); an emptied
// cell stands for 0 and is refused where the figure is more than none.
// Nothing, with the reason shown, when it is refused: the line keeps its
// figure.
std::optional<double> readLineCell(const DocKindDef& k, docs::LineField field, const QString& text);

// The document window frame: the dialog and its tabs. An entry page where
// the operator's lines are built under a provisional number, a pending page
// with the saved heads of every operator and one or more query pages of
// approved documents, all built from the kind's descriptor. The pages are
// widgets the frame holds (entrypage, pendingpage, querypage); the frame
// wires their buttons to its commands:
//     TF_DocFrame* w = ...;
//     w->entry->comCk->setCurrentIndex(0);
//     w->entry->btnOK->click();          // btnOKClick: the kind's save
//     w->pending->tchkKey->setText(number);
//     w->searchPending();
// The frame's handlers of each page are in that page's .cpp; the party
// finder and chooser in partyfinder and docparty; printing in docprint;
// the frame's document writes in docwrites.
class TF_DocFrame : public QDialog {
    Q_OBJECT
public:
    explicit TF_DocFrame(const DocKind& kind, QWidget* parent = nullptr);
    const DocKind& kind() const { return m_kind; }
    const DocKindDef& def() const { return *m_kind.def; }
    // Windows serving two kinds from one set of pages (losses and
    // overflows) switch the kind the pages serve.
    void serveKind(const DocKindDef& k) { m_kind.def = &k; }
    // The kind's right of the rights module (0: none needed).
    bool allowed(int right) const;

    QTabWidget* cxPage;
    QWidget *cxTab1, *cxTab2;
    DocEntryPage* entry = nullptr;       // cxTab1
    DocPendingPage* pending = nullptr;   // cxTab2
    QList<DocQueryPage*> queryPages;
    DocQueryPage* query = nullptr;       // the first query page (cxTab3)
    QWidget* cxTab3 = nullptr;
    // The query page showing, else the first.
    DocQueryPage* currentQueryPage() const;

    // The detail panels of the pending and query pages (the pending lines,
    // then each query view's detail): their heights follow the window.
    QList<QFrame*> detailPanels;
    QList<DataGrid*> detailPanelGrids;
    PartyChooser* partyChooser = nullptr;   // pending and query pages

    // One action per command, shared by button, menu item and key.
    DocActions* actions;
    QAction* action(DocCommand c) { return actions->get(c); }
    // right-click menus (barPopupMenu entry lines, barPopupMenu2 pending
    // heads, barPopupMenu3 pending lines, barPopupMenu4 query lists)
    QMenu *barPopupMenu = nullptr, *barPopupMenu2 = nullptr, *barPopupMenu3 = nullptr, *barPopupMenu4 = nullptr;
    // The item of a menu by its object name; nullptr when it has none.
    static QAction* menuItem(QMenu* menu, const QString& name);
    // Enables what depends on the data (lines, the barcode panel) before a
    // menu opens; buttons and items share their actions otherwise.
    void prepareMenu(QMenu* menu);
    // extra buttons of the kind, by object name
    QPushButton* extraButton(const QString& name) const;

    report::Report frxReport1;   // the document report
    report::Report listReport;   // list reports

    // unit state
    QString keepEntryOnActivate = QStringLiteral("0");
    QString futureDateAnswer = QStringLiteral("0");

    // Buttons and actions as the operator's rights allow (after activation).
    void applyRights();

    // --- entry page (entrypage.cpp)
    // Reopens the entry lines of the number (the operator's own lines).
    Q_INVOKABLE void openGridViewData(const QString& number);
    // The kind's further line values (DocKind::lineExpressions) over the
    // alias of the line table, with a leading comma; empty when none.
    QString lineExpressions(const QString& alias) const;
    // The operator's own lines under the number: sum of amounts (payable).
    double ownLinesTotal(const QString& number, bool skipDiscountLine) const;
    int ownLineCount(const QString& number) const;
    QString docDate() const;   // dateCg as "yyyy-MM-dd" (with the time when the kind has it)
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
    // lines, party, handler or warehouse, or dated in a settled period.
    bool entryComplete();
    // False, once the operator was told and put at the party box, when the
    // box names no party; a typed name of a party becomes the chosen party.
    bool entryPartyNamed();
    // False, once the operator was told and put at the date, when the
    // entry's date lies in a settled period: every save refuses it before
    // any question of its own.
    bool entryPeriodOpen();
    // True, once the operator was told, when a document dated date lies in
    // a settled period, so that doing it ("审核") is refused before any
    // question.
    bool refusedAsClosed(const QString& date, const QString& doing);
    // False, once the operator was told, when the selected pending head lies
    // in a settled period: its approval is refused before any question or
    // approval dialog.
    bool pendingPeriodOpen();
    // Says why the entry cannot be saved and puts the operator at the field
    // to mend; false.
    bool refuseSave(QWidget* field, const QString& why);
    // Runs a new goods through the goods window, then the line dialog in the
    // mode; true when one was added.
    bool addNewGoods(const QString& mode);
    void btnUserClick();
    void fillHandlers();
    void fillWarehouses();
    void dateCgChange();
    void dateCgCloseUp();
    // The goods a scanned code names (its own number or its bar code);
    // empty, and said so, when none does.
    QString goodsOfBarcode(const QString& code);
    // One more of a scanned goods was added under the number: the number
    // shown, the barcode box cleared, the new line current.
    void showScannedLine(const QString& number);
    // Edits the selected entry line in the line dialog.
    virtual void btnModiClick();

    // --- the frame's document writes (docwrites.cpp)
    // Moves the operator's lines from one number to another.
    void moveOwnLines(const QString& from, const QString& to);
    // A number for the date that neither heads nor lines of the kind use.
    QString freshNumber(const QString& date) const;
    // When another operator's lines carry the provisional number, draws a
    // fresh one and moves the operator's own lines to it. Answers the number.
    QString ensureOwnNumber();
    // Inside the save's transaction: when a head or another operator's lines
    // hold the number, the operator's lines move to a fresh one. Answers the
    // number to save under.
    QString numberForSave(const QString& number);
    // Writes a line dialog's values to the current line of the entry page's
    // draft, or with pending of the selected pending document: its editor
    // becomes the line's owner and its totals follow. A refusal is shown
    // once the transaction has ended and the page is read again. True when
    // written.
    bool writeLine(bool pending, const docs::Line& line);
    // Closing without saving drops the operator's lines of the number.
    virtual void dropEntryLines();
    // Leaving the date: a number of the new date, the operator's lines with it.
    void dateCgExit();
    // Payable and paid of the selected head from its lines.
    Q_INVOKABLE void updateCheckShdjYfje();
    void btnDeleClick();
    void btn_DeleClick();

    // --- features kinds switch on in their descriptor (docfeatures.cpp)
    // The goods name the lines grids show (with the gift marker where the
    // kind has gift lines) and the discounted price "zhdj" where it has a
    // rate; goods and line are the statement's aliases.
    QString lineGoodsColumns(const QString& goods, const QString& line) const;
    // The start of a new document on the entry page of a kind with a party,
    // amounts, an external number and the barcode panel: the query period
    // (this month), hand-over state cleared, the amounts zero, the entry
    // page shown, rights applied, whole returns allowed by the return
    // kind's rights, the external number as cs_ysdh says, the default
    // party, the barcode panel for an operator who may add goods.
    void startTradeEntry(const QString& returnKind);
    // Saves the entry page once the operator said Yes to the question: the
    // head (party, settlement and the kind's columns as the caller set
    // them; warehouse, handler, date, note, external number and paid amount
    // from the page), approval at once with approveNow (approvalRefusal,
    // then checkDj), the saved document printed with printAfter, then the
    // next document. False when nothing was saved.
    bool saveEntry(docs::Head h, const QString& question, bool approveNow, bool printAfter);
    // The save button enabled again however a save ends (a refusal, an
    // error of the book).
    struct SaveButtonBack {
        QWidget* button;
        ~SaveButtonBack() { button->setEnabled(true); }
    };
    // Saves the entry under its number as a pending head: the number saved,
    // or empty once the refusal was said (the entry started again when the
    // book changed under it).
    QString savePendingHead(const docs::Head& h);
    // Deletes the selected entry line after the question.
    void deleteEntryLine();
    // Approves the saved document under the number as saved, or the pending
    // head with the approval dialog's values; refusals are shown once the
    // service's transaction has ended. True when posted.
    bool approveSaved(const QString& number);
    bool approvePending(qint64 headId, const QString& number, const docs::Approval& a);
    // The approval dialog of the selected pending head (approveWindow).
    void approveSelected();
    // A date-change dialog's change of the pending head id (numbered
    // oldNumber when listed): written by the service (its questions asked
    // before the transaction), refusals shown once it has ended, the pending
    // list re-read when the head changed meanwhile; done, the entry number,
    // the pending list (standing on the head by id: another pending head may
    // share its number), the head's lines and the totals follow.
    docs::ChangeOutcome changePendingHead(qint64 id, const QString& oldNumber, const docs::HeadChange& change);
    // Stock of the entry lines' goods in the warehouse, summed per goods
    // (saveStockVerb): false after a refusal or a No.
    bool saveStockAllows();
    // With the party's prepayment short of what stays owed: the question;
    // false after No (prepaymentQuestion, settlement 1, cs_cs001 on).
    bool prepaymentAllows(const QString& party, int settlement, double owed);
    // Kit issue (F3): the kit chooser, the components' stock, the lines.
    void issueKit();
    // Prints every document listed (the pending heads, else the query
    // page's document view) without preview, after the question.
    void printListedDocuments(bool pending);
    // Un-approves every document listed in the first view, then the summary.
    void unapproveAll();
    // Hands the selected document of the first view to the return window
    // (zdthDocNo) and closes.
    void returnWhole();
    // Opens the one-line dialog of the kind for the line (the gift dialog
    // for a gift line) in the mode.
    void openLineDialog(db::Dataset& lines, const QString& mode);
    // The one-line dialog of the current row: the gift dialog where the
    // row's gift column (a line's t_zp, a basket row's staging column)
    // carries the marker, else the kind's line dialog.
    QString lineWindowFor(db::Dataset& rows, const QString& giftColumn) const;

    // --- party finder and chooser (docparty.cpp)
    void setGhsList(const QString& order);
    void ghsFilter(const QString& key);
    void tghsKeyUp();
    void btnSeleGhsClick();
    virtual void btnGhsOKClick();
    void btnGhsExitClick();
    virtual void btnGhsAddClick();
    virtual void btnGhsModiClick();
    void showChooser();          // btnSearchGhs, btnGhsSele
    void chooserTyped(QLineEdit* box);
    void chkGhsAllClick();
    void chkGhsCurrClick();
    void btnGhs2OKClick();
    // The party box of the page showing (pending tGhsName, query tGhsname3).
    QLineEdit* chooserBox() const;
    // The like-pattern of a party box ("%text%", cleaned; the chooser's
    // words match any party).
    QString partyPattern(const QLineEdit* box) const;

    // --- pending page (pendingpage.cpp; the heads in Q_Shdj, lines in Q_Shsp)
    QString selectedPendingNumber() const;
    // The document a line change serves: with pending the selected pending
    // document (its head and number), else the operator's draft.
    docs::Doc servedDoc(bool pending) const;
    // Its lines: the entry page's (DocKind::entryLines), or the pending page's.
    db::Dataset& servedLines(bool pending) const;
    virtual void searchPending();
    virtual void setShspList();
    void btnAddClick();
    void btnTab2ModiClick();
    void btn_DateClick();
    void btn_ChaKanClick();
    // Approves every listed head.
    void btn_CheckClick();
    // Approves the selected head through the approval dialog.
    virtual void btnRChkClick() {}
    void printPendingList();

    // --- query pages (querypage.cpp)
    // The current query page's view, period and search.
    int currentView() const;
    void selectView(int view);
    void setPeriod(const QString& item);
    virtual void searchQuery();
    QString selectedQueryNumber();
    void btn_Chakan3Click();
    void btn_Prin3Click();
    void btn_UnChkClick();
    // A window's own filter of its query views ({filter:a} in a view's
    // statement, a the head's alias): conditions naming parameters, and
    // their values. None by default.
    virtual QString queryFilter(const QString& alias) const
    {
        Q_UNUSED(alias)
        return {};
    }
    virtual QVariantMap queryFilterValues() const { return {}; }
    // The title (bTitle, a report expression) of the view's printed list;
    // empty: the template's own.
    virtual QString queryListTitle(int view) const { return view == 0 ? m_kind.documentListTitle : QString(); }

    // --- printing (docprint.cpp)
    // The document report of the number: "1" the entry page's document, "2" a saved one.
    // False when the template is missing (the operator was told): print nothing.
    virtual bool setPrinPara(const QString& number, const QString& flag) = 0;
    void previewDocument(const QString& number);
    // Loads the document report (the template, else "<documentReport>.fr3")
    // over the printed lines of the number and sets its variables: with
    // flag "1" the entry page's common ones plus extra, else the saved
    // document's.
    bool loadDocumentReport(const QString& number, const QString& flag, const QString& templateName,
                            const QMap<QString, QString>& extra);
    // The fields the operator's rights hide in any grid of the kind (its
    // money and price columns), and the document's amount variables where
    // the entry page hides its amounts: no print of the window shows them.
    QSet<QString> hiddenByRights() const;
    // Whether the operator's rights show the document's amounts (due, paid,
    // discount) under the lines.
    virtual bool amountsShown() const;
    // Whether the loaded report prints none of them; else the operator is
    // told and nothing is printed.
    bool printShowsNothingHidden(const report::Report& r) const;
    // The same for a list of the window printed over the data set list of
    // its grid's columns cols: where the rights hide anything, the list
    // prints no field but those of the columns they show (rightsShownFields).
    bool listPrintShowsNothingHidden(const report::Report& r, const QString& list, const QList<DocColumn>& cols) const;
    // Whether the list report (its template report\<name>.fr3, printing
    // the data set of that name) would pass that check; shows nothing.
    bool listPrintable(const QString& name, const QList<DocColumn>& cols) const;
    virtual void printEntry();
    virtual void previewEntry();

    // --- dialog (docframe.cpp)
    void cxPageChange(int index);
    // Excel export of a grid to a file the operator picks; an empty grid
    // says there is nothing to export.
    void exportGrid(DataGrid* grid);
    // Asks about unsaved lines; false keeps the window open.
    bool FormClose();
    void FormResize();
    virtual bool FormKeyDown(int key);

    // --- hooks of the kind
    Q_INVOKABLE virtual void FormActivate() = 0;
    virtual void updateBottomJe() = 0;
    virtual void btnOKClick() = 0;
    virtual void btnAddOldClick() = 0;
    virtual void btnDelClick() { deleteEntryLine(); }
    // Approves the saved document; true when posted.
    virtual bool checkDj(const QString& number) = 0;
    // Why a pending document may not be approved now; empty when it may.
    virtual QString approvalRefusal(const QString& number, const QString& date);
    // A price, quantity or discount rate typed into a line cell (the entry
    // page's, or with pending a line of the selected pending document),
    // read by readLineCell: a figure of the wrong sign is refused and the
    // line keeps its own; a rate rateAllowed refuses goes back to 1. The
    // lines show again at that line; a refusal of the service is said once
    // the transaction has ended, and the page read again.
    void setChange(bool pending, docs::LineField field, const QString& text);
    // A cell of the kind's editableLineFields was edited: setChange of its field.
    virtual void lineEdited(bool pending, const QString& field, const QString& text);
    // Whether a typed discount rate may stand; false once the operator was
    // told why. Any rate by default.
    virtual bool rateAllowed(double rate)
    {
        Q_UNUSED(rate)
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void applyFormats();

    DocKind m_kind;

private:
    bool m_queryReleased = false;   // the query pages' rows given back when the window closed
    void buildEntryPage();
    void buildPendingPage();
    void buildChooser();
    void buildMenus();
    // Whether a write of the pending page's or the draft's lines went
    // through; a refusal is said and the page read again.
    bool lineWriteDone(const docs::Outcome& o, bool pending);
    // Deletes the served line at its list's row after the question, which
    // is not asked where core would refuse the removal (its refusal comes
    // back at once); declined when the operator says No.
    docs::Outcome deleteLineAsked(bool pending);
    // A page's buttons of the kind: found by extraButton, bound to their
    // actions by object name.
    void adoptExtraButtons(const QList<QPushButton*>& buttons);
    QList<QPushButton*> m_extra;
};
