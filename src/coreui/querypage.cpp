/*
 * Builds a query page from its descriptor, one panel per view, and runs the searches, details and
 * printing on it. A search takes the current view's SQL through statement, which fills in the
 * markers, and params, which binds the values the text names; it then opens the list and calls
 * showDetail for the selected row. Buttons, panels, grids and labels are kept in lists indexed by
 * view number, and these must stay the same length. The TF_DocFrame methods at the end pass the
 * frame's commands to whichever query page is showing.
 */
#include "coreui/querypage.h"

#include "coreui/periodmenu.h"

#include "core/kept/docfigures.h"
#include "core/kept/goodsmonths.h"
#include "core/loginstate.h"
#include "core/reportvars.h"
#include "core/textutil.h"
#include "coreui/docframe.h"
#include "coreui/listprint.h"
#include "coreui/liststatements.h"
#include "coreui/statframe.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The word boundary keeps a short name from matching a longer one: "s" is found in ":s)" but not
// in ":sn". The name goes into the pattern as it is, so it has to be made of plain word
// characters.
bool usesParam(const QString& sql, const QString& name)
{
    return sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(name)));
}
// The first three views have fixed suffixes, later ones are numbered from 1: "RzPanel_" with index
// 0 gives "RzPanel_Djb", with index 3 "RzPanel_View4".
QString viewName(const char* stem, int i)
{
    static const char* const suffix[] = {"Djb", "Hzb", "Mxb"};
    return QLatin1String(stem) + (i < 3 ? QLatin1String(suffix[i]) : QStringLiteral("View%1").arg(i + 1));
}
}  // namespace

// Lays out the buttons, the search row and the view panels, then connects them. The frame's
// actions must exist already, since two buttons are bound to them at the end.
DocQueryPage::DocQueryPage(TF_DocFrame* frame, const DocKind::QueryPage& page)
    : m_frame(frame), m_page(page)
{
    auto* v = new QVBoxLayout(this);
    // A layout of its own, apart from btn_Exit3, so a button added to it later still lands before
    // the exit button.
    buttonRow = new QHBoxLayout;
    btn_Chakan3 = namedButton(QStringLiteral("btn_Chakan3"), QStringLiteral("查看单据"), this);
    btn_Exit3 = namedButton(QStringLiteral("btn_Exit3"), QStringLiteral("退出"), this);
    btn_Prin3 = namedButton(QStringLiteral("btn_Prin3"), QStringLiteral("打印"), this);
    btn_Export3 = namedButton(QStringLiteral("btn_Export3"), QStringLiteral("导出"), this);
    btn_UnChk = namedButton(QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"), this);
    for (QPushButton* b : {btn_Chakan3, btn_Prin3, btn_Export3, btn_UnChk})
        buttonRow->addWidget(b);
    auto* bh = new QHBoxLayout;
    bh->addLayout(buttonRow);
    bh->addWidget(btn_Exit3);
    bh->addStretch();
    v->addLayout(bh);
    auto* sh = searchRow = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("查询时间：")));
    tdate1 = dateBox(QStringLiteral("tdate1"));
    tdate2 = dateBox(QStringLiteral("tdate2"));
    sh->addWidget(tdate1);
    sh->addWidget(new QLabel(QStringLiteral("至")));
    sh->addWidget(tdate2);
    btnMenu = new QToolButton;
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    PopupMenu_Date = periodMenu(btnMenu, [this](const QString& item) { setPeriod(item); });
    sh->addWidget(btnMenu);
    auto* keyCaption = new QLabel(page.keyLabel);
    sh->addWidget(keyCaption);
    // Made even for a page without a key caption, where it is hidden, because params reads its
    // text at each search.
    tGhsname3 = new QLineEdit;
    tGhsname3->setObjectName(QStringLiteral("tGhsname3"));
    refuseSearchChars(tGhsname3);
    showNameFromStart(tGhsname3);
    sh->addWidget(tGhsname3);
    btnGhsSele = namedButton(QStringLiteral("btnGhsSele"), QStringLiteral("…"), this);
    btnGhsSele->setMaximumWidth(28);
    sh->addWidget(btnGhsSele);
    // pages without a key caption search by period alone
    for (QWidget* w : {static_cast<QWidget*>(keyCaption), static_cast<QWidget*>(tGhsname3),
                       static_cast<QWidget*>(btnGhsSele)})
        w->setVisible(!page.keyLabel.isEmpty());
    btnSearch3 = namedButton(QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"), this);
    sh->addWidget(btnSearch3);
    for (int i = 0; i < page.views.size(); ++i) {
        auto* r = new QRadioButton(page.views[i].caption);
        r->setObjectName(viewName("r", i));
        viewButtons << r;
        sh->addWidget(r);
        // clicked answers the operator alone; setChecked does not send it, so selectView can be
        // called from code without starting a search.
        connect(r, &QRadioButton::clicked, this, [this, i] {
            selectView(i);
            m_frame->searchQuery();
        });
    }
    // value() gives null for a view the page does not have, so these three may be null.
    rDjb = viewButtons.value(0);
    rHzb = viewButtons.value(1);
    rMxb = viewButtons.value(2);
    if (rDjb)
        rDjb->setChecked(true);
    sh->addStretch();
    v->addLayout(sh);
    for (int i = 0; i < page.views.size(); ++i) {
        const DocKind::QueryView& view = page.views[i];
        auto* p = new QFrame;
        p->setObjectName(viewName("RzPanel_", i));
        auto* pv = new QVBoxLayout(p);
        pv->setContentsMargins(0, 0, 0, 0);
        auto* g = new DataGrid;
        addColumns(g, view.columns);
        g->setDataset(view.list);
        pv->addWidget(g, 1);
        queryGrids << g;
        // Both stay null for a view without detail columns but are appended below all the same,
        // which keeps the detail lists in step with the view numbers. Readers of those lists have
        // to allow for null.
        DataGrid* d = nullptr;
        QLabel* label = nullptr;
        if (!view.detailColumns.isEmpty()) {
            auto* dp = new QFrame;
            dp->setObjectName(p->objectName() + QStringLiteral("_Detail"));
            auto* dv = new QVBoxLayout(dp);
            dv->setContentsMargins(0, 0, 0, 0);
            auto* dh = new QHBoxLayout;
            if (!view.detailCaption.isEmpty())
                dh->addWidget(new QLabel(view.detailCaption));
            label = new QLabel;
            dh->addWidget(label);
            dh->addStretch();
            dv->addLayout(dh);
            d = new DataGrid;
            addColumns(d, view.detailColumns);
            d->setDataset(view.detail);
            dv->addWidget(d);
            pv->addWidget(dp);
            frame->detailPanels << dp;
            frame->detailPanelGrids << d;
        }
        queryDetailGrids << d;
        queryDetailLabels << label;
        viewPanels << p;
        v->addWidget(p, 1);
        // The first panel alone starts visible, matching the radio button checked above.
        p->setVisible(i == 0);
        // double-click on a grid that names a document shows it
        QList<DataGrid*> open;
        // Without a number field the list rows name no document, so a double-click works on the
        // detail grid only.
        if (!view.numberField.isEmpty())
            open << g;
        if (d)
            open << d;
        for (DataGrid* og : open)
            connect(og->view(), &QAbstractItemView::doubleClicked, frame, [frame] { frame->btn_Chakan3Click(); });
        // the detail follows the selected row of its list
        if (view.list && view.detail && view.detailFollows) {
            auto busy = std::make_shared<bool>(false);
            // busy stops a change reported during showDetail from starting it again. Changes are
            // also ignored while the page is hidden or another view is current, because the detail
            // would be fetched for a list nobody sees.
            connect(view.list, &db::Dataset::changed, this, [this, busy, i] {
                if (*busy || !isVisible() || currentView() != i)
                    return;
                *busy = true;
                showDetail(i);
                *busy = false;
            });
        }
    }
    // the results go when the window closes, and the memory they held
    connect(frame, &QDialog::finished, this, [this] {
        // A view may lack either dataset, hence the null test.
        for (const DocKind::QueryView& view : m_page.views)
            for (db::Dataset* d : {view.list, view.detail})
                if (d)
                    d->close();
        clearDetailLabels();
    });
    connect(btnSearch3, &QPushButton::clicked, frame, [frame] { frame->searchQuery(); });
    connect(btn_Prin3, &QPushButton::clicked, this, [this] { printList(); });
    connect(btn_Exit3, &QPushButton::clicked, frame, &QWidget::close);
    connect(btn_Export3, &QPushButton::clicked, this, [this] {
        if (DataGrid* g = queryGrids.value(currentView()))
            m_frame->exportGrid(g);
    });
    // These two have no clicked handler here; their work hangs on the frame's actions.
    DocActions::bind(btn_Chakan3, frame->action(DocCommand::ViewApproved));
    DocActions::bind(btn_UnChk, frame->action(DocCommand::Unapprove));
}

// Falls back to 0 when no button is checked, which includes a page without views; callers
// therefore look the view up with value().
int DocQueryPage::currentView() const
{
    for (int i = 0; i < viewButtons.size(); ++i)
        if (viewButtons[i]->isChecked())
            return i;
    return 0;
}

// Switches the buttons and panels and fetches nothing; the caller starts the search. Both lists
// are filled from the same views, so one index serves them.
void DocQueryPage::selectView(int view)
{
    for (int i = 0; i < viewButtons.size(); ++i) {
        viewButtons[i]->setChecked(i == view);
        viewPanels[i]->setVisible(i == view);
    }
}

void DocQueryPage::clearDetailLabels()
{
    for (QLabel* l : queryDetailLabels)
        if (l)
            l->clear();
}

// Makes runnable SQL of a descriptor's text: {bind:c} becomes the operator's warehouse restriction
// on alias c, {filter:x} the window's own condition for x.
QString DocQueryPage::statement(const QString& sql) const
{
    static const QRegularExpression bind(QStringLiteral("\\{bind:(\\w+)\\}"));
    static const QRegularExpression filter(QStringLiteral("\\{filter:(\\w+)\\}"));
    QString s = sql;
    QRegularExpressionMatch m;
    // The text is searched afresh after each replacement, as the offsets have moved. The text put
    // in must not hold the same marker again, or the loop would not end.
    while ((m = bind.match(s)).hasMatch())
        s.replace(m.capturedStart(), m.capturedLength(), StatFilter::restriction(m.captured(1)));
    // Runs after the bind loop, so a {bind:...} inside a filter's condition would stay unexpanded.
    while ((m = filter.match(s)).hasMatch())
        s.replace(m.capturedStart(), m.capturedLength(), m_frame->queryFilter(m.captured(1)));
    // the kept goods figures answer for every warehouse only
    return liststatements::kindDatesSwitched(liststatements::goodsMonthsSwitched(s, !StatFilter::restricted()));
}

// Takes the raw descriptor text and expands it itself, because it needs both forms: the page's
// values are looked for in the raw text, while opwh and the filter values have names that come in
// with the expansion. Names the text does not use are left unbound.
db::Params DocQueryPage::params(const QString& sql, bool dayEnd) const
{
    const QString d2 = tdate2->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = statement(sql);
    // With dayEnd, a last day of 2024-03-31 becomes "2024-03-31 23:59:59", so documents carrying a
    // time on that day are still within the period. A bare date would sort before them as text.
    QVariantMap all{{QStringLiteral("s"), m_frame->partyPattern(tGhsname3)},
                          {QStringLiteral("k"), QStringLiteral("%") + sanitizeSql(tGhsname3->text().trimmed()) +
                                                    QStringLiteral("%")},
                          {QStringLiteral("d1"), tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                          {QStringLiteral("d2"), dayEnd ? d2 + QStringLiteral(" 23:59:59") : d2}};
    // On a name common to both maps the inserted value replaces the one above.
    all.insert(goodsmonths::periodValues(tdate1->date(), tdate2->date(), dayEnd));
    db::Params p;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (usesParam(sql, it.key()))
            p.named.insert(it.key(), it.value());
    // the operator's warehouses, where {bind:...} held him to them
    if (usesParam(text, QStringLiteral("opwh")))
        p.named.insert(QStringLiteral("opwh"), StatFilter::operatorWarehouses());
    // the values of the window's own filters, bound where its conditions name them
    const QVariantMap own = m_frame->queryFilterValues();
    for (auto it = own.begin(); it != own.end(); ++it)
        if (usesParam(text, it.key()))
            p.named.insert(it.key(), it.value());
    return p;
}

// Runs the current view's query over the chosen period. The order is fixed: text, totals,
// parameters, then open.
void DocQueryPage::search()
{
    if (!periodAccepted(tdate1->date(), tdate2->date()))
        return;
    // Emptied before the view is looked at, so no label of an earlier result is left when the
    // search stops below.
    clearDetailLabels();
    const int v = currentView();
    // value() returns a default view for a number out of range, and the const reference keeps that
    // temporary alive to the end of the method.
    const DocKind::QueryView& view = m_page.views.value(v);
    if (!view.list || view.sql.isEmpty())
        return;
    db::Dataset& q = *view.list;
    q.setSql(statement(view.sql));
    // Totals that name a totalsCount are set only while the kept figures are there; those without
    // one are set regardless.
    if (!view.totalsSql.isEmpty() && (view.totalsCount.isEmpty() || docfigures::kept()))
        q.setTotalsSql(statement(view.totalsSql), view.totalsFields, view.totalsCount);
    q.params() = params(view.sql, view.dayEnd);
    q.open();
    // counted with the footer's totals, after the first screenful
    if (!view.countField.isEmpty())
        queryGrids[v]->setSummary(view.countField, Summary::Count, QStringLiteral("记录数：0"));
    // Needed even though details follow their list: a view with detailFollows off has no such
    // handler, and the handler skips a page that is hidden.
    showDetail(v);
}

// Fills the detail grid and its label from the current row of the view's list. Views without a
// list, a detail or a detail query are passed over.
void DocQueryPage::showDetail(int v)
{
    const DocKind::QueryView& view = m_page.views.value(v);
    if (!view.list || !view.detail || view.detailSql.isEmpty())
        return;
    db::Dataset& h = *view.list;
    db::Dataset& q = *view.detail;
    // An empty list closes the detail, so lines of an earlier row do not stay on view.
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    static const QRegularExpression field(QStringLiteral("\\{(\\w+)\\}"));
    QString label = view.detailLabel;
    QRegularExpressionMatch m;
    // Each {field} in the label gives way to that field of the list row, so "{ck_name}" shows the
    // row's ck_name.
    while ((m = field.match(label)).hasMatch())
        label.replace(m.capturedStart(), m.capturedLength(), h.fieldByName(m.captured(1)).asString());
    // The label exists only where the view has detail columns, so a descriptor with a detail query
    // must give those columns too.
    queryDetailLabels[v]->setText(label);
    q.setSql(statement(view.detailSql));
    q.params() = params(view.detailSql, view.detailDayEnd);
    const QString number = view.numberField.isEmpty() ? QStringLiteral("gl_djh") : view.numberField;
    // n and g are read from the row only when the query names them, so a list without a g_sn field
    // is never asked for it.
    if (usesParam(view.detailSql, QStringLiteral("n")))
        q.params().named.insert(QStringLiteral("n"), h.fieldByName(number).asString());
    if (usesParam(view.detailSql, QStringLiteral("g")))
        q.params().named.insert(QStringLiteral("g"), h.fieldByName(QStringLiteral("g_sn")).asString());
    // :row_<field> is the list row's field (a summary row's department)
    static const QRegularExpression rowParam(QStringLiteral(":row_(\\w+)"));
    // The names are taken from the query itself: :row_bm binds "row_bm" to the list row's field
    // bm, so a new one needs no code here. The list must have a field of that name.
    for (auto it = rowParam.globalMatch(view.detailSql); it.hasNext();) {
        const QRegularExpressionMatch rm = it.next();
        q.params().named.insert(QStringLiteral("row_") + rm.captured(1), h.fieldByName(rm.captured(1)).asString());
    }
    q.open();
}

// The number comes from the list's row where the view has a number field, otherwise from gl_djh in
// the detail's row. It is empty when that grid is missing, closed or without rows.
QString DocQueryPage::selectedNumber() const
{
    const int view = currentView();
    const QString field = m_page.views.value(view).numberField;
    DataGrid* g = field.isEmpty() ? queryDetailGrids.value(view) : queryGrids.value(view);
    db::Dataset* q = g ? g->dataset() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return {};
    return q->fieldByName(field.isEmpty() ? QStringLiteral("gl_djh") : field).asString();
}

// Previews the current view's list through the frame's one listReport, which its query pages
// share. The title and dates have to be set before showPreview.
void DocQueryPage::printList()
{
    report::Report& r = m_frame->listReport;
    const int view = currentView();
    db::Dataset* q = queryGrids.value(view) ? queryGrids[view]->dataset() : nullptr;
    if (!q)
        return;
    // the kinds' titled document lists print only with rows
    if (view == 0 && !m_frame->kind().documentListTitle.isEmpty() && (!q->active() || q->isEmpty()))
        return;
    const DocKind::QueryView& v = m_page.views.value(view);
    // The order matters: the second check looks at the report the first has opened, and is skipped
    // when opening fails. Either one failing ends the print.
    if (!openListReport(r, v.report, q) || !m_frame->listPrintShowsNothingHidden(r, v.report, v.columns))
        return;
    const QString title = m_frame->queryListTitle(view);
    // With no title from the frame, the report's bTitle is left as it stands.
    if (!title.isEmpty())
        r.setVariable(QStringLiteral("bTitle"), title);
    r.setVariable(QStringLiteral("date1"), reportText(tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))));
    r.setVariable(QStringLiteral("date2"), reportText(tdate2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    r.showPreview();
}

void DocQueryPage::applyFormats()
{
    for (int i = 0; i < queryGrids.size(); ++i) {
        applyColumnFormats(queryGrids[i], m_page.views[i].columns);
        applyColumnFormats(queryDetailGrids[i], m_page.views[i].detailColumns);
    }
    // a list prints only what the grids may show
    bool printable = showCostRight;
    // One print button serves all views, so a single view that may not be printed disables it for
    // the whole page.
    for (const DocKind::QueryView& v : m_page.views)
        printable = printable && m_frame->listPrintable(v.report, v.columns);
    btn_Prin3->setEnabled(printable);
}

void DocQueryPage::setPeriod(const QString& item)
{
    const auto [a, b] = periodOf(item, Clock::today());
    // The maximum is raised before the dates are set: with a lower one the box would not take the
    // 9999-12-31 that "所有时间" ends on.
    tdate1->setMaximumDate(QDate(9999, 12, 31));
    tdate2->setMaximumDate(QDate(9999, 12, 31));
    tdate1->setDate(a);
    tdate2->setDate(b);
    m_frame->searchQuery();
}

// --- the frame's query handlers act on the query page showing -------------

DocQueryPage* TF_DocFrame::currentQueryPage() const
{
    const int i = cxPage->currentIndex();
    // The first two tabs hold the entry and pending pages, so tab 2 is queryPages[0] and tab 3
    // queryPages[1]. Earlier tabs, or an index beyond the list, give query.
    return i >= 2 ? queryPages.value(i - 2, query) : query;
}

// These pass the call on to the page showing at that moment, so the same command can act on a
// different page after a tab change.
int TF_DocFrame::currentView() const { return currentQueryPage()->currentView(); }
void TF_DocFrame::selectView(int view) { currentQueryPage()->selectView(view); }
void TF_DocFrame::setPeriod(const QString& item) { currentQueryPage()->setPeriod(item); }
void TF_DocFrame::searchQuery() { currentQueryPage()->search(); }
QString TF_DocFrame::selectedQueryNumber() { return currentQueryPage()->selectedNumber(); }
void TF_DocFrame::btn_Prin3Click() { currentQueryPage()->printList(); }

void TF_DocFrame::btn_Chakan3Click()
{
    const QString n = selectedQueryNumber();
    if (!n.isEmpty())
        previewDocument(n);
}

// Withdraws the approval of the selected document, from the first view only; in the others the
// operator gets the kind's message.
void TF_DocFrame::btn_UnChkClick()
{
    if (currentView() != 0) {
        showMessage(m_kind.unapproveViewMessage);
        return;
    }
    const QString n = selectedQueryNumber();
    // A kind may have no unapprove function, and calling an empty one would throw.
    if (n.isEmpty() || !m_kind.unapprove)
        return;
    // The list is searched again only when the function reports success; otherwise it keeps its
    // rows and selection.
    if (m_kind.unapprove(n))
        searchQuery();
}

