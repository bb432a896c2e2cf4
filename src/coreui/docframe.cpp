/*
 * Builds a document window from a DocKind descriptor and runs its dialog behaviour: tabs, menus,
 * rights, keys, resizing and closing. The constructor creates the actions first, then the entry,
 * pending and query pages, and last the menus that hang on those pages' grids. Buttons, menu items
 * and keys share one action per command, so applyRights enabling or disabling an action reaches
 * them together. Changing tabs reruns the search of the page entered. Closing is decided in
 * FormClose, which closeEvent asks; hiding then closes the query data sets, and the next show
 * fetches them again if a query page is in front.
 */
#include "coreui/docframe.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "coreui/formats.h"
#include "coreui/listprint.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

TF_DocFrame::TF_DocFrame(const DocKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(kind.caption);
    resize(1000, 640);
    actions = new DocActions(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    lay->addWidget(cxPage);
    buildEntryPage();
    cxPage->addTab(cxTab1, kind.pageCaptions.value(0));
    buildPendingPage();
    cxPage->addTab(cxTab2, kind.pageCaptions.value(1));
    for (const DocKind::QueryPage& p : kind.queryPages) {
        auto* page = new DocQueryPage(this, p);
        queryPages << page;
        cxPage->addTab(page, p.caption);
    }
    // value(0) gives nullptr for a kind without query pages, so query and cxTab3 may both be null.
    query = queryPages.value(0);
    cxTab3 = query;
    actions->onTrigger(action(DocCommand::ViewApproved), [this] { btn_Chakan3Click(); });
    actions->onTrigger(action(DocCommand::Unapprove), [this] { btn_UnChkClick(); });
    // A button placed on the query pages is created once per page, all copies under one name and
    // bound to one action; with two query pages m_extra gains two entries for it.
    for (const DocKind::Button& b : kind.extraButtons)
        if (b.place == DocKind::Place::Query)
            for (DocQueryPage* p : queryPages) {
                auto* x = namedButton(b.name, b.caption, this);
                m_extra << x;
                p->buttonRow->addWidget(x);
                DocActions::bind(x, actions->named(b.name));
            }
    buildChooser();
    buildMenus();
    // the lines grids edited in place
    if (!m_kind.editableLineFields.isEmpty()) {
        // The flag handed to lineEdited says whose lines were edited: false for the entry page,
        // true for the selected pending document.
        makeCellsEditable(entry->cxGridView, m_kind.editableLineFields,
                          [this](const QString& f, const QString& t) { lineEdited(false, f, t); });
        makeCellsEditable(pending->cxGrid3View, m_kind.editableLineFields,
                          [this](const QString& f, const QString& t) { lineEdited(true, f, t); });
    }
    // Connected only after the tabs are in: adding the first tab to an empty QTabWidget already
    // changes the current index and would run cxPageChange on a half-built window.
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { cxPageChange(i); });
    // Enter moves from field to field and presses no button (the barcode
    // panel's × among them); a scan's Enter stays in the barcode box for
    // the next scan
    windowkeys::enterMovesFocus(this);
    if (entry->tSptm)
        windowkeys::keepsEnter(entry->tSptm);
}

// Right 0 means none is needed and skips the lookup. The module comes from def(), so the answer
// follows a serveKind switch.
bool TF_DocFrame::allowed(int right) const { return right == 0 || hasRight(def().rightsModule, right); }

void TF_DocFrame::applyRights()
{
    const DocKindDef& k = def();
    action(DocCommand::AddGoods)->setEnabled(allowed(k.entryRight));
    action(DocCommand::ApproveAll)->setEnabled(allowed(k.approveRight));
    action(DocCommand::Unapprove)->setEnabled(allowed(k.unapproveRight));
    action(DocCommand::DeletePending)->setEnabled(allowed(k.deleteRight));
    for (const DocKind::Button& b : m_kind.extraButtons) {
        QPushButton* x = extraButton(b.name);
        const bool place = b.place == DocKind::Place::Query || allowed(k.entryRight);
        // A query button without an enableRight keeps its state here. A button placed elsewhere
        // needs the entry right as well as its own, so with enableRight 0 the entry right alone
        // decides.
        if (b.place != DocKind::Place::Query || b.enableRight)
            actions->named(b.name)->setEnabled(place && allowed(b.enableRight));
        if (x && b.showRight)
            x->setVisible(allowed(b.showRight));
    }
}

// The buttons must already carry their object names, since both the action bound here and later
// lookups by extraButton go by that name.
void TF_DocFrame::adoptExtraButtons(const QList<QPushButton*>& buttons)
{
    for (QPushButton* x : buttons) {
        m_extra << x;
        DocActions::bind(x, actions->named(x->objectName()));
    }
}

// Returns the first match in order of adding, or nullptr; copies of a query button on later pages
// are not reached this way.
QPushButton* TF_DocFrame::extraButton(const QString& name) const
{
    for (QPushButton* b : m_extra)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void TF_DocFrame::buildMenus()
{
    barPopupMenu = actions->menu(entry->cxGridView, m_kind.entryMenu);
    barPopupMenu2 = actions->menu(pending->cxGrid2View, m_kind.pendingHeadMenu);
    barPopupMenu3 = actions->menu(pending->cxGrid3View, m_kind.pendingLineMenu);
    QList<DataGrid*> queryMenuGrids;
    for (DocQueryPage* p : queryPages)
        for (int i = 0; i < p->page().views.size(); ++i)
            for (int which : p->page().views[i].menuGrids)
                if (DataGrid* g = which == 0 ? p->queryGrids.value(i) : p->queryDetailGrids.value(i))
                    queryMenuGrids << g;
    if (!queryMenuGrids.isEmpty()) {
        barPopupMenu4 = actions->menu(queryMenuGrids.first(), m_kind.queryMenu);
        // the other query grids open the same menu
        for (int i = 1; barPopupMenu4 && i < queryMenuGrids.size(); ++i)
            shareGridMenu(barPopupMenu4, queryMenuGrids[i], [this] { prepareMenu(barPopupMenu4); });
    }
    // A menu can be null, for instance the query menu when no view asks for one. The others are
    // refreshed just before they open, because line counts change between openings.
    for (QMenu* m : {barPopupMenu, barPopupMenu2, barPopupMenu3, barPopupMenu4})
        if (m)
            connect(m, &QMenu::aboutToShow, this, [this, m] { prepareMenu(m); });
}

QAction* TF_DocFrame::menuItem(QMenu* menu, const QString& name)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TF_DocFrame::prepareMenu(QMenu* menu)
{
    if (!menu)
        return;
    if (menu == barPopupMenu) {
        const bool lines = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
        action(DocCommand::ModifyLine)->setEnabled(lines);
        action(DocCommand::DeleteLine)->setEnabled(lines);
        QAction* tm = action(DocCommand::Barcode);
        // Scanning adds goods, so the item follows the AddGoods action, which applyRights has set
        // from the entry right.
        tm->setEnabled(action(DocCommand::AddGoods)->isEnabled());
        tm->setText(entry->barcodePanelShown() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                          : QStringLiteral("显示条码输入面板(&Z)"));
    } else if (menu == barPopupMenu2) {
        // approving the selected document needs the right approving all does
        action(DocCommand::ApproveSelected)->setEnabled(action(DocCommand::ApproveAll)->isEnabled());
    }
}

void TF_DocFrame::cxPageChange(int index)
{
    if (partyChooser)
        partyChooser->hide();
    // The boxes are cleared before the search so that an old filter doesn't narrow the list, and
    // the buttons are set after it because they depend on the rows it found.
    if (index == 1) {
        pending->tchkKey->clear();
        if (pending->tGhsName)
            pending->tGhsName->clear();
        searchPending();
        const bool any = F_DataModule->Q_Shdj.active() && !F_DataModule->Q_Shdj.isEmpty();
        pending->btnAdd->setEnabled(any && allowed(def().addPendingRight));
        pending->btnTab2Modi->setEnabled(any);
        // With a delete right of 0, having rows is enough; otherwise btn_Dele must be enabled too.
        pending->btnDele->setEnabled(any && (def().deleteRight == 0 || pending->btn_Dele->isEnabled()));
    } else if (index >= 2) {
        DocQueryPage* p = currentQueryPage();
        p->tGhsname3->clear();
        p->selectView(0);
        searchQuery();
    }
}

void TF_DocFrame::exportGrid(DataGrid* grid)
{
    gridexport::exportList(*grid);
}

// True lets the window close. The line check is a lambda because it runs again after btnOKClick:
// lines still there mean the save didn't go through, so the window stays.
bool TF_DocFrame::FormClose()
{
    const auto hasLines = [this] { return m_kind.entryLines->active() && !m_kind.entryLines->isEmpty(); };
    if (!hasLines())
        return true;
    switch (Ui::get().askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
    case Ui::Cancel:
        return false;
    case Ui::Yes:
        // a refused or declined save keeps its lines: the window stays,
        // at the field the refusal named
        btnOKClick();
        return !hasLines();
    case Ui::No:
        dropEntryLines();
        // what the book still holds (a paid sale keeps its goods)
        openGridViewData(entry->jsn->text());
        return true;
    }
    return false;
}

// Esc, 退出 and the title bar's × all end here and ask once: the base
// close would call reject, which would close (and ask) again.
void TF_DocFrame::closeEvent(QCloseEvent* e)
{
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // The qualified call hides the dialog and sets its result without going through the reject
    // override, which would call close() and start over.
    QDialog::done(QDialog::Rejected);
}

void TF_DocFrame::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // isHidden() stays false for a minimised window, so its rows are kept.
    if (!isHidden())   // minimised
        return;
    // A closed window gives its query pages' rows back: a list scrolled to
    // its end and back holds thousands of them, and the window is kept
    // until the program ends.
    for (DocQueryPage* p : std::as_const(queryPages))
        for (const DocKind::QueryView& v : p->page().views)
            for (db::Dataset* d : {v.list, v.detail})
                if (d)
                    d->close();
    m_queryReleased = true;
}

// The flag is cleared on every show, so restoring a minimised window searches nothing. On the
// first two tabs no search is needed either, as cxPageChange searches when a query tab is entered.
void TF_DocFrame::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // opened again on a query page: its list as it was asked for
    if (std::exchange(m_queryReleased, false) && cxPage->currentIndex() >= 2)
        searchQuery();
}

// Sends a rejection through closeEvent, so the question about unsaved lines can't be bypassed.
void TF_DocFrame::reject() { close(); }

void TF_DocFrame::FormResize()
{
    const bool low = height() <= 650;
    entry->placeBarcodePanel();
    // At height 640 the panels get 245 and their grids 209; at 900 they get (900 - 260) / 2 = 320
    // and 284. The 36 is what the panel keeps beside its grid.
    const int h = low ? 245 : (height() - 260) / 2;
    // Both lists are walked by one index, so every panel needs its grid at the same position.
    for (int i = 0; i < detailPanels.size(); ++i) {
        detailPanels[i]->setFixedHeight(h);
        detailPanelGrids[i]->setFixedHeight(h - 36);
    }
}

void TF_DocFrame::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

// True means the key is used up. An open finder takes precedence over the chooser, and both over
// the page, so Esc closes the innermost panel first. F5, F2 and Esc always return here and never
// reach the kind's own buttons; F9 does when the finder is hidden.
bool TF_DocFrame::FormKeyDown(int key)
{
    const bool finder = entry->partyFinder && !entry->partyFinder->isHidden();
    const bool chooser = partyChooser && !partyChooser->isHidden();
    switch (key) {
    case Qt::Key_F5:
        if (finder)
            btnGhsOKClick();
        else if (chooser)
            btnGhs2OKClick();
        else
            btnOKClick();
        return true;
    case Qt::Key_F9:
        if (finder) {
            btnGhsModiClick();
            return true;
        }
        break;
    case Qt::Key_F2:
        if (finder)
            entry->partyFinder->searchNow();
        else if (cxPage->currentIndex() == 0 && entry->btnAddOld->isEnabled())
            btnAddOldClick();
        else if (cxPage->currentIndex() == 1)
            searchPending();
        else if (cxPage->currentIndex() >= 2)
            searchQuery();
        return true;
    case Qt::Key_Escape:
        if (finder)
            entry->partyFinder->showPanel(false);
        else if (chooser)
            partyChooser->hide();
        else
            close();
        return true;
    default:
        break;
    }
    // the kind's buttons with a key
    bool known = false;
    for (const DocKind::Button& b : m_kind.extraButtons) {
        if (b.key != key)
            continue;
        // Set even if the button is hidden, so a key the kind knows is swallowed rather than
        // passed to QDialog. Triggering a disabled action does nothing, which keeps the key within
        // the operator's rights.
        known = true;
        QPushButton* x = extraButton(b.name);
        if (x && !x->isHidden())
            actions->named(b.name)->trigger();
    }
    return known;
}

void TF_DocFrame::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e->key()))
        QDialog::keyPressEvent(e);
}

void TF_DocFrame::applyFormats()
{
    applyColumnFormats(entry->cxGridView, m_kind.lineColumns);
    applyColumnFormats(pending->cxGrid2View, m_kind.pendingHeadColumns);
    applyColumnFormats(pending->cxGrid3View, m_kind.pendingLineColumns);
    for (DocQueryPage* p : queryPages)
        p->applyFormats();
    // the pending list prints only what its grids may show
    action(DocCommand::PrintPending)
        ->setEnabled(listPrintable(m_kind.pendingReport, m_kind.pendingHeadColumns));
    // Either amount box may be missing in a kind, hence the null check.
    for (CurrencyEdit* e : {entry->tsfje, entry->tyfje})
        if (e)
            setMoneyEdit(e);
    entry->showAmounts(amountsShown());
}

// The default refuses nothing: an empty text means the document may be approved.
QString TF_DocFrame::approvalRefusal(const QString&, const QString&) { return {}; }
