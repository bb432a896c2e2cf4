/*
 * Lets the operator keep one kind of receivable, payable, receipt or payment document: search a
 * period, add, modify, delete, approve, print and export. The list window reads its differences
 * from a descriptor and passes writes to the registers functions, whose outcome decides what is
 * shown and whether the list is read again. Its dialog is built once and refilled by a prepare
 * call before each showing; the window then reads the dialog's saved number to approve or print.
 * The list lives in the data module's Q_Yskdj, so the current row of that shared dataset decides
 * which document a command acts on.
 */
#include "finance/registerwindow.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/reportvars.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "core/ysyfk.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "coreui/listprint.h"
#include "coreui/periodmenu.h"
#include "coreui/statframe.h"
#include "finance/partypick.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The year comes first and the fields have fixed width, so comparing such texts in SQL follows the
// calendar.
const QString kDay = QStringLiteral("yyyy-MM-dd");
}  // namespace

// --- the add/modify dialog ---------------------------------------------------

TF_RegisterEntry::TF_RegisterEntry(TF_Register* window) : QDialog(window), m_window(window)
{
    // The window's descriptor must be complete by now, since the captions, labels and object name
    // below are all taken from it.
    const RegisterWindowKind& d = window->desc();
    const registers::Kind& k = d.kind();
    setObjectName(d.windowName + QStringLiteral("_Sele"));
    auto* v = new QVBoxLayout(this);
    partyBox = new QGroupBox(k.partyWord + QStringLiteral("信息"));
    auto* pg = new QGridLayout(partyBox);
    pg->addWidget(new QLabel(k.partyWord + QStringLiteral("名称：")), 0, 0);
    partyName = new QLabel;
    partyName->setObjectName(QStringLiteral("ghsname"));
    pg->addWidget(partyName, 0, 1);
    pg->addWidget(new QLabel(d.balanceLabel), 1, 0);
    balance = new QLabel;
    balance->setObjectName(QStringLiteral("yfje"));
    pg->addWidget(balance, 1, 1);
    v->addWidget(partyBox);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("单据编号：")), 0, 0);
    number = new QLabel;
    number->setObjectName(QStringLiteral("gldjh"));
    g->addWidget(number, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开单日期：")), 1, 0);
    dateCg = dateBox(QStringLiteral("dateCg"));
    g->addWidget(dateCg, 1, 1);
    g->addWidget(new QLabel(d.amountLabel), 2, 0);
    tgsj = new CurrencyEdit;
    tgsj->setObjectName(QStringLiteral("tgsj"));
    g->addWidget(tgsj, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("元")), 2, 2);
    writeOffLabel = new QLabel(QStringLiteral("抹零金额："));
    g->addWidget(writeOffLabel, 3, 0);
    tmlje = new CurrencyEdit;
    tmlje->setObjectName(QStringLiteral("tmlje"));
    g->addWidget(tmlje, 3, 1);
    auto* yuan = new QLabel(QStringLiteral("元"));
    g->addWidget(yuan, 3, 2);
    // The write-off row exists for every kind but is shown for receipts alone. Because the hidden
    // edit still holds a value, btnOKClick sends 0 for the other kinds instead of reading it.
    for (QWidget* w : {static_cast<QWidget*>(writeOffLabel), static_cast<QWidget*>(tmlje), static_cast<QWidget*>(yuan)})
        w->setVisible(k.receipt);
    g->addWidget(new QLabel(QStringLiteral("经办人：")), 4, 0);
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    g->addWidget(comUser, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("备注：")), 5, 0);
    tnote = new QLineEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(64);
    g->addWidget(tnote, 5, 1, 1, 2);
    v->addLayout(g);
    auto* h = new QHBoxLayout;
    chkDy = new QCheckBox(QStringLiteral("保存后打印"));
    chkDy->setObjectName(QStringLiteral("chkDy"));
    h->addWidget(chkDy);
    h->addStretch();
    btnOK = namedButton(QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), this);
    btnExit = namedButton(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), this);
    h->addWidget(btnOK);
    h->addWidget(btnExit);
    v->addLayout(h);
    resize(420, 330);
    // Enter moves between the fields, so saving is tied to F5 and the button; both run the same
    // btnOKClick.
    windowkeys::enterMovesFocus(this);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A change of date may call for another document number, see dateChanged.
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
}

// A new document's number is derived from its date, so it is fetched again when the operator picks
// another day. A document being modified keeps the number it was saved under, whatever date it is
// moved to. The label is a preview: the number that counts afterwards is the one the save returns
// in saved.
void TF_RegisterEntry::dateChanged()
{
    if (!modifying())
        number->setText(getNewDocNoForDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), m_window->kind().key,
                                           dateCg->date().toString(kDay)));
}

namespace {
// Offers the users with u_jy=0, showing u_name and keeping u_sn as the key that is written to the
// document.
void fillHandlers(QComboBox* c)
{
    fillKeyedComboWhere(c, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                        QStringLiteral("id"), QStringLiteral("where u_jy=0"), QString());
}
}  // namespace

// Resets every field, because the same dialog object serves all additions and modifications and
// would otherwise show the previous document. Clearing m_number is what switches the dialog to
// adding, and it has to happen before dateChanged, which fetches no number while modifying() is
// true.
void TF_RegisterEntry::prepareAdd(const QString& partyCode, const QString& name)
{
    const registers::Kind& k = m_window->kind();
    setWindowTitle(m_window->desc().addCaption);
    m_party = partyCode;
    m_number.clear();
    // The caller takes an empty saved as "nothing written", so a number left from the last use
    // would be approved or printed again after a cancel.
    saved.clear();
    partyName->setText(name);
    balance->setText(amountText(getCurrentBalance(partyCode, k.type).toDouble()));
    setMoneyEdit(tgsj);
    setMoneyEdit(tmlje);
    tgsj->setValue(0);
    tmlje->setValue(0);
    tnote->clear();
    fillHandlers(comUser);
    // With no users to offer, the index is -1 and btnOKClick refuses for want of a handler.
    comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
    {
        // The signal is held back and dateChanged called by hand below. That fetches the number
        // exactly once, also when the box already showed today and Qt would send no signal.
        const QSignalBlocker b(dateCg);
        dateCg->setDate(Clock::today());
    }
    dateChanged();
    tgsj->setFocus();
}

// Loads the stored document into the fields. Setting m_number makes modifying() true, so
// btnOKClick changes this document instead of adding one.
void TF_RegisterEntry::prepareModify(const QString& docNumber)
{
    const registers::Kind& k = m_window->kind();
    setWindowTitle(m_window->desc().modifyCaption);
    saved.clear();
    m_number = docNumber;
    // The amount's column depends on the kind and is put into the text, as a column name cannot be
    // bound; the number is bound. The left join keeps a document whose handler no longer has a
    // user row, and a null write-off reads as 0. The row indexes below follow this column order.
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select a.k_ghskh,a.k_rq,a.%1,coalesce(a.k_mlje,0),a.k_note,b.u_name from jxc_ysyfk_dj a "
                       "left join jxc_user b on a.u_sn=b.u_sn where a.gl_djh=:n")
            .arg(k.amountColumn()),
        db::Params::of({{"n", docNumber}}));
    if (r.rows.isEmpty())
        return;
    const auto& row = r.rows[0];
    m_party = row[0].toString();
    partyName->setText(partyNameOf(m_window->partySource(), m_party));
    balance->setText(amountText(getCurrentBalance(m_party, k.type).toDouble()));
    number->setText(docNumber);
    {
        const QSignalBlocker b(dateCg);
        // The first ten characters are the day; a time after it would make the parse with kDay
        // fail.
        dateCg->setDate(QDate::fromString(row[1].toString().left(10), kDay));
    }
    setMoneyEdit(tgsj);
    setMoneyEdit(tmlje);
    tgsj->setValue(row[2].toDouble());
    tmlje->setValue(row[3].toDouble());
    tnote->setText(row[4].toString());
    fillHandlers(comUser);
    // A stored handler who is not among the users offered leaves the box without a selection, and
    // the operator must choose one before saving.
    comUser->setCurrentIndex(comUser->findText(row[5].toString()));
    tgsj->setFocus();
}

// Collects the fields into an entry, makes the checks that need no database, then adds or
// modifies. The dialog closes on success and when the document proved stale; after any other
// refusal it stays open with the input kept, so that it can be corrected.
bool TF_RegisterEntry::btnOKClick()
{
    const registers::Kind& k = m_window->kind();
    registers::Entry e;
    e.party = m_party;
    e.date = dateCg->date().toString(kDay);
    e.amount = tgsj->value();
    // Whatever the hidden edit holds, a kind without write-offs stores 0.
    e.writeOff = k.receipt ? tmlje->value() : 0;
    e.handler = comUser->currentIndex() < 0 ? QString() : keyedcombo::currentKey(comUser);
    e.note = tnote->text();
    // What the dialog can tell at once is told before anything is written.
    if (e.amount == 0) {
        Ui::get().notice(k.zeroRefusal());
        tgsj->setFocus();
        return false;
    }
    if (e.handler.isEmpty()) {
        Ui::get().notice(QStringLiteral("经办人不能为空！"));
        comUser->setFocus();
        return false;
    }
    const docs::Outcome o = modifying() ? registers::modify(k, m_number, e) : registers::add(k, e);
    if (!o.ok()) {
        Ui::get().notice(o.refusal);
        // The document is no longer as the list showed it, so the list is read again and the
        // dialog given up, as its fields describe an outdated state.
        if (o.stale) {
            m_window->btnSearch1Click();
            reject();
        }
        return false;
    }
    // Set before accept, because btnAddClick reads it as soon as the modal call returns.
    saved = o.number;
    m_window->btnSearch1Click();
    accept();
    return true;
}

// --- the register window ----------------------------------------------------

TF_Register::TF_Register(const RegisterWindowKind& kind, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_party(partySourceOf(kind.party))
{
    // The initialiser list has already copied the descriptor and party source, which the widgets
    // below depend on. Their order matters too: PartyPick needs the filter row's widgets, and the
    // menu needs the grid.
    setWindowTitle(kind.caption);
    setObjectName(kind.windowName);
    auto* v = new QVBoxLayout(this);
    // The row creates the buttons and stores each one through the address given, so the members
    // are unset before this call.
    addButtonRow(v, this,
                 {{&btnAdd, "btnAdd", QStringLiteral("增加"), [this] { btnAddClick(); }},
                  {&btnModi, "btnModi", QStringLiteral("修改"), [this] { btnModiClick(); }},
                  {&btnDel, "btnDel", QStringLiteral("删除"), [this] { btnDelClick(); }},
                  {&btnCheckAll, "btnCheckAll", QStringLiteral("审核全部"), [this] { btnCheckAllClick(); }},
                  {&btnView, "btnView", QStringLiteral("查看单据"), [this] { btnViewClick(); }},
                  {&btnExport, "btnExport", QStringLiteral("导出"), [this] { btnExportClick(); }},
                  {&btnPrin, "btnPrin", QStringLiteral("打印"), [this] { btnPrinClick(); }},
                  {&btnExit, "btnExit", QStringLiteral("退出"), [this] { close(); }}});

    auto* filters = new QHBoxLayout;
    // The row object is a local; the window keeps the pointers to its widgets. The callback makes
    // the row start the same search as the button.
    const ListFilterRow r(filters, m_party.noun, this, [this] { btnSearch1Click(); });
    tdate11 = r.from;
    tdate12 = r.to;
    btnMenu1 = r.menuButton;
    PopupMenu_Date = r.menu;
    tKhName1 = r.party;
    btnGhsSele = r.picker;
    tkey = r.key;
    btnSearch1 = namedButton(QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"), this);
    filters->addWidget(btnSearch1);
    filters->addStretch();
    v->addLayout(filters);

    cxGrid1 = new DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    addColumns(cxGrid1, kind.columns);
    cxGrid1->setColumnDisplay(QStringLiteral("k_check"), GridColumn::Display::Check);
    // The dataset belongs to the data module and not to this window, so whichever register window
    // searched last has filled it.
    cxGrid1->setDataset(&F_DataModule->Q_Yskdj);
    v->addWidget(cxGrid1, 1);

    pick = new PartyPick(m_party, this, tKhName1, btnGhsSele, [this] { btnSearch1Click(); });
    finder = pick->finder;

    popup = gridMenu(cxGrid1, this, [this] { preparePopup(); });
    menuAdd = popup->addAction(QStringLiteral("增加(&W)"), this, &TF_Register::btnAddClick);
    menuModi = popup->addAction(QStringLiteral("修改(&X)"), this, &TF_Register::btnModiClick);
    menuDel = popup->addAction(QStringLiteral("删除(&Y)"), this, &TF_Register::btnDelClick);
    menuCheck = popup->addAction(QStringLiteral("审核(&Z)"), this, &TF_Register::menuCheckClick);

    // Created last, as its constructor reads this window's descriptor through desc().
    entry = new TF_RegisterEntry(this);
    resize(1000, 600);

    connect(btnSearch1, &QPushButton::clicked, this, &TF_Register::btnSearch1Click);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &TF_Register::btnModiClick);
}

// Brings the window to its opening state: no party chosen, this month, then the first search. The
// filters are set before the search since it reads them from the widgets.
void TF_Register::FormActivate()
{
    pick->reset();
    setThisMonth(tdate11, tdate12);
    if (!m_kind.keepsKeyOnOpening)
        tkey->clear();
    btnSearch1Click();
    // The button's enabled state doubles as the record of the approval right: the popup menu and
    // both approval commands test it instead of asking for the right again.
    btnCheckAll->setEnabled(hasRight(QStringLiteral("wlzk"), m_kind.approveRight));
    for (const DocColumn& c : m_kind.columns)
        if (c.kind == DocColumn::Money) {
            setMoneyColumn(cxGrid1, c.field);
            setAmountSummary(cxGrid1, c.field);
        }
    cxGrid1->setSummary(QStringLiteral("gl_djh"), Summary::Count, QStringLiteral("记录数：0"));
}

// Rebuilds the query from the filter widgets and reopens the shared dataset. Commands that change
// documents call it afterwards to show the result; a period that is not accepted leaves the old
// list in place.
void TF_Register::btnSearch1Click()
{
    if (!periodAccepted(tdate11->date(), tdate12->date()))
        return;
    const registers::Kind& k = kind();
    // The table and column names come from the party source and go into the text, while what the
    // operator entered is bound. These are inner joins, so a document is listed when both its
    // handler and its party are found.
    QString sql = QStringLiteral("select a.*,b.u_name,c.%1 from jxc_ysyfk_dj a,jxc_user b,%2 c "
                                 "where a.u_sn=b.u_sn and a.k_ghskh=c.%3 and a.k_djlx=:kind and "
                                 "a.k_rq>=:d1 and a.k_rq<=:d2 ")
                      .arg(m_party.name, m_party.table, m_party.code);
    // The last day is extended to its final second. A document stamped 08:15 on that day would
    // sort after the bare day text and drop out.
    db::Params values = db::Params::of({{"kind", k.key},
                                        {"d1", tdate11->date().toString(kDay)},
                                        {"d2", tdate12->date().toString(kDay) + QStringLiteral(" 23:59:59")}});
    // the party confirmed last, not the typed text
    if (!tKhName1->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and a.k_ghskh=:party ");
        values.named.insert(QStringLiteral("party"), *m_party.current);
    }
    // The text may match anywhere in the number or the note: 12 becomes %12%. Text that is empty
    // after cleaning adds no condition.
    const QString key = sanitizeSql(tkey->text().trimmed());
    if (!key.isEmpty()) {
        sql += QStringLiteral(" and (a.gl_djh like :key or a.k_note like :key) ");
        values.named.insert(QStringLiteral("key"), QStringLiteral("%") + key + QStringLiteral("%"));
    }
    sql += QStringLiteral("order by a.id desc");
    openBound(F_DataModule->Q_Yskdj, sql, values);
}

void TF_Register::btnGhsSeleClick() { pick->open(); }

void TF_Register::btnPartyOKClick() { pick->confirm(); }

// Empty for a closed or empty dataset and when there is no current record, so callers test this
// one result before acting on a row.
QString TF_Register::currentNumber() const
{
    db::Dataset& q = F_DataModule->Q_Yskdj;
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return {};
    return q.fieldByName(QStringLiteral("gl_djh")).asString();
}

bool TF_Register::currentApproved() const
{
    // The number is tested first, so k_check is not read when there is no row.
    db::Dataset& q = F_DataModule->Q_Yskdj;
    return !currentNumber().isEmpty() && q.fieldByName(QStringLiteral("k_check")).asBoolean();
}

namespace {
// Gives the operator's question the shape of a plain function, so that approve and unapprove can
// call back for a decision.
bool askOperator(const QString& question) { return Ui::get().ask(question); }
}  // namespace

// Guards modifying and deleting. An empty result has two causes: no row, which passes silently, or
// an approved document, for which the refusal has been shown. In both cases the caller just stops.
QString TF_Register::pendingNumber(const QString& refusal) const
{
    const QString number = currentNumber();
    if (number.isEmpty() || !currentApproved())
        return number;
    Ui::get().notice(refusal);
    return {};
}

// Common ending of delete, approve and un-approve. If the operator declined, nothing is shown and
// the list stays; otherwise a refusal is shown, and the list is read again after success and
// refusal alike.
bool TF_Register::settle(const docs::Outcome& o)
{
    if (o.declined)
        return false;
    if (!o.refusal.isEmpty())
        Ui::get().notice(o.refusal);
    btnSearch1Click();
    return o.ok();
}

void TF_Register::btnAddClick()
{
    // The code of the party confirmed last, not the text in the box; without one there is nobody
    // to book the document on.
    const QString code = *m_party.current;
    if (code.isEmpty()) {
        Ui::get().notice(m_party.missingMessage());
        return;
    }
    entry->prepareAdd(code, partyNameOf(m_party, code));
    Forms::showModal(entry);
    const QString number = entry->saved;
    if (!number.isEmpty()) {
        // the saved document by its number, whatever the list shows
        if (isTrue(sysParams.cs_shdj))
            checkDJ(number, false);
        // Printing follows the approval on purpose of order: prinDj reads k_check from the
        // database, and that decides whether the amount is added to the printed balance.
        if (entry->chkDy->isChecked())
            prinDj(number);
    }
}

void TF_Register::btnModiClick()
{
    const QString number = pendingNumber(QStringLiteral("该单据已审核，不能修改！"));
    if (number.isEmpty())
        return;
    entry->prepareModify(number);
    Forms::showModal(entry);
    if (entry->chkDy->isChecked())
        prinDj(number);
}

void TF_Register::btnDelClick()
{
    const QString number = pendingNumber(QStringLiteral("该单据已审核，不能删除！"));
    if (number.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除该%1信息吗！").arg(kind().deleteWord)))
        return;
    settle(registers::remove(kind(), number));
}

// With ask false an empty callback is passed, as for the approval straight after adding, where the
// operator is not to be questioned.
bool TF_Register::checkDJ(const QString& number, bool ask)
{
    return settle(registers::approve(kind(), number, ask ? askOperator : docs::Ask()));
}

void TF_Register::unCheck()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    settle(registers::unapprove(kind(), number, askOperator));
}

// Fits the menu to the current row. Modify and delete need an unapproved document, and the
// approval entry turns into its reverse on an approved one.
void TF_Register::preparePopup()
{
    const bool rows = !currentNumber().isEmpty();
    const bool approved = currentApproved();
    menuModi->setEnabled(rows && !approved);
    menuDel->setEnabled(rows && !approved);
    menuCheck->setEnabled(rows && btnCheckAll->isEnabled());
    menuCheck->setText(approved ? QStringLiteral("取消审核(&Z)") : QStringLiteral("审核(&Z)"));
}

void TF_Register::menuCheckClick()
{
    // The menu entry is greyed without the right, but the command checks again, so calling it
    // directly gives no way round the right.
    if (!btnCheckAll->isEnabled())
        return;
    if (currentApproved())
        unCheck();
    else if (const QString n = currentNumber(); !n.isEmpty())
        checkDJ(n, true);
}

// Approves every unapproved document in the list, one by one without questions, and reports once
// at the end. A refusal does not stop the run.
void TF_Register::btnCheckAllClick()
{
    db::Dataset& q = F_DataModule->Q_Yskdj;
    if (!q.active() || q.isEmpty() || !btnCheckAll->isEnabled())
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n如需审核某个单据，请按右键！")))
        return;
    // The numbers first: each approval re-reads the list.
    QStringList pending;
    // The total counts approved rows as well. With 5 rows, 2 of them approved before and 1 of the
    // other 3 refused, the message says 5 documents, 2 approved, and adds the refusal.
    int total = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++total;
        if (!q.fieldByName(QStringLiteral("k_check")).asBoolean())
            pending << q.fieldByName(QStringLiteral("gl_djh")).asString();
    }
    int approved = 0;
    QStringList refusals;
    for (const QString& n : pending) {
        const docs::Outcome o = registers::approve(kind(), n);
        if (o.ok())
            ++approved;
        else if (!o.stale)
            refusals << o.refusal;
    }
    btnSearch1Click();
    QString text = QStringLiteral("审核完成，共 %1 个单据，\r\n\r\n审核成功 %2 个单据。").arg(total).arg(approved);
    if (!refusals.isEmpty())
        text += QStringLiteral("\r\n\r\n") + refusals.join(QStringLiteral("\r\n"));
    Ui::get().notice(text);
}

// Prints one document by its number, reading it afresh instead of using the list, which may not
// contain it after a save under other filters. Without a template or a matching row nothing is
// shown.
void TF_Register::prinDj(const QString& number)
{
    const registers::Kind& k = kind();
    report::Report r;
    if (!r.loadForPrint(m_kind.docTemplate + QStringLiteral(".fr3")))
        return;
    db::Dataset& q = F_DataModule->Q_GoodsPrin;
    openBound(q, QStringLiteral("select a.*,b.u_name,c.%1 from jxc_ysyfk_dj a left join jxc_user b on a.u_sn=b.u_sn "
                                "left join %2 c on a.k_ghskh=c.%3 where a.gl_djh=:n")
                     .arg(m_party.name, m_party.table, m_party.code),
              db::Params::of({{"n", number}}));
    if (q.isEmpty()) {
        q.close();
        return;
    }
    double balance = getCurrentBalance(q.fieldByName(QStringLiteral("k_ghskh")).asString(), k.type).toDouble();
    const double amount = q.fieldByName(k.amountColumn()).asFloat();
    // Where the kind asks for it, an unapproved amount is added, so the paper shows the balance
    // the document will leave: a ledger balance of 100 and an amount of 50 print 150. Once
    // approved, the ledger's balance is printed as read.
    if (m_kind.printAddsPending && !q.fieldByName(QStringLiteral("k_check")).asBoolean())
        balance = roundTo(balance + amount, totalDecimals());
    r.setDataset(QStringLiteral("ysyfkd"), &q);
    r.setVariable(QStringLiteral("comName"), reportText(companyName));
    r.setVariable(QStringLiteral("ysyfje"), reportText(sqlnum::plain(balance)));
    r.setVariable(QStringLiteral("yf"), reportText(amountInCapitals(QString::number(amount, 'f', 2))));
    r.showPreview();
    // The report works on this dataset by pointer, so it is closed after the preview has returned.
    q.close();
}

void TF_Register::btnViewClick()
{
    if (const QString n = currentNumber(); !n.isEmpty())
        prinDj(n);
}

// Prints the rows already loaded in the list, without a new query; an empty list prints nothing.
void TF_Register::btnPrinClick()
{
    db::Dataset& q = F_DataModule->Q_Yskdj;
    if (!q.active() || q.isEmpty())
        return;
    report::Report r;
    if (!openListReport(r, m_kind.listTemplate, &q, m_kind.listDataset))
        return;
    r.setVariable(QStringLiteral("date1"), reportText(tdate11->date().toString(kDay)));
    r.setVariable(QStringLiteral("date2"), reportText(tdate12->date().toString(kDay)));
    r.showPreview();
}

void TF_Register::btnExportClick() { gridexport::exportList(*cxGrid1); }

void TF_Register::keyPressEvent(QKeyEvent* e)
{
    // The party picker sees each key first, and what it does not take goes on to the dialog, which
    // handles Esc.
    if (!pick->key(e))
        QDialog::keyPressEvent(e);
}
