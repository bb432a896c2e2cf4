/*
 * Builds a statistics panel from a StatDesc and runs its queries. The constructor creates just the
 * buttons, inputs and grids the description asks for, so later methods test a widget pointer
 * before they use it. activate() resets the inputs, reloads the pick lists and ends in search(),
 * which closes the current view's dataset, has statement() turn filter() into SQL with named
 * parameters, and opens it in the background. The views share one set of inputs, and currentView()
 * decides which grid and list are meant. The party and class lists in F_DataModule and the words
 * curKhSn and curGhsSn are shared with code outside the panel.
 */
#include "coreui/statframe.h"

#include "core/datamodule.h"
#include "core/kept/goodsmonths.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/printdata.h"
#include "core/reportvars.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/gridlayout.h"
#include "coreui/inputrules.h"
#include "coreui/listprint.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use, so a maker can be registered from start-up code
// in whatever order it runs. The reference lets setClassTreeMaker() overwrite the one instance.
ClassTreeMaker& treeMaker()
{
    static ClassTreeMaker m;
    return m;
}

}  // namespace

// The range holds the year at four digits, so the yyyy-MM-dd text that filter() takes from these
// boxes sorts in the same order as the dates.
QDateEdit* dateBox(const QString& name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    return d;
}

namespace {

// The colon and the word boundary make this a whole-name test: "u" is not found in ":user", nor
// "d1" in ":d10". The name goes into the pattern unescaped, so parameter names have to be plain
// letters, digits and underscores.
bool names(const QString& sql, const QString& param)
{
    return sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(param)));
}


}  // namespace

// Both conditions must hold: the setting is "1" and the role is not 100001, which sees all
// warehouses whatever the setting.
bool StatFilter::restricted()
{
    return sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001");
}

// The text starts with " and", so it can only follow an existing where clause; alias "w" gives "
// and w.ck_asn like :opwh ". Whoever runs the SQL must supply opwh from operatorWarehouses().
// Without a restriction the result is empty and opwh is not named at all.
QString StatFilter::restriction(const QString& alias)
{
    if (!restricted())
        return {};
    return QStringLiteral(" and %1.ck_asn like :opwh ").arg(alias);
}

// The wildcards on both sides let the operator's code stand anywhere within ck_asn.
QString StatFilter::operatorWarehouses()
{
    return QStringLiteral("%") + sanitizeSql(curAdminSn) + QStringLiteral("%");
}

// Register the maker before the first panel is built: make is used once, in buildFilters(), while
// rebuild and selectIndex are looked up again at each activate(). A panel built earlier keeps its
// plain tree.
void setClassTreeMaker(const ClassTreeMaker& maker) { treeMaker() = maker; }

// ------------------------------------------------------------------ panel

StatPanel::StatPanel(const StatDesc& desc, QWidget* parent) : QWidget(parent), m_desc(desc)
{
    auto* v = new QVBoxLayout(this);
    // buttonRow is a layout of its own placed before btn_Exit, so a button added to it later still
    // lands to the left of the exit button.
    buttonRow = new QHBoxLayout;
    const bool documents = !m_desc.documents.isEmpty();
    if (documents) {
        btn_ChaKan = namedButton(QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"), this);
        buttonRow->addWidget(btn_ChaKan);
        connect(btn_ChaKan, &QPushButton::clicked, this, [this] { viewDocument(); });
    }
    if (!m_desc.kinds.isEmpty()) {
        btn_GuoLv = namedButton(QStringLiteral("btn_GuoLv"), QStringLiteral("数据过滤"), this);
        PopupMenu_Filter = new QMenu(btn_GuoLv);
        PopupMenu_Filter->setObjectName(QStringLiteral("PopupMenu_Filter"));
        // Each action copies its index into m_desc.kinds, because the loop variable is gone by the
        // time the user clicks.
        for (int i = 0; i < m_desc.kinds.size(); ++i)
            PopupMenu_Filter->addAction(m_desc.kinds[i].caption, this, [this, i] { filterKind(i); });
        btn_GuoLv->setMenu(PopupMenu_Filter);
        buttonRow->addWidget(btn_GuoLv);
    }
    if (m_desc.exportButton) {
        btn_Export = namedButton(QStringLiteral("btn_Export"), QStringLiteral("导出"), this);
        buttonRow->addWidget(btn_Export);
        connect(btn_Export, &QPushButton::clicked, this, [this] { exportList(); });
    }
    if (m_desc.printButton) {
        btn_Prin = namedButton(QStringLiteral("btn_Prin"), QStringLiteral("打印"), this);
        buttonRow->addWidget(btn_Prin);
        connect(btn_Prin, &QPushButton::clicked, this, [this] { printList(); });
    }
    auto* bh = new QHBoxLayout;
    bh->addLayout(buttonRow);
    btn_Exit = namedButton(QStringLiteral("btn_Exit"), QStringLiteral("退出"), this);
    bh->addWidget(btn_Exit);
    bh->addStretch();
    v->addLayout(bh);
    // Closes the whole top-level window, not just the panel; the panel's hideEvent() then releases
    // the rows.
    connect(btn_Exit, &QPushButton::clicked, this, [this] { window()->close(); });

    filterRow = new QHBoxLayout;
    filterRow2 = new QHBoxLayout;
    buildFilters();
    v->addLayout(filterRow);
    v->addLayout(filterRow2);
    buildViews();
    for (DataGrid* g : grids)
        v->addWidget(g, 1);
    // Runs last, when the buttons, inputs and grids exist, so the hook can reach them all.
    if (m_desc.extend)
        m_desc.extend(*this);
}

void StatPanel::buildFilters()
{
    QHBoxLayout* row = filterRow;
    // Only a Range has tdate2 and the period menu. With a single date tdate2 stays unset, and
    // filter() uses tdate1 for both ends.
    if (m_desc.period != StatDesc::NoPeriod) {
        row->addWidget(new QLabel(m_desc.periodLabel));
        tdate1 = dateBox(QStringLiteral("tdate1"));
        row->addWidget(tdate1);
        if (m_desc.period == StatDesc::Range) {
            row->addWidget(new QLabel(QStringLiteral("至")));
            tdate2 = dateBox(QStringLiteral("tdate2"));
            row->addWidget(tdate2);
            btnMenu = new QToolButton;
            btnMenu->setObjectName(QStringLiteral("btnMenu"));
            PopupMenu_Date = periodMenu(btnMenu, [this](const QString& item) { setPeriod(item); }, true);
            PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
            row->addWidget(btnMenu);
        }
    }
    if (m_desc.party != StatDesc::NoParty) {
        row->addWidget(new QLabel(m_desc.partyLabel));
        tGhsName = new QLineEdit;
        tGhsName->setObjectName(QStringLiteral("tGhsName"));
        tGhsName->setMaximumWidth(180);
        showNameFromStart(tGhsName);
        row->addWidget(tGhsName);
        btnGhsSele = namedButton(QStringLiteral("btnGhsSele"), QStringLiteral("…"), this);
        btnGhsSele->setMaximumWidth(28);
        row->addWidget(btnGhsSele);
        const bool supplier = m_desc.party == StatDesc::Supplier;
        // The picker is a child of the panel but in none of its layouts, so it floats over the
        // grids and showPartyPanel() has to place it under the name box.
        partyPanel = new QFrame(this);
        partyPanel->setObjectName(supplier ? QStringLiteral("RzPanel_Ghs") : QStringLiteral("RzPanelKh"));
        partyPanel->setFrameShape(QFrame::StyledPanel);
        partyPanel->setAutoFillBackground(true);
        auto* pv = new QVBoxLayout(partyPanel);
        partyGrid = new DataGrid;
        partyGrid->setObjectName(supplier ? QStringLiteral("cxGridGhsView") : QStringLiteral("cxGridKh1View"));
        const QString p = supplier ? QStringLiteral("ghs_") : QStringLiteral("kh_");
        // The code has to stay column 0, since the pick below reads the field name from column(0).
        partyGrid->addColumn(QStringLiteral("编号"), p + QStringLiteral("sn"), 70);
        partyGrid->addColumn(supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"),
                             p + QStringLiteral("name"), 160);
        partyGrid->addColumn(QStringLiteral("联系人"), p + QStringLiteral("lxr"), 70);
        partyGrid->addColumn(QStringLiteral("联系电话"), p + QStringLiteral("tele"), 90);
        partyGrid->addColumn(QStringLiteral("联系地址"), p + QStringLiteral("address"), 140);
        partyGrid->addColumn(QStringLiteral("简码"), p + QStringLiteral("jm"), 60, false);
        partyGrid->setDataset(supplier ? &F_DataModule->Q_Ghsxx : &F_DataModule->Q_Khxx);
        pv->addWidget(partyGrid, 1);
        auto* ph = new QHBoxLayout;
        btnPartyOk = namedButton(supplier ? QStringLiteral("btnGhs2OK") : QStringLiteral("btnKhOK"),
                                 QStringLiteral("确定(F5)"), partyPanel);
        btnPartyExit = namedButton(supplier ? QStringLiteral("btnGhs2Exit") : QStringLiteral("btnKhExit"),
                                   QStringLiteral("退出(Esc)"), partyPanel);
        ph->addStretch();
        ph->addWidget(btnPartyOk);
        ph->addWidget(btnPartyExit);
        pv->addLayout(ph);
        partyPanel->resize(600, 300);
        partyPanel->hide();
        // With no active dataset or no rows this does nothing and the picker stays open. Otherwise
        // pickParty() hides it and starts the search.
        const auto take = [this] {
            db::Dataset* d = partyGrid->dataset();
            if (d && d->active() && !d->isEmpty())
                pickParty(d->fieldByName(partyGrid->column(0).field).asString());
        };
        connect(btnPartyOk, &QPushButton::clicked, this, take);
        connect(partyGrid->view(), &QTableView::doubleClicked, this, take);
        connect(btnPartyExit, &QPushButton::clicked, partyPanel, &QWidget::hide);
        // Drops what typing has filtered, so the button offers the full list.
        connect(btnGhsSele, &QPushButton::clicked, this, [this] {
            partyGrid->clearFilter();
            showPartyPanel();
        });
        // textEdited comes from the user's typing only. With textChanged, the setText() in
        // pickParty() and the clear() in activate() would open the picker again.
        connect(tGhsName, &QLineEdit::textEdited, this, [this](const QString& t) {
            showPartyPanel();
            filterParties(t);
        });
    }
    if (m_desc.classPicker) {
        row->addWidget(new QLabel(m_desc.classLabel));
        tsplb = new QLineEdit;
        tsplb->setObjectName(QStringLiteral("tsplb"));
        tsplb->setReadOnly(true);
        tsplb->setMaximumWidth(140);
        // The box is read-only, so a mouse press, caught in eventFilter(), is what opens the class
        // picker.
        tsplb->installEventFilter(this);
        row->addWidget(tsplb);
        RzPanel_GClass = new QFrame(this);
        RzPanel_GClass->setObjectName(QStringLiteral("RzPanel_GClass"));
        RzPanel_GClass->setFrameShape(QFrame::StyledPanel);
        RzPanel_GClass->setAutoFillBackground(true);
        auto* cv = new QVBoxLayout(RzPanel_GClass);
        const ClassTreeMaker& m = treeMaker();
        // Without a registered maker a plain tree stands in. filter() and pickClass() read the
        // current row of Q_GClass5 and not the tree item, so a pick counts only once the dataset
        // stands on the matching row.
        DBTreeView = m.make ? m.make(&F_DataModule->Q_GClass5) : new QTreeWidget;
        DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
        cv->addWidget(DBTreeView, 1);
        auto* ch = new QHBoxLayout;
        btnOk2 = namedButton(QStringLiteral("btnOk2"), QStringLiteral("确定"), RzPanel_GClass);
        btnExit2 = namedButton(QStringLiteral("btnExit2"), QStringLiteral("退出"), RzPanel_GClass);
        ch->addStretch();
        ch->addWidget(btnOk2);
        ch->addWidget(btnExit2);
        cv->addLayout(ch);
        RzPanel_GClass->resize(260, 340);
        RzPanel_GClass->hide();
        connect(btnOk2, &QPushButton::clicked, this, [this] { pickClass(); });
        connect(DBTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { pickClass(); });
        connect(btnExit2, &QPushButton::clicked, RzPanel_GClass, &QWidget::hide);
    }
    if (!m_desc.keyLabel.isEmpty()) {
        row->addWidget(new QLabel(m_desc.keyLabel));
        tKey = new QLineEdit;
        tKey->setObjectName(QStringLiteral("tKey"));
        tKey->setMaximumWidth(160);
        refuseSearchChars(tKey);
        row->addWidget(tKey);
    }
    // the second row when the first is full
    QHBoxLayout* second =
        (m_desc.party != StatDesc::NoParty && m_desc.classPicker) || m_desc.switches.size() > 2 ? filterRow2 : filterRow;
    // The remaining inputs go into one chosen row. Three switches are enough to move the warehouse
    // box, the handler box and the search button down to filterRow2, even without a party or class
    // input.
    if (m_desc.warehouse) {
        second->addWidget(new QLabel(m_desc.warehouseLabel));
        comCk = new QComboBox;
        comCk->setObjectName(QStringLiteral("comCk"));
        comCk->setMinimumWidth(110);
        second->addWidget(comCk);
        // currentIndexChanged also fires when code fills the box, as fillCombos() does within
        // activate(); the m_activating test keeps that from starting a search halfway through the
        // reset.
        connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_activating && m_desc.warehouseRequery)
                search();
        });
    }
    if (m_desc.handler) {
        second->addWidget(new QLabel(m_desc.handlerLabel));
        comUser = new QComboBox;
        comUser->setObjectName(QStringLiteral("comUser"));
        comUser->setMinimumWidth(100);
        second->addWidget(comUser);
    }
    for (const StatSwitch& s : m_desc.switches) {
        auto* c = new QCheckBox(s.caption);
        c->setObjectName(s.name);
        // Set before toggled is connected, so the initial state does not start a search while the
        // panel is still being built.
        c->setChecked(s.initial);
        second->addWidget(c);
        // The name is the key under which activate() finds the box again and filter() passes its
        // state to the SQL builder, so it must be unique within one description.
        switchBoxes.insert(s.name, c);
        if (s.requery)
            connect(c, &QCheckBox::toggled, this, [this] {
                if (!m_activating)
                    search();
            });
    }
    btnSearch2 = namedButton(QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"), this);
    second->addWidget(btnSearch2);
    connect(btnSearch2, &QPushButton::clicked, this, [this] { search(); });
    // With a single view there are no radio buttons, viewButtons stays empty and currentView()
    // answers 0.
    if (m_desc.views.size() > 1) {
        for (int i = 0; i < m_desc.views.size(); ++i) {
            auto* r = new QRadioButton(m_desc.views[i].caption);
            r->setObjectName(QStringLiteral("rView%1").arg(i + 1));
            viewButtons << r;
            second->addWidget(r);
            // clicked fires for the user's click and not for setChecked(), so selectView() can set
            // the buttons without causing another search.
            connect(r, &QRadioButton::clicked, this, [this, i] {
                selectView(i);
                search();
            });
        }
        viewButtons.first()->setChecked(true);
    }
    filterRow->addStretch();
    if (second == filterRow2)
        filterRow2->addStretch();
}

// Opens the class picker just below the box. The position is mapped to this panel, the picker's
// parent. The event is not consumed, so the box still gets its mouse press.
bool StatPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tsplb && event->type() == QEvent::MouseButtonPress && RzPanel_GClass) {
        const QPoint at = tsplb->mapTo(this, QPoint(0, tsplb->height()));
        RzPanel_GClass->move(at);
        RzPanel_GClass->raise();
        RzPanel_GClass->show();
        DBTreeView->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// Makes one grid per view in the same order, so grids[i] belongs to m_desc.views[i] throughout the
// class. Only the first starts visible.
void StatPanel::buildViews()
{
    for (int i = 0; i < m_desc.views.size(); ++i) {
        const StatView& view = m_desc.views[i];
        auto* g = new DataGrid;
        g->setObjectName(QStringLiteral("cxGrid%1").arg(i + 1));
        g->setAutoWidth(true);
        for (const DocColumn& c : view.columns) {
            GridColumn gc;
            gc.caption = c.caption;
            gc.field = c.field;
            gc.width = c.width;
            // A field without a caption is kept as a hidden column; applyFormats() follows the
            // same rule.
            gc.visible = !c.caption.isEmpty();
            g->addColumn(gc);
        }
        g->setDataset(view.list);
        g->setVisible(i == 0);
        grids << g;
        if (!view.numberField.isEmpty() && !m_desc.documents.isEmpty())
            connect(g->view(), &QTableView::doubleClicked, this, [this] { viewDocument(); });
        // a list of documents: their number to the clipboard, offered
        // while the list has rows
        if (!view.numberField.isEmpty()) {
            auto* menu = new QMenu(this);
            // The captured index ties the menu to its own view's list, whichever view is shown,
            // and the number comes from that list's current row.
            QAction* copy = menu->addAction(QStringLiteral("复制单据号(&Z)"), this, [this, i] {
                db::Dataset* d = m_desc.views[i].list;
                if (d && d->active() && !d->isEmpty())
                    QApplication::clipboard()->setText(d->fieldByName(m_desc.views[i].numberField).asString());
            });
            copy->setObjectName(QStringLiteral("btnCopy"));
            shareGridMenu(menu, g, [copy, g] { copy->setVisible(gridexport::hasRows(*g)); });
            // Keeps the first menu made, which belongs to the first view that has a number field.
            if (!gridPopup)
                gridPopup = menu;
        }
    }
}

int StatPanel::currentView() const
{
    for (int i = 0; i < viewButtons.size(); ++i)
        if (viewButtons[i]->isChecked())
            return i;
    return 0;
}

// Shows one grid and checks its button, but runs no query; the caller does that. Qt ignores an
// attempt to uncheck the checked button of an exclusive group, but checking the wanted one clears
// it, so the loop ends right in either direction. An index outside the views would hide every
// grid.
void StatPanel::selectView(int view)
{
    for (int i = 0; i < grids.size(); ++i) {
        if (i < viewButtons.size())
            viewButtons[i]->setChecked(i == view);
        grids[i]->setVisible(i == view);
    }
}

void StatPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A closed window gives its lists' rows back: a list scrolled to its
    // end and back holds thousands of them, and every window kept them
    // until the program ended. Showing it again runs its query; another
    // page of a window still shown keeps its rows.
    if (!window()->isHidden())
        return;
    // Goes through all views, since a list searched earlier still holds its rows after the user
    // has moved to another view.
    for (const StatView& v : std::as_const(m_desc.views))
        if (v.list)
            v.list->close();
}

// value() yields null for an index out of range, so callers of grid() and result() have to test
// what they get.
DataGrid* StatPanel::grid() const { return grids.value(currentView()); }
db::Dataset* StatPanel::result() const { return m_desc.views.value(currentView()).list; }

// Anything but Customer answers with the supplier word, also when the panel has no party input.
QString StatPanel::partyWord() const
{
    return m_desc.party == StatDesc::Customer ? curKhSn : curGhsSn;
}

// Takes a snapshot of the inputs. A part the description leaves out keeps the StatFilter default,
// so SQL builders have to cope with unset fields.
StatFilter StatPanel::filter() const
{
    StatFilter f;
    f.view = currentView();
    if (tdate1) {
        f.date1 = tdate1->date().toString(QStringLiteral("yyyy-MM-dd"));
        // With one date box both ends are the same day, and statement() stretches the end to
        // 23:59:59, so that whole day is covered.
        f.date2 = (tdate2 ? tdate2 : tdate1)->date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    f.partyCode = m_partyCode;
    // The class is whatever row Q_GClass5 stands on, not the text in tsplb. Code that moves this
    // shared dataset changes the next search.
    if (DBTreeView && F_DataModule->Q_GClass5.active() && !F_DataModule->Q_GClass5.isEmpty())
        f.classCode = F_DataModule->Q_GClass5.fieldByName(QStringLiteral("gc_sn")).asString();
    if (tKey)
        f.key = sanitizeSql(tKey->text().trimmed());
    // Tells an empty warehouse list, as a restricted operator may get, from the choice of all
    // warehouses; f.warehouse is unset in both cases.
    f.noWarehouse = comCk && comCk->count() == 0;
    if (comCk && comCk->currentIndex() >= 0) {
        const QString k = getCxComboKey(comCk, comCk->currentIndex());
        if (k != QLatin1String("-1")) {
            f.warehouse = k;
            f.warehouseName = comCk->currentText();
        }
    }
    // The handlerAll entry is recognised by its text and leaves both handler fields unset, which
    // makes the user parameter "%%" and so matches any name.
    if (comUser && comUser->currentIndex() >= 0 && comUser->currentText() != m_desc.handlerAll) {
        f.handler = sanitizeSql(comUser->currentText());
        f.handlerCode = getCxComboKey(comUser, comUser->currentIndex());
    }
    for (auto it = switchBoxes.begin(); it != switchBoxes.end(); ++it)
        f.switches.insert(it.key(), it.value()->isChecked());
    return f;
}

// Returns the current view's SQL, or an empty text when the view has no builder. With a dataset it
// also installs the SQL, totals, marks and parameters there but does not open it; with null it has
// no effect beyond the returned text.
QString StatPanel::statement(db::Dataset* into) const
{
    const StatView& view = m_desc.views.value(currentView());
    if (!view.sql)
        return {};
    const StatFilter f = filter();
    const QString sql = view.sql(f);
    if (into) {
        const QString totals = view.totalsSql ? view.totalsSql(f) : QString();
        const QString marks = view.marksSql ? view.marksSql(f) : QString();
        db::Params p;
        // For a period 2024-03-01 to 2024-03-31, d1 is "2024-03-01" and d2 "2024-03-31 23:59:59",
        // so records timed during the last day still count, while day is the bare "2024-03-31". A
        // class code 0102 gives cls "0102%", which takes each code starting with it, and gc "0102"
        // for an exact match. With no class chosen, cls is just "%".
        QMap<QString, QVariant> values{
            {QStringLiteral("d1"), f.date1},
            {QStringLiteral("d2"), f.date2 + QStringLiteral(" 23:59:59")},
            {QStringLiteral("day"), f.date2},
            {QStringLiteral("key"), QStringLiteral("%") + f.key + QStringLiteral("%")},
            {QStringLiteral("word"), f.key},
            {QStringLiteral("party"), f.partySn()},
            {QStringLiteral("cls"), f.classCode + QStringLiteral("%")},
            {QStringLiteral("gc"), f.classCode},
            {QStringLiteral("ck"), f.warehouse},
            {QStringLiteral("user"), QStringLiteral("%") + f.handler + QStringLiteral("%")},
            {QStringLiteral("u"), f.handlerCode},
            {QStringLiteral("op"), curAdminName},
            {QStringLiteral("opwh"), StatFilter::operatorWarehouses()}};
        // the period's whole months and its ends, for the kept month figures
        const QVariantMap months = goodsmonths::periodValues(QDate::fromString(f.date1, Qt::ISODate),
                                                             QDate::fromString(f.date2, Qt::ISODate), true);
        // A key that is already in the map takes the value from periodValues().
        values.insert(months);
        // Binds only the parameters that one of the three statements names. The reversed SQL is
        // not looked at, so a parameter used there must also occur in the main, totals or marks
        // SQL.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (names(sql, it.key()) || names(totals, it.key()) || names(marks, it.key()))
                p.named.insert(it.key(), it.value());
        if (m_desc.values) {
            // The description's own values come after the built-in ones, so a name used by both
            // ends up with the description's value. They pass the same test for being named.
            const QVariantMap more = m_desc.values();
            for (auto it = more.begin(); it != more.end(); ++it)
                if (names(sql, it.key()) || names(totals, it.key()) || names(marks, it.key()))
                    p.named.insert(it.key(), it.value());
        }
        into->setSql(sql);
        if (!totals.isEmpty())
            into->setTotalsSql(totals, view.totalsFields, view.totalsCount);
        into->setMarksSql(marks);
        if (view.reversedSql)
            into->setReversedSql(view.reversedSql(f));
        into->params() = p;
    }
    return sql;
}

// Departments join the list through the union with a "d" before their code: department 5 becomes
// "d5" and cannot be taken for party 5. The blank columns are there because both halves of a union
// need the same number of columns. Forbidden parties are left out.
void StatPanel::loadParties()
{
    if (m_desc.party == StatDesc::Supplier)
        openQuery(F_DataModule->Q_Ghsxx,
                  QStringLiteral("select ghs_sn,ghs_name,ghs_tele,ghs_address,ghs_lxr,ghs_jm from jxc_ghsxx "
                                 "where ghs_forbid=0  union select 'd'+de_sn as ghs_sn,de_name as ghs_name,'' as "
                                 "ghs_tele,'' as ghs_address,'' as ghs_lxr,'' as ghs_jm from jxc_dept order by ghs_sn"));
    else if (m_desc.party == StatDesc::Customer)
        openQuery(F_DataModule->Q_Khxx,
                  QStringLiteral("select kh_sn,kh_name,kh_tele,kh_address,kh_lxr,kh_jm from jxc_khxx "
                                 "where kh_forbid=0  union select 'd'+de_sn as kh_sn,de_name as kh_name,'' as "
                                 "kh_tele,'' as kh_address,'' as kh_lxr,'' as kh_jm from jxc_dept order by kh_sn"));
}

// A restricted operator never gets the item for all warehouses, even if allItem is set. The first
// entry ends up selected; with no entries the index is -1, which filter() reports as noWarehouse.
void fillOperatorWarehouses(QComboBox* combo, bool allItem)
{
    combo->clear();
    if (allItem && !StatFilter::restricted())
        keyedcombo::addItem(combo, QStringLiteral("所有仓库"), keyedcombo::allKey);
    // "1=1" gives the restriction, which starts with " and", a where clause to attach to. Without
    // a restriction the query lists all warehouses.
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select w.ck_name,w.ck_sn from jxc_ckxx w where 1=1%1 order by w.id")
            .arg(StatFilter::restriction(QStringLiteral("w"))),
        db::Params::of({{"opwh", StatFilter::operatorWarehouses()}}));
    for (const QVector<QVariant>& row : r.rows)
        keyedcombo::addItem(combo, row[0].toString(), row[1].toString());
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

void StatPanel::fillCombos()
{
    if (comCk)
        fillOperatorWarehouses(comCk, m_desc.warehouseAll);
    if (comUser) {
        fillKeyedComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                            QStringLiteral("id"), QStringLiteral("where u_jy=0"), m_desc.handlerAll);
        // Preselects the last entry. For an empty list count() - 1 is -1, Qt's value for no
        // selection.
        comUser->setCurrentIndex(comUser->count() - 1);
    }
}

// Puts the inputs back to their starting state and then searches once. m_activating is set during
// the reset, because filling boxes and setting switches fires the same signals as a user's change
// and each could start a query of its own.
void StatPanel::activate()
{
    m_activating = true;
    const QDate t = Clock::today();
    if (tdate1) {
        // On 17 May a range runs from 1 May to 17 May, and a single date is 17 May.
        tdate1->setDate(tdate2 ? QDate(t.year(), t.month(), 1) : t);
        if (tdate2)
            tdate2->setDate(t);
    }
    // The chosen party is kept both in m_partyCode and in the shared curKhSn or curGhsSn, so the
    // two are cleared together with the name.
    if (tGhsName) {
        tGhsName->clear();
        partyPanel->hide();
        m_partyCode.clear();
        (m_desc.party == StatDesc::Customer ? curKhSn : curGhsSn).clear();
        loadParties();
    }
    if (DBTreeView) {
        RzPanel_GClass->hide();
        tsplb->setText(m_desc.classInitial);
        // The order matters: the classes are loaded, the tree is rebuilt, the root is selected,
        // and first() then puts the dataset on its first row by gc_key. filter() reads the class
        // code from that row.
        openQuery(F_DataModule->Q_GClass5, QStringLiteral("select * from jxc_goodsclass order by gc_key"));
        const ClassTreeMaker& m = treeMaker();
        if (m.rebuild)
            m.rebuild(DBTreeView);
        if (m.selectIndex)
            m.selectIndex(DBTreeView, 0);   // the root: no class condition
        F_DataModule->Q_GClass5.first();
    }
    if (tKey && !m_desc.keyKept)
        tKey->clear();
    for (const StatSwitch& s : m_desc.switches)
        switchBoxes[s.name]->setChecked(s.initial);
    fillCombos();
    // Layouts are loaded before applyFormats(), which sets the visibility of the money columns
    // afresh, so a layout does not decide whether they show.
    for (int i = 0; i < grids.size(); ++i)
        if (!m_desc.views[i].layoutKey.isEmpty())
            loadGridLayout(m_desc.views[i].layoutKey, grids[i]);
    applyFormats();
    // Still under m_activating, so the hook may change the warehouse or a switch without starting
    // a query; the search below picks up its changes.
    if (m_desc.activated)
        m_desc.activated(*this);
    m_activating = false;
    search();
}

// Answers for the list as a whole and controls printing. ByKind needs both rights here, although
// its columns are judged one by one. KindFreePrint answers true, so printing is open while
// applyFormats() still hides columns by right.
bool StatPanel::moneyAllowed() const
{
    switch (m_desc.money) {
    case StatDesc::CostRight:
        return showCostRight;
    case StatDesc::Both:
    case StatDesc::ByKind:
        return showCostRight && showPriceRight;
    case StatDesc::Anyone:
    case StatDesc::KindFreePrint:
        return true;
    }
    return false;
}

void StatPanel::applyFormats()
{
    for (int i = 0; i < grids.size(); ++i) {
        DataGrid* g = grids[i];
        const QList<DocColumn>& cols = m_desc.views[i].columns;
        applyListColumns(g, cols);
        // counted with the footer's totals, after the first screenful
        if (!m_desc.views[i].countField.isEmpty())
            g->setSummary(m_desc.views[i].countField, Summary::Count, QStringLiteral("记录数：0"));
        // every view and every money column of a view follows one rule, so
        // a summary hides what its document view hides
        for (const DocColumn& c : cols) {
            // Tested before the rights, so a money column without a caption stays hidden even from
            // an operator who may see money.
            if (c.caption.isEmpty()) {
                g->setColumnVisible(c.field, false);
                continue;
            }
            if (c.kind != DocColumn::Money && c.kind != DocColumn::Price)
                continue;
            // ByKind and KindFreePrint ask rightsShow() about each column; the other rules give
            // all money and price columns the same answer.
            const bool byKind = m_desc.money == StatDesc::ByKind || m_desc.money == StatDesc::KindFreePrint;
            g->setColumnVisible(c.field, byKind ? rightsShow(c) : moneyAllowed());
        }
    }
    if (btn_Prin)
        btn_Prin->setEnabled(moneyAllowed());
}

// A refused period returns before anything is touched, so the old rows stay on screen.
void StatPanel::search()
{
    if (tdate1 && tdate2 && !periodAccepted(tdate1->date(), tdate2->date()))
        return;
    if (partyPanel) {
        partyPanel->hide();
        // Emptying the name box is how the user drops the party. Text typed without a pick leaves
        // the code as it was.
        if (tGhsName->text().trimmed().isEmpty()) {
            m_partyCode.clear();
            (m_desc.party == StatDesc::Customer ? curKhSn : curGhsSn).clear();
        }
    }
    const int v = currentView();
    // A kind filter set by filterKind() belongs to the previous rows and would hide part of the
    // new result.
    if (grids.value(v))
        grids[v]->clearFilter();
    db::Dataset* q = result();
    if (!q)
        return;
    // Closed first, because statement() then replaces the SQL and parameters on this same dataset.
    // If the view has no SQL, the list simply stays closed.
    q->close();
    if (statement(q).isEmpty())
        return;
    // the window answers at once: the first screenful is read elsewhere,
    // and whatever follows the search runs when it is in
    q->openElsewhere();
    q->whenFirstPageIn(this, [this] {
        // The hook runs before queried() is emitted, so slots see the panel with the hook's work
        // done.
        if (m_desc.afterQuery)
            m_desc.afterQuery(*this);
        emit queried();
    });
}

void StatPanel::setPeriod(const QString& item)
{
    showPeriod(item);
    search();
}

// Sets the dates without searching; setPeriod() adds the search. Call it only on a panel with a
// period, because tdate1 is used without a test.
void StatPanel::showPeriod(const QString& item)
{
    const auto [a, b] = periodOf(item, Clock::today());
    tdate1->setDate(a);
    if (tdate2)
        tdate2->setDate(b);
}

// Narrows the rows of the open list through the grid, without a new query, and lasts until the
// next search. With kindLike a flag A becomes "%A%" and matches anywhere in gl_flag; otherwise the
// flag is passed as it is. An empty flag shows all rows.
void StatPanel::filterKind(int item)
{
    DataGrid* g = grid();
    const StatKind& k = m_desc.kinds.value(item);
    if (!g || !result() || !result()->active())
        return;
    if (k.flag.isEmpty())
        g->clearFilter();
    else
        g->setFilter({{QStringLiteral("gl_flag"), m_desc.kindLike ? QStringLiteral("%") + k.flag + QStringLiteral("%")
                                                                  : k.flag}});
}

// The focus is left in the name box, so the user can go on typing while the list narrows.
void StatPanel::showPartyPanel()
{
    if (!partyPanel)
        return;
    partyPanel->move(tGhsName->mapTo(this, QPoint(0, tGhsName->height())));
    partyPanel->raise();
    partyPanel->show();
}

// Typing "ab" looks for "%ab%" in the name and the jm field, and for suppliers in the code as
// well.
void StatPanel::filterParties(const QString& text)
{
    const QString p = m_desc.party == StatDesc::Supplier ? QStringLiteral("ghs_") : QStringLiteral("kh_");
    const QString pattern = QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
    QList<DataGrid::FilterItem> items{{p + QStringLiteral("name"), pattern}, {p + QStringLiteral("jm"), pattern}};
    if (m_desc.party == StatDesc::Supplier)
        items << DataGrid::FilterItem{p + QStringLiteral("sn"), pattern};
    partyGrid->setFilter(items, true);
}

// Selects a party by code and searches. When the code is not in the list it returns false before
// changing the selection.
bool StatPanel::pickParty(const QString& code)
{
    db::Dataset* d = partyGrid ? partyGrid->dataset() : nullptr;
    if (!d || !d->active())
        return false;
    const QString p = m_desc.party == StatDesc::Supplier ? QStringLiteral("ghs_") : QStringLiteral("kh_");
    // locate() runs only if the current row is not already the wanted one. Either way the dataset
    // then stands on the party, which the name read below depends on.
    if (d->fieldByName(p + QStringLiteral("sn")).asString() != code && !d->locate(p + QStringLiteral("sn"), code))
        return false;
    m_partyCode = code;
    (m_desc.party == StatDesc::Customer ? curKhSn : curGhsSn) = code;
    tGhsName->setText(d->fieldByName(p + QStringLiteral("name")).asString());
    partyPanel->hide();
    search();
    return true;
}

// Only the displayed name is set here; the search takes the class code from the same dataset row
// through filter().
void StatPanel::pickClass()
{
    if (!DBTreeView)
        return;
    db::Dataset& c = F_DataModule->Q_GClass5;
    if (c.active() && !c.isEmpty())
        tsplb->setText(c.fieldByName(QStringLiteral("gc_name")).asString());
    RzPanel_GClass->hide();
    search();
}

void StatPanel::viewDocument()
{
    db::Dataset* q = result();
    const QString field = m_desc.views.value(currentView()).numberField;
    if (!q || field.isEmpty() || !q->active() || q->isEmpty())
        return;
    previewDocument(m_desc.documents, q->fieldByName(field).asString(), frxReport1);
}

// Chooses the document kind by the first two characters in upper case: "ab0012" is looked up as
// "AB", so prefixes in the descriptions must be upper case. The first match decides. Returns false
// when no prefix fits or the template fails to load.
bool previewDocument(const QList<StatDocument>& documents, const QString& number, report::Report& report)
{
    const QString prefix = number.left(2).toUpper();
    for (const StatDocument& d : documents) {
        if (d.prefix != prefix)
            continue;
        // the print-style chooser may switch the login state's template
        if (!d.chooser.isEmpty() && Forms::isRegistered(QStringLiteral("TF_PrinSele")) &&
            isTrue(d.chooser == QLatin1String("cgjh") ? sysParams.cs_cs011 : sysParams.cs_cs010)) {
            // prinFrom holds the chooser word just for the length of this call and is cleared
            // right after, so it does not linger for a later use of the form.
            prinFrom = d.chooser;
            Forms::showByClassName(QStringLiteral("TF_PrinSele"));
            prinFrom.clear();
        }
        // Read through the pointer after the chooser has closed, so a template switched there is
        // the one used. Without the cost right, withoutCost replaces even that choice.
        QString file = d.templateName ? *d.templateName : d.fixedTemplate;
        if (!showCostRight && !d.withoutCost.isEmpty())
            file = d.withoutCost;
        // The caller's report object is used again for each preview, so variables and datasets of
        // the previous document have to go first.
        report.clearVariables();
        report.clearDatasets();
        if (!report.loadForPrint(file))
            return false;
        // Q_GoodsPrin is shared and is filled with this document's lines only after the template
        // has loaded. It is closed after showPreview(), since the report draws its rows from it.
        db::Dataset& lines = F_DataModule->Q_GoodsPrin;
        openQuery(lines, openPrintLines(number, d.linesKind));
        report.setDataset(QStringLiteral("frxDBDataset1"), &lines);
        ReportVariables vars;
        setReportVariables(vars, number, d.variablesKind);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            report.setVariable(it.key(), it.value());
        report.showPreview();
        lines.close();
        return true;
    }
    return false;
}

void StatPanel::exportList()
{
    if (DataGrid* g = grid())
        gridexport::exportList(*g);
}

void StatPanel::printList()
{
    const StatView& view = m_desc.views.value(currentView());
    db::Dataset* q = view.list;
    // the print shows what the grid may show: without the right, nothing
    if (!q || view.report.isEmpty() || !moneyAllowed() || !q->active() || q->isEmpty())
        return;
    if (!openListReport(frxReport2, view.report, q, view.datasetName))
        return;
    // Only panels with a period pass dates; with a single date box date1 and date2 are equal.
    if (tdate1) {
        frxReport2.setVariable(QStringLiteral("date1"), reportText(filter().date1));
        frxReport2.setVariable(QStringLiteral("date2"), reportText(filter().date2));
    }
    // Runs after the standard dates are set, so the description has the last word on the
    // variables.
    if (m_desc.printVariables)
        m_desc.printVariables(*this, frxReport2);
    frxReport2.showPreview();
}

// ----------------------------------------------------------------- window

TF_StatWindow::TF_StatWindow(const StatDesc& desc, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(desc.caption);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    panel = new StatPanel(desc, this);
    v->addWidget(panel);
    resize(1100, 640);
    windowkeys::enterMovesFocus(this);
    // the window takes its keys before its fields, also over a picker panel
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] { panel->search(); });
    // Closing hides the window, which leads the panel's hideEvent() to release the lists.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Each activation resets the inputs and queries again, so choices made before it are lost, apart
// from a key marked keyKept.
void TF_StatWindow::FormActivate() { panel->activate(); }
