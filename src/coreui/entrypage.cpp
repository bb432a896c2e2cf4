/*
 * Builds the page on which an operator enters a document, and holds the frame methods that fill,
 * read and check it. The page constructor turns a kind's descriptor into widgets and leaves the
 * fields the kind lacks null, so the frame tests optional ones before use. buildEntryPage has to
 * run first, because the other frame methods reach the widgets through entry. Lines are read from
 * the kind's table by document number and current operator into the dataset that the grid shows.
 * Before a save, entryComplete runs its checks in order, and a failed one ends in a message and
 * false.
 */
#include "coreui/docframe.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/periodclose.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "coreui/statframe.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

QComboBox* namedCombo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumWidth(140);
    return c;
}
}  // namespace

// The rows are added from top to bottom: title and number, head fields, buttons, grid, then the
// bottom grid. A kind has to list Date or DateTime among its head fields, because the frame
// connects to dateCg and reads it without a null test.
DocEntryPage::DocEntryPage(const DocKind& kind)
{
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(kind.caption);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("单号")));
    jsn = new QLabel;
    jsn->setObjectName(QStringLiteral("jsn"));
    jsn->setMinimumWidth(140);
    top->addWidget(jsn);
    v->addLayout(top);

    // the head fields in the kind's order; the external number goes beside the handler
    auto* head = new QHBoxLayout;
    for (const DocKind::HeadField& h : kind.headFields) {
        if (h.field == DocKind::Field::ExternalNumber)
            continue;
        head->addWidget(new QLabel(h.label));
        switch (h.field) {
        case DocKind::Field::Party:
            partyBox = new QLineEdit;
            partyBox->setObjectName(kind.partySource.boxName);
            refuseSearchChars(partyBox);
            // a department is only chosen on its panel; suppliers and
            // customers are searched for by typing their names here
            partyBox->setReadOnly(kind.partySource.type == PartyType::Department);
            head->addWidget(partyBox, 2);
            btnSeleGhs = namedButton(QStringLiteral("btnSeleGhs"), QStringLiteral("…"), this);
            btnSeleGhs->setMaximumWidth(28);
            head->addWidget(btnSeleGhs);
            showNameFromStart(partyBox);
            break;
        case DocKind::Field::Date:
        case DocKind::Field::DateTime: {
            const bool time = h.field == DocKind::Field::DateTime;
            // QDateEdit derives from QDateTimeEdit, so one pointer serves both forms. Later code
            // tells them apart by the display format, not by the class.
            dateCg = time ? new QDateTimeEdit : new QDateEdit;
            dateCg->setObjectName(QStringLiteral("dateCg"));
            dateCg->setDisplayFormat(time ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
            dateCg->setCalendarPopup(true);
            head->addWidget(dateCg);
            break;
        }
        case DocKind::Field::Warehouse:
            comCk = namedCombo(QStringLiteral("comCk"));
            head->addWidget(comCk);
            break;
        case DocKind::Field::SecondWarehouse:
            comCk2 = namedCombo(QStringLiteral("comCk2"));
            head->addWidget(comCk2);
            break;
        case DocKind::Field::DocType:
            comType = namedCombo(QStringLiteral("comType"));
            comType->addItems(h.items);
            head->addWidget(comType);
            break;
        case DocKind::Field::Department:
            comDept = namedCombo(QStringLiteral("comDept"));
            head->addWidget(comDept);
            break;
        case DocKind::Field::ExternalNumber:
            break;
        }
    }
    v->addLayout(head);

    auto* buttons = new QHBoxLayout;
    btnAddOld = namedButton(QStringLiteral("btnAddOld"), kind.addOldCaption, this);
    // This layout and entryExtras start empty and only hold a place in the row. The loop below
    // fills them, so an extra button lands behind the add button or behind the print button
    // whatever its position in the descriptor.
    auto* afterAdd = new QHBoxLayout;
    btnModi = namedButton(QStringLiteral("btnModi"), QStringLiteral("修改"), this);
    btnDel = namedButton(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnPrin = new QToolButton;
    btnPrin->setObjectName(QStringLiteral("btnPrin"));
    btnPrin->setText(QStringLiteral("打印"));
    btnPrin->setPopupMode(QToolButton::InstantPopup);
    auto* pm = new QMenu(btnPrin);
    btnPrin_W = pm->addAction(QStringLiteral("打印单据(&W)"));
    btnPrin_X = pm->addAction(QStringLiteral("预览单据(&X)"));
    btnPrin->setMenu(pm);
    auto* entryExtras = new QHBoxLayout;
    buttons->addWidget(btnAddOld);
    buttons->addLayout(afterAdd);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnPrin);
    buttons->addLayout(entryExtras);
    buttons->addStretch();
    v->addLayout(buttons);
    for (const DocKind::Button& b : kind.extraButtons) {
        // Buttons meant for other places are passed over, so extraButtons holds just those of this
        // page.
        if (b.place != DocKind::Place::EntryAfterAdd && b.place != DocKind::Place::Entry)
            continue;
        auto* x = namedButton(b.name, b.caption, this);
        extraButtons << x;
        (b.place == DocKind::Place::EntryAfterAdd ? afterAdd : entryExtras)->addWidget(x);
        // These two are also reachable by name, besides being in extraButtons; the pointers stay
        // null when the kind has no such button.
        if (b.name == QLatin1String("btnAddNew"))
            btnAddNew = x;
        else if (b.name == QLatin1String("btnInOut"))
            btnInOut = x;
    }
    if (btnInOut)
        btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列，要求必须输入！"));

    cxGridView = new DataGrid;
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    addColumns(cxGridView, kind.lineColumns);
    // The grid is tied to the kind's own dataset, the same one openGridViewData reopens, which is
    // why loading lines makes no call to the grid.
    cxGridView->setDataset(kind.entryLines);
    v->addWidget(cxGridView, 1);

    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("备         注：")), 0, 0);
    tnote = new QLineEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(200);
    refuseSearchChars(tnote);
    bottom->addWidget(tnote, 0, 1, 1, 3);
    // The totals take row 1, between the note in row 0 and the handler in row 2; a kind without
    // totals leaves that row empty.
    buildTotals(kind, bottom);
    bottom->addWidget(new QLabel(QStringLiteral("经办人：")), 2, 0);
    auto* uh = new QHBoxLayout;
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(120);
    btnUser = namedButton(QStringLiteral("btnUser"), QStringLiteral("…"), this);
    btnUser->setMaximumWidth(28);
    // a click on the button must not take the focus from the combo, which
    // would hide the button under the mouse
    btnUser->setFocusPolicy(Qt::NoFocus);
    {
        // The hidden button keeps its space in the layout, so the row does not shift each time the
        // focus enters or leaves the combo.
        QSizePolicy sp = btnUser->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        btnUser->setSizePolicy(sp);
    }
    btnUser->hide();
    comUser->installEventFilter(this);
    uh->addWidget(comUser);
    uh->addWidget(btnUser);
    bottom->addLayout(uh, 2, 1);
    if (kind.has(DocKind::Field::ExternalNumber)) {
        lsn2 = new QLabel(kind.label(DocKind::Field::ExternalNumber));
        tsn2 = new QLineEdit;
        tsn2->setObjectName(QStringLiteral("tsn2"));
        tsn2->setMaxLength(16);
        bottom->addWidget(lsn2, 2, 2);
        bottom->addWidget(tsn2, 2, 3);
    }
    btnOK = namedButton(QStringLiteral("btnOK"), QStringLiteral("保存(F5)"), this);
    btnCancel = namedButton(QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"), this);
    // Columns 5 and 6 keep the two buttons clear of column 4, where buildTotals puts the
    // settlement combo or text.
    bottom->addWidget(btnOK, 2, 5);
    bottom->addWidget(btnCancel, 2, 6);
    bottom->setColumnStretch(1, 1);
    bottom->setColumnStretch(3, 1);
    v->addLayout(bottom);

    if (kind.barcodePanel)
        buildBarcodePanel();
    if (!kind.partySource.none())
        partyFinder = new PartyFinder(kind.partySource, kind.partyAddButton, this);
}

// Creates at most one of tyfje, yfje and total, which is what lets showPayable try all three in
// turn. The caller must have the note in row 0 already counted for, since everything here goes
// into row 1.
void DocEntryPage::buildTotals(const DocKind& kind, QGridLayout* bottom)
{
    // each figure with its caption before it, which hides with it
    auto valueLabel = [&](const QString& caption, const QString& name, int col) {
        auto* l = new QLabel(QStringLiteral("0"));
        l->setObjectName(name);
        // The column passed on is the caption's, one left of the figure's: bookQty asks for 3 and
        // hands on 2, the same number tsfje passes directly.
        addCaptioned(bottom, caption, l, 1, col - 1);
        return l;
    };
    switch (kind.totals) {
    case DocKind::Totals::None:
        return;
    case DocKind::Totals::SingleTotal:
        total = valueLabel(kind.payableLabel, QStringLiteral("total"), 1);
        return;
    case DocKind::Totals::CountedBook:
        countedQty = valueLabel(kind.payableLabel, QStringLiteral("countedQty"), 1);
        bookQty = valueLabel(kind.paidLabel, QStringLiteral("bookQty"), 3);
        return;
    case DocKind::Totals::PayablePaid:
        break;
    }
    // With a settlement combo the payable is a read-only edit, otherwise a plain label. The paid
    // amount below is an edit in both cases.
    if (kind.settlementCombo) {
        tyfje = new CurrencyEdit;
        tyfje->setObjectName(QStringLiteral("tyfje"));
        tyfje->setReadOnly(true);
        addCaptioned(bottom, kind.payableLabel, tyfje, 1, 0);
    } else {
        yfje = valueLabel(kind.payableLabel, QStringLiteral("yfje"), 1);
    }
    tsfje = new CurrencyEdit;
    tsfje->setObjectName(QStringLiteral("tsfje"));
    // The sign rule applies to what is typed; a negative amount given to setValue by code is still
    // shown.
    tsfje->setSign(numberinput::Sign::NotNegative);
    addCaptioned(bottom, kind.paidLabel, tsfje, 1, 2);
    if (kind.settlementCombo) {
        comJsfs = new QComboBox;
        comJsfs->setObjectName(QStringLiteral("comJsfs"));
        bottom->addWidget(comJsfs, 1, 4);
    } else if (!kind.fixedSettlementText.isEmpty()) {
        bottom->addWidget(new QLabel(kind.fixedSettlementText), 1, 4);
    }
}

// The panel is a child of the page but joins none of its layouts. It therefore floats over the
// other widgets and is positioned only by placeBarcodePanel and by dragging.
void DocEntryPage::buildBarcodePanel()
{
    RzPanel_Tm = new QFrame(this);
    RzPanel_Tm->setObjectName(QStringLiteral("RzPanel_Tm"));
    RzPanel_Tm->setFrameShape(QFrame::Panel);
    RzPanel_Tm->setAutoFillBackground(true);
    auto* h = new QHBoxLayout(RzPanel_Tm);
    img_Tm = new QLabel;
    img_Tm->setObjectName(QStringLiteral("img_Tm"));
    img_Tm->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(20, 20));
    img_Move = new QLabel;
    img_Move->setObjectName(QStringLiteral("img_Move"));
    img_Move->setPixmap(style()->standardIcon(QStyle::SP_TitleBarNormalButton).pixmap(20, 20));
    // Both images serve as drag handles: their mouse events go through eventFilter, which moves
    // the whole panel.
    for (QLabel* img : {img_Tm, img_Move}) {
        img->setCursor(Qt::SizeAllCursor);
        img->installEventFilter(this);
    }
    h->addWidget(img_Move);
    h->addWidget(img_Tm);
    h->addWidget(new QLabel(QStringLiteral("条码：")));
    tSptm = new QLineEdit;
    tSptm->setObjectName(QStringLiteral("tSptm"));
    h->addWidget(tSptm);
    btnPanelClose = namedButton(QStringLiteral("btnPanelClose"), QStringLiteral("×"), this);
    btnPanelClose->setMaximumWidth(24);
    h->addWidget(btnPanelClose);
    RzPanel_Tm->resize(340, 40);
    connect(btnPanelClose, &QPushButton::clicked, RzPanel_Tm, &QWidget::hide);
}

// The handler chooser button and the dragged barcode panel.
bool DocEntryPage::eventFilter(QObject* o, QEvent* e)
{
    // The combo's events are only watched here. They still reach the base call at the end, so the
    // combo works as usual.
    if (o == comUser) {
        if (e->type() == QEvent::FocusIn)
            btnUser->show();
        // the combo's own drop-down takes the focus while it is open
        else if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            btnUser->hide();
    } else if (RzPanel_Tm && (o == img_Tm || o == img_Move)) {
        // The cast is made before the event type is known, so m may be read only after a test of
        // the type, as both conditions below do.
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            // Stores the distance from the panel's corner to the mouse, with the mouse in screen
            // coordinates. Pressed at 500,400 with the panel at 16,388 it is 484,12; a move to
            // 520,410 then puts the panel at 36,398. The difference between screen and page
            // coordinates cancels out as long as the window stays put.
            m_dragOffset = m->globalPosition().toPoint() - RzPanel_Tm->pos();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            RzPanel_Tm->move(m->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void DocEntryPage::showLineButtons(bool lines, bool print)
{
    btnModi->setVisible(lines);
    btnDel->setVisible(lines);
    btnPrin->setVisible(lines && print);
}

void DocEntryPage::showAmounts(bool visible)
{
    // The counted and book quantities are not in this list, so they stay visible when the amounts
    // are hidden. Figures the kind lacks are null and skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{tyfje, tsfje, yfje, total})
        if (w)
            w->setVisible(visible);
}

// A kind without a payable figure, such as one with counted and book quantities, has none of the
// three widgets, and the call does nothing.
void DocEntryPage::showPayable(double amount)
{
    if (tyfje)
        tyfje->setValue(amount);
    if (yfje) {
        yfje->setText(amountText(amount));
        yfje->setProperty("value", amount);   // the number behind the text, for printing
    }
    if (total)
        total->setText(amountText(amount));
}

void DocEntryPage::placeBarcodePanel()
{
    // The test looks at the height of the whole window, the offset at that of the page. In a
    // window 800 high, a page of 700 puts the panel at y 550, and its 40 pixels end 110 above the
    // page's bottom edge.
    if (RzPanel_Tm)
        RzPanel_Tm->move(16, window()->height() <= 650 ? 388 : height() - 150);
}

// Asks isHidden and not isVisible, so a panel that was opened still counts as shown while its page
// is covered by another tab.
bool DocEntryPage::barcodePanelShown() const { return RzPanel_Tm && !RzPanel_Tm->isHidden(); }

void DocEntryPage::toggleBarcodePanel()
{
    if (!RzPanel_Tm)
        return;
    if (!RzPanel_Tm->isHidden()) {
        RzPanel_Tm->hide();
        return;
    }
    // The place is set anew at each showing, so a position the operator dragged the panel to lasts
    // only until it is hidden.
    placeBarcodePanel();
    RzPanel_Tm->show();
    RzPanel_Tm->raise();
    tSptm->setFocus();
}

void TF_DocFrame::buildEntryPage()
{
    entry = new DocEntryPage(m_kind);
    // The same widget under the frame's tab name; refuseSave uses it to bring this page to the
    // front.
    cxTab1 = entry;
    adoptExtraButtons(entry->extraButtons);
    // The constructor creates btnSeleGhs together with partyBox, so one test covers both.
    if (entry->partyBox) {
        // textEdited comes only from the operator's typing. Text set by code, as in
        // resetEntryParty, does not start this handler.
        connect(entry->partyBox, &QLineEdit::textEdited, this, [this] { tghsKeyUp(); });
        connect(entry->btnSeleGhs, &QPushButton::clicked, this, [this] { btnSeleGhsClick(); });
    }
    // dateChanged also fires when code sets another date, but not when only the time of day
    // changes.
    connect(entry->dateCg, &QDateTimeEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(entry->dateCg, &QDateTimeEdit::editingFinished, this, [this] { dateCgExit(); });
    DocActions::bind(entry->btnAddOld, action(DocCommand::AddGoods));
    DocActions::bind(entry->btnModi, action(DocCommand::ModifyLine));
    DocActions::bind(entry->btnDel, action(DocCommand::DeleteLine));
    // The handlers hang on the actions, and the buttons are merely bound to them. showLineButtons
    // accordingly enables and disables the actions, not the buttons.
    actions->onTrigger(action(DocCommand::AddGoods), [this] { btnAddOldClick(); });
    actions->onTrigger(action(DocCommand::ModifyLine), [this] { btnModiClick(); });
    actions->onTrigger(action(DocCommand::DeleteLine), [this] { btnDelClick(); });
    actions->onTrigger(action(DocCommand::Barcode), [this] { entry->toggleBarcodePanel(); });
    connect(entry->btnPrin_W, &QAction::triggered, this, [this] { printEntry(); });
    connect(entry->btnPrin_X, &QAction::triggered, this, [this] { previewEntry(); });
    // A double click calls the handler directly and bypasses the action's enabled state, so
    // btnModiClick has to check for lines itself.
    connect(entry->cxGridView->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    connect(entry->btnUser, &QPushButton::clicked, this, [this] { btnUserClick(); });
    connect(entry->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(entry->btnCancel, &QPushButton::clicked, this, [this] { close(); });
    if (PartyFinder* finder = entry->partyFinder) {
        // The add and modify buttons of the finder are optional; the OK button is connected
        // without a test and has to exist.
        if (finder->addButton)
            connect(finder->addButton, &QPushButton::clicked, this, [this] { btnGhsAddClick(); });
        if (finder->modifyButton)
            connect(finder->modifyButton, &QPushButton::clicked, this, [this] { btnGhsModiClick(); });
        connect(finder->okButton, &QPushButton::clicked, this, [this] { btnGhsOKClick(); });
    }
}

QString TF_DocFrame::docDate() const
{
    // a kind whose date may carry the time shows it only while its setting is on
    const QDateTimeEdit* d = entry->dateCg;
    // A DateTime field alone is not enough: when the display format has no hours, the result is
    // the date only, and the time still held by the widget stays out of it.
    const bool time = m_kind.has(DocKind::Field::DateTime) && d->displayFormat().contains(QLatin1String("HH"));
    return time ? d->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TF_DocFrame::warehouseKey() const
{
    // Without a selection the key is empty. Call this only for kinds with a warehouse field, as
    // comCk is not tested for null.
    return entry->comCk->currentIndex() < 0 ? QString() : getCxComboKey(entry->comCk, entry->comCk->currentIndex());
}

QString TF_DocFrame::handlerKey() const
{
    QComboBox* c = entry->comUser;
    return c->currentIndex() < 0 ? QString() : getCxComboKey(c, c->currentIndex());
}

void TF_DocFrame::openGridViewData(const QString& number)
{
    db::Dataset& q = *m_kind.entryLines;
    const QString more = lineExpressions(QStringLiteral("b"));
    // The inner join drops a line whose goods number is not in jxc_goods. All three texts go in
    // with one arg call, so a percent sign and digit inside them is not taken for a placeholder.
    // The order by id is what makes the last row the one with the highest id, on which
    // showScannedLine relies.
    q.setSql(QStringLiteral("select b.*,%2,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,"
                            "a.g_bz%3 from jxc_goods a,%1 b where a.g_sn=b.g_sn and b.gl_djh=:n and b.a_name=:op "
                            "order by b.id")
                 .arg(def().lineTable, lineGoodsColumns(QStringLiteral("a"), QStringLiteral("b")), more));
    // The operator's name is part of the key: lines another operator holds under the same number
    // are not loaded.
    q.params() = db::Params::of({{"n", number}, {"op", curAdminName}});
    q.open();
}

QString TF_DocFrame::lineExpressions(const QString& alias) const
{
    // Nothing to add must give an empty text without the comma, because the caller appends the
    // result straight after its last column.
    if (m_kind.lineExpressions.isEmpty())
        return {};
    const DocKindDef& k = def();
    // The copy matters, as replace changes the string in place and the kind's template is used
    // again. With alias b and a quantity column x, {t}.{qty}*2 becomes ,b.x*2.
    return QStringLiteral(",") + QString(m_kind.lineExpressions)
                                     .replace(QStringLiteral("{t}"), alias)
                                     .replace(QStringLiteral("{price}"), k.linePrice)
                                     .replace(QStringLiteral("{qty}"), k.lineQty)
                                     .replace(QStringLiteral("{amount}"), k.lineAmount)
                                     .replace(QStringLiteral("{note}"), k.lineNote);
}

double TF_DocFrame::ownLinesTotal(const QString& number, bool skipDiscountLine) const
{
    // A sum over no lines still returns one row, holding null; the test below covers a result
    // without rows. With skipDiscountLine, lines under the goods number of eight zeros are left
    // out of the sum.
    const db::Result r = accountDb().query(
        QStringLiteral("select sum(%1) from %2 where gl_djh=:n and a_name=:op%3")
            .arg(def().lineAmount, def().lineTable,
                 skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
        db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble();
}

int TF_DocFrame::ownLineCount(const QString& number) const
{
    // Counts in the database and not in the open dataset, so the answer does not depend on which
    // number the grid has loaded.
    const db::Result r =
        accountDb().query(QStringLiteral("select count(*) from %1 where gl_djh=:n and a_name=:op").arg(def().lineTable),
                          db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toInt();
}

void TF_DocFrame::showLineButtons()
{
    // A dataset that is not open counts as having no lines.
    const bool has = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    action(DocCommand::ModifyLine)->setEnabled(has);
    action(DocCommand::DeleteLine)->setEnabled(has);
    entry->showLineButtons(has, !isTrue(sysParams.cs_bcqdy));
}

void TF_DocFrame::btnUserClick()
{
    // openFrom is set only around the call, so that a later opening of the same window from
    // elsewhere does not find this value.
    openFrom = m_kind.handlerOpenFrom;
    Forms::showByClassName(QStringLiteral("TF_User2"));
    openFrom.clear();
}

void TF_DocFrame::fillHandlers()
{
    // The choice is remembered by its text because the refill can move a handler to another index.
    // A name that is gone gives way to the first entry, and an empty list leaves nothing selected.
    const QString remembered = entry->comUser->currentText();
    fillKeyedComboWhere(entry->comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                        QStringLiteral("id"), m_kind.handlerFilter, QString());
    const int i = entry->comUser->findText(remembered);
    entry->comUser->setCurrentIndex(i >= 0 ? i : (entry->comUser->count() ? 0 : -1));
}

void TF_DocFrame::fillWarehouses()
{
    for (QComboBox* c : {entry->comCk, entry->comCk2}) {
        if (!c)
            continue;
        fillOperatorWarehouses(c, false);
        const int i = c->findText(getDefaultWarehouseName());
        // Both combos start on the same default warehouse; if its name is not in the list the
        // first entry is taken, or none in an empty list.
        c->setCurrentIndex(i >= 0 ? i : (c->count() ? 0 : -1));
        c->setEnabled(true);
    }
}

// a refused future date falls back to today, not to the date before
void TF_DocFrame::dateCgChange()
{
    // the date now shown draws its own number
    if (askFutureDateOnce(entry->dateCg, futureDateAnswer, today()))
        dateCgExit();
}

void TF_DocFrame::dateCgCloseUp()
{
    // If this changes the date, dateChanged runs dateCgChange while the answer is still 1. The
    // answer goes back to 0 only afterwards.
    if (futureDateAnswer == QLatin1String("1"))
        entry->dateCg->setDate(Clock::today());
    futureDateAnswer = QStringLiteral("0");
}

QString TF_DocFrame::goodsOfBarcode(const QString& code)
{
    // The code may be the goods number or the barcode, and the first row found is used. An empty
    // result means the operator has already been told, so the caller needs no message of its own.
    const db::Result g = accountDb().query(QStringLiteral("select g_sn from jxc_goods where g_sn=:c or g_sptm=:c"),
                                           db::Params::of({{"c", code}}));
    if (!g.rows.isEmpty())
        return g.rows[0][0].toString();
    showMessage(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return {};
}

// Needs a kind with a barcode panel, since tSptm is used without a test. The box is emptied so
// that the next code does not run on from this one.
void TF_DocFrame::showScannedLine(const QString& number)
{
    entry->jsn->setText(number);
    entry->tSptm->clear();
    openGridViewData(number);
    // Must follow the reload, which sorts by id: the last row is then the newest line.
    m_kind.entryLines->last();
}

void TF_DocFrame::btnModiClick()
{
    db::Dataset& q = *m_kind.entryLines;
    if (!q.active() || q.isEmpty())
        return;
    openLineDialog(q, m_kind.entryKey);
    updateBottomJe();
}

bool TF_DocFrame::keepsEntry()
{
    entry->btnOK->setEnabled(true);
    // The flag works once: a value of 1 makes this call return true and is reset, so the next call
    // returns false. The save button is enabled in either case.
    if (keepEntryOnActivate != QLatin1String("1"))
        return false;
    keepEntryOnActivate = QStringLiteral("0");
    return true;
}

void TF_DocFrame::resetEntryParty()
{
    if (entry->partyFinder)
        entry->partyFinder->showPanel(false);
    entry->showLineButtons(false, false);
    const PartySource& p = m_kind.partySource;
    // The name in the box and the code behind it are reset as a pair, because entryPartyNamed
    // compares them at saving. Either default may be absent, and its part is then left as it was.
    if (entry->partyBox && p.defaultName)
        entry->partyBox->setText(p.defaultName());
    if (p.current && p.defaultCode)
        *p.current = p.defaultCode();
}

bool TF_DocFrame::entryComplete()
{
    // A disabled save button ends the check without a message, so a save started by other means
    // than the button is stopped as well.
    if (!entry->btnOK->isEnabled())
        return false;
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return refuseSave(nullptr, QStringLiteral("单据中没有业务发生，不能保存！"));
    // An empty box is dealt with before entryPartyNamed, which would otherwise look up an empty
    // name and answer with the wrong message.
    if (entry->partyBox && entry->partyBox->text().trimmed().isEmpty())
        return refuseSave(entry->partyBox, m_kind.partySource.missingMessage());
    if (!entryPartyNamed())
        return false;
    // refused before anything is asked: a head without them cannot be posted
    if (entry->comUser->currentText().isEmpty())
        return refuseSave(entry->comUser, QStringLiteral("请选择经办人！"));
    if (entry->comCk && entry->comCk->currentText().isEmpty())
        return refuseSave(entry->comCk, QStringLiteral("请选择仓库！"));
    return entryPeriodOpen();
}

// The box shows the party the document is saved under: a name typed there
// and not taken from the finder is the party of that name, and a name that
// names none is refused, never saved under the party chosen before.
bool TF_DocFrame::entryPartyNamed()
{
    const PartySource& p = m_kind.partySource;
    if (!entry->partyBox || !p.current)
        return true;
    const QString shown = entry->partyBox->text().trimmed();
    // The chosen code is kept while its name still matches the box. Looking it up by name again
    // could pick another party that bears the same name.
    if (!p.current->isEmpty() && partyNameOf(p, *p.current).trimmed() == shown)
        return true;
    const QString code = partyCodeNamed(p, shown);
    // A refusal leaves the current code untouched; it is replaced only when the shown name leads
    // to one.
    if (code.isEmpty())
        return refuseSave(entry->partyBox,
                          QStringLiteral("“%1”不是可选的%2，请从%2列表中选择！").arg(shown, p.noun));
    *p.current = code;
    return true;
}

bool TF_DocFrame::entryPeriodOpen()
{
    const QString why = closedPeriodRefusal(docDate(), QStringLiteral("保存"));
    // An empty reason means the period is open. Otherwise refuseSave shows the reason, moves to
    // the date and supplies the false result.
    return why.isEmpty() || refuseSave(entry->dateCg, why);
}

bool TF_DocFrame::pendingPeriodOpen()
{
    // The date comes from the current record of Q_Shdj, not from the entry page, so that record
    // has to be the document in question. The negation is needed because refusedAsClosed returns
    // true for a refusal.
    return !refusedAsClosed(F_DataModule->Q_Shdj.fieldByName(def().headDate).asString(), QStringLiteral("审核"));
}

bool TF_DocFrame::refusedAsClosed(const QString& date, const QString& doing)
{
    const QString why = closedPeriodRefusal(date, doing);
    if (why.isEmpty())
        return false;
    showMessage(why);
    return true;
}

// Returns false in every case, so a check can show its reason and fail in one return statement.
// Pass null when no single field is to blame.
bool TF_DocFrame::refuseSave(QWidget* field, const QString& why)
{
    showMessage(why);
    // A disabled field cannot take the focus, so the tab is not changed for it either. The page is
    // brought forward before the focus is set, as a field on a covered tab would not receive it.
    if (field && field->isEnabled()) {
        cxPage->setCurrentWidget(cxTab1);
        field->setFocus(Qt::OtherFocusReason);
        // the refused text selected: what the clerk types next replaces it
        if (auto* box = qobject_cast<QLineEdit*>(field))
            box->selectAll();
    }
    return false;
}

bool TF_DocFrame::addNewGoods(const QString& mode)
{
    // selectFlag carries both the request and the answer. It goes out as the entry key; if it
    // comes back unchanged or empty nothing was added, and any other value is taken as the new
    // goods number.
    selectFlag = m_kind.entryKey;
    Forms::showByClassName(QStringLiteral("TF_Spxxgl_Add"));
    const bool added = selectFlag != m_kind.entryKey && !selectFlag.isEmpty();
    if (added) {
        // The goods number and the mode are set before the line window opens and cleared after it,
        // so they do not leak into its next opening.
        curGoodsSn = selectFlag;
        editMode = mode;
        Forms::showByClassName(m_kind.lineWindow);
        editMode.clear();
        curGoodsSn.clear();
    }
    selectFlag.clear();
    // Tells whether goods were added, not whether the line window that followed was completed.
    return added;
}
