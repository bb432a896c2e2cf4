/*
 * Holds the dialog that adds or modifies a customer or supplier, and the dialog that searches for
 * one. In the edit dialog FormActivate fills the fields, blank or from the current row of the
 * party list query, and saveValue checks them, gathers them with readInput and hands them to
 * addParty or modifyParty. A region panel inside the dialog shows the shared query Q_Zone,
 * filtered by what stands in the region edit. The search dialog writes nothing to the database: it
 * passes its texts to the list window and has it filter.
 */
#include "masterdata/partyedit.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/khgl_type.h"
#include "platform/ui/windowkeys.h"
#include "masterdata/partylist.h"
#include "masterdata/zone.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The query behind the open party list. Its current row is the party a modify dialog edits, so it
// must not move between the opening of the dialog and FormActivate.
db::Dataset& partyList(const PartyKind& k) { return k.customer() ? F_DataModule->Q_Khxx : F_DataModule->Q_Ghsxx; }
}  // namespace

PartyEdit::PartyEdit(const PartyKind& kind, bool modify, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_modify(modify)
{
    const bool kh = kind.customer();
    if (kh)
        setWindowTitle(modify ? QStringLiteral("修改客户") : QStringLiteral("增加客户"));
    else
        setWindowTitle(modify ? QStringLiteral("修改供货商") : QStringLiteral("添加供货商"));
    auto* g = new QGridLayout(this);
    auto label = [&](const QString& t, int r, int c) { g->addWidget(new QLabel(t, this), r, c); };
    tname = new QLineEdit(this);
    tname->setMaxLength(128);
    comType = new QComboBox(this);
    btnType = new QPushButton(QStringLiteral("..."), this);
    btnType->setFixedWidth(28);
    tzone = new QLineEdit(this);
    tzone->setMaxLength(16);
    tzone->setPlaceholderText(QStringLiteral("不存在的地区保存后会自动加入"));
    btnZone = new QPushButton(QStringLiteral("..."), this);
    btnZone->setFixedWidth(28);
    ttele = new QLineEdit(this);
    ttele->setMaxLength(32);
    tlxr = new QLineEdit(this);
    tlxr->setMaxLength(16);
    // read as every money box reads (a text that is no number, or beyond
    // the book, refused with its reason); a balance owed the other way is
    // negative
    tje = new CurrencyEdit(this);
    tje->setObjectName(QStringLiteral("tje"));
    taddress = new QLineEdit(this);
    taddress->setMaxLength(128);
    tnote = new QLineEdit(this);
    // The limit differs by kind: 200 characters for a customer's note, 255 for a supplier's.
    tnote->setMaxLength(kh ? 200 : 255);
    cbDefault = new QCheckBox(kh ? QStringLiteral("默认客户") : QStringLiteral("默认供货商"), this);
    cbForbid = new QCheckBox(QStringLiteral("禁用"), this);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    lExplain = new QLabel(kh ? QStringLiteral("(期初应收：新增此客户时，此客户目前欠我方的货款金额，在往来帐款\n"
                                              "中的应收款功能输入期初金额.)")
                             : QStringLiteral("(期初应付：新增此供应商时，我方目前欠此供应商的货款金额.\n"
                                              "在往来帐款的应付款功能中输入期初金额.)"),
                          this);
    lExplain->setStyleSheet(QStringLiteral("color: blue"));

    label(kind.noun + QStringLiteral("名称："), 0, 0);
    g->addWidget(tname, 0, 1, 1, 4);
    label(kind.noun + QStringLiteral("类型："), 1, 0);
    g->addWidget(comType, 1, 1);
    g->addWidget(btnType, 1, 2);
    label(QStringLiteral("所属地区："), 1, 3);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(tzone);
    zoneRow->addWidget(btnZone);
    g->addLayout(zoneRow, 1, 4);
    label(QStringLiteral("联系电话："), 2, 0);
    g->addWidget(ttele, 2, 1, 1, 2);
    label(QStringLiteral("联  系  人："), 2, 3);
    g->addWidget(tlxr, 2, 4);
    label(kh ? QStringLiteral("期初应收：") : QStringLiteral("期初应付："), 3, 0);
    g->addWidget(tje, 3, 1, 1, 2);
    label(QStringLiteral("联系地址："), 4, 0);
    g->addWidget(taddress, 4, 1, 1, 4);
    label(QStringLiteral("备        注："), 5, 0);
    g->addWidget(tnote, 5, 1, 1, 4);
    g->addWidget(cbDefault, 6, 1);
    g->addWidget(cbForbid, 6, 3);
    g->addWidget(lExplain, 7, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    g->addLayout(buttons, 8, 0, 1, 5);

    pZone = new QFrame(this);
    pZone->setFrameShape(QFrame::Box);
    auto* zv = new QVBoxLayout(pZone);
    gridZone = new DataGrid(pZone);
    gridZone->addColumn(QStringLiteral("编号"), QStringLiteral("z_sn"), 60);
    gridZone->addColumn(QStringLiteral("所属地区"), QStringLiteral("z_name"), 100);
    gridZone->addColumn(QStringLiteral("简码"), QStringLiteral("z_jm"), 60);
    gridZone->setAutoWidth(true);
    gridZone->setDataset(&F_DataModule->Q_Zone);
    zv->addWidget(gridZone);
    auto* zb = new QHBoxLayout;
    btnZoneAdd = new QPushButton(QStringLiteral("添加(F8)"), pZone);
    btnZoneOK = new QPushButton(QStringLiteral("确定(F5)"), pZone);
    btnZoneExit = new QPushButton(QStringLiteral("退出(Esc)"), pZone);
    zb->addWidget(btnZoneAdd);
    zb->addWidget(btnZoneOK);
    zb->addWidget(btnZoneExit);
    zv->addLayout(zb);
    // The panel shares grid rows 2 to 6 and columns 3 and 4 with ordinary fields such as the
    // contact, so it lies over them while shown; btnZoneClick raises it for that reason.
    g->addWidget(pZone, 2, 3, 5, 2);
    pZone->hide();

    connect(btnOK, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnType, &QPushButton::clicked, this, [this] { btnTypeClick(); });
    connect(btnZone, &QPushButton::clicked, this, [this] { btnZoneClick(); });
    connect(btnZoneAdd, &QPushButton::clicked, this, [this] { btnZoneAddClick(); });
    connect(btnZoneOK, &QPushButton::clicked, this, [this] { btnZoneOKClick(); });
    connect(gridZone->view(), &QAbstractItemView::doubleClicked, this, [this] { btnZoneOKClick(); });
    connect(btnZoneExit, &QPushButton::clicked, pZone, &QWidget::hide);
    // textChanged also fires on setText, so the filter follows a region set by FormActivate or
    // btnZoneOKClick as well as one being typed.
    connect(tzone, &QLineEdit::textChanged, this, [this] { zoneFilter(); });
    // F5 belongs to the panel while it is shown and saves the party otherwise. isHidden asks about
    // the panel's own state alone; isVisible would also be false while the dialog itself is not on
    // screen.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] {
        if (!pZone->isHidden())
            btnZoneOKClick();
        else
            saveValue();
    });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F8), [this] {
        if (!pZone->isHidden())
            btnZoneAddClick();
    });
    // Without a handler of its own, Esc would reach QDialog, which rejects the whole dialog even
    // when the user only means to leave the panel.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { escape(); });
    windowkeys::enterMovesFocus(this);
    // Only the supplier dialog closes the region query; after the customer dialog Q_Zone is still
    // open. FormActivate opens it anew for both.
    connect(this, &QDialog::finished, this, [this] {
        if (!m_kind.customer())
            F_DataModule->Q_Zone.close();
    });
}

// Customers need the keyed filling because readInput takes the type's code, kt_sn, from the chosen
// item. A supplier's type goes on by its text alone.
void PartyEdit::fillTypes()
{
    if (m_kind.customer())
        fillKeyedCombo(comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("kt_sn"),
                       QStringLiteral("id"), QString());
    else
        fillCombo(comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QStringLiteral("id"),
                  QStringLiteral("1"), QString());
}

// findText gives -1 for an unknown text and setCurrentIndex(-1) leaves nothing selected. For a
// customer readInput then refuses the save until a type is chosen.
void PartyEdit::selectType(const QString& text) { comType->setCurrentIndex(comType->findText(text)); }

// Brings the dialog to its starting state, so it has to run before each use. The types are filled
// before one is selected, and the region query is opened before the region edit is set, because
// zoneFilter does nothing while that query is closed.
void PartyEdit::FormActivate()
{
    setMoneyEdit(tje);
    fillTypes();
    comType->setCurrentIndex(comType->count() > 0 ? 0 : -1);
    comType->setEnabled(true);
    pZone->hide();
    openQuery(F_DataModule->Q_Zone, QStringLiteral("select * from jxc_zone order by id"));
    if (!m_modify) {
        m_id.clear();
        m_code.clear();
        for (QLineEdit* e : {tname, tlxr, ttele, taddress, tnote})
            e->clear();
        cbDefault->setChecked(false);
        cbForbid->setChecked(false);
        tje->setValue(0);
        tje->setReadOnly(false);
        m_amountEditable = true;
    } else {
        db::Dataset& ds = partyList(m_kind);
        if (ds.isEmpty())
            return;
        m_id = ds.fieldByName(QStringLiteral("id")).asString();
        m_code = ds.fieldByName(m_kind.col("sn")).asString();
        // The amount may be changed only as long as the text latestLedgerText returns for this
        // party is the kind's opening text. The flag makes the box read-only below and is passed
        // on to modifyParty.
        m_amountEditable = latestLedgerText(m_kind, m_code) == m_kind.openingText;
        tname->setText(ds.fieldByName(m_kind.col("name")).asString());
        tlxr->setText(ds.fieldByName(m_kind.col("lxr")).asString());
        tje->setValue(ds.fieldByName(m_kind.col("lwje")).asFloat());
        ttele->setText(ds.fieldByName(m_kind.col("tele")).asString());
        taddress->setText(ds.fieldByName(m_kind.col("address")).asString());
        tnote->setText(ds.fieldByName(m_kind.col("note")).asString());
        if (m_kind.customer()) {
            selectType(ds.fieldByName(QStringLiteral("ktname")).asString());
            // Customer 100001 keeps its type: the combo is disabled after the type has been
            // selected, so readInput still reads it.
            comType->setEnabled(m_code != QLatin1String("100001"));
        } else {
            selectType(ds.fieldByName(QStringLiteral("gt_name")).asString());
        }
        tzone->setText(ds.fieldByName(QStringLiteral("z_name")).asString());
        cbDefault->setChecked(ds.fieldByName(m_kind.col("default")).asBoolean());
        cbForbid->setChecked(ds.fieldByName(m_kind.col("forbid")).asBoolean());
        tje->setReadOnly(!m_amountEditable);
    }
    tname->setFocus();
}

// Copies the fields as they stand, without trimming them. It returns false, after its message,
// only for a customer with no type selected; the caller must then drop the half-filled input.
bool PartyEdit::readInput(PartyInput* in)
{
    in->name = tname->text();
    in->contact = tlxr->text();
    in->tele = ttele->text();
    in->address = taddress->text();
    in->note = tnote->text();
    in->zone = tzone->text();
    in->typeName = comType->currentText();
    if (m_kind.customer()) {
        if (comType->currentIndex() < 0) {
            showMessage(QStringLiteral("客户类型必须选择！"));
            return false;
        }
        in->typeSn = getCxComboKey(comType, comType->currentIndex());
    }
    in->amount = tje->value();
    in->isDefault = cbDefault->isChecked();
    in->forbid = cbForbid->isChecked();
    return true;
}

// Refusals come in order: an unreadable amount, an empty name, a name already taken that the user
// does not confirm, a customer without a type, and last what the write itself reports. Each one
// returns with the dialog open and the typed texts kept; accept() is reached only after a write
// that gave no reason against it.
void PartyEdit::saveValue()
{
    // a typed amount is taken even while the edit still has the focus
    if (CurrencyEdit::refuseUnread(this))
        return;
    const QString name = tname->text().trimmed();
    if (name.isEmpty()) {
        showMessage(m_kind.noun + QStringLiteral("名称必须填写！"));
        return;
    }
    db::Params p;
    p.named = {{QStringLiteral("n"), name}, {QStringLiteral("i"), m_id.toLongLong()}};
    // A modified party is left out of the search by its id, or saving it under its unchanged name
    // would find the party itself and ask about a duplicate.
    const QString sql = QStringLiteral("select %1 from %2 where %1=:n").arg(m_kind.col("name"), m_kind.table)
                        + (m_modify ? QStringLiteral(" and id<>:i") : QString());
    // The statement for adding has no :i, so the value is taken out and the bound names match
    // those in the text.
    if (!m_modify)
        p.named.remove(QStringLiteral("i"));
    // A name already in use is allowed here once the user confirms it, whereas
    // PartyImport::importRow refuses it outright.
    if (!accountDb().query(sql, p).rows.isEmpty()) {
        QString q;
        if (m_kind.customer())
            q = m_modify ? QStringLiteral("客户已经存在，确认可以重复吗？") : QStringLiteral("客户已经存在，确认重复添加吗？");
        else
            q = m_modify ? QStringLiteral("供货商名称已经存在，确认可以重复吗？")
                         : QStringLiteral("供货商名称已经存在，确认重复添加吗？");
        if (!askYesNo(q))
            return;
    }
    PartyInput in;
    if (!readInput(&in))
        return;
    // An empty result means success. addParty is also given the address of m_code, through which
    // partyCode() can tell the opener the new party's code.
    const QString why = m_modify ? modifyParty(m_kind, m_code, in, m_amountEditable) : addParty(m_kind, in, &m_code);
    if (!why.isEmpty()) {
        showMessage(why);   // the write has ended
        return;
    }
    accept();
}

void PartyEdit::btnTypeClick()
{
    const bool kh = m_kind.customer();
    // openFrom is shared state saying which dialog opened the type window, for example "khgl_modi"
    // when a customer is modified. It must be set before the window is shown and is cleared once
    // showModal returns, so a later opening from elsewhere does not find it.
    openFrom = (kh ? QStringLiteral("khgl_") : QStringLiteral("ghsgl_")) + (m_modify ? QStringLiteral("modi") : QStringLiteral("add"));
    if (kh) {
        auto* w = Forms::get<TF_Khgl_Type>();
        Forms::showModal(w);
    } else {
        auto* w = Forms::get<TF_Ghsgl_Type>();
        Forms::showModal(w);
    }
    openFrom.clear();
}

// Toggles the panel: isHidden is true exactly when it should now be shown. Hiding it leaves the
// region edit as it is.
void PartyEdit::btnZoneClick()
{
    pZone->setVisible(pZone->isHidden());
    if (!pZone->isHidden())
        pZone->raise();
}

void PartyEdit::escape()
{
    if (!pZone->isHidden())
        pZone->hide();
    else
        reject();
}

void PartyEdit::btnZoneAddClick()
{
    openFrom = (m_kind.customer() ? QStringLiteral("khgl_") : QStringLiteral("ghsgl_"))
               + (m_modify ? QStringLiteral("modi") : QStringLiteral("add"));
    auto* w = Forms::get<TF_Zone>();
    Forms::showModal(w);
    // Reads the regions again, so that one added in the window just closed appears in the panel.
    openQuery(F_DataModule->Q_Zone, QStringLiteral("select * from jxc_zone order by id"));
    openFrom.clear();
}

// Takes the region of the current row; a double click in the grid comes here too. With no region
// to take, the edit keeps its text and the panel just closes.
void PartyEdit::btnZoneOKClick()
{
    if (!F_DataModule->Q_Zone.isEmpty())
        tzone->setText(F_DataModule->Q_Zone.fieldByName(QStringLiteral("z_name")).asString());
    pZone->hide();
}

void PartyEdit::zoneFilter()
{
    if (!F_DataModule->Q_Zone.active())
        return;
    // The region text becomes one pattern for code, name and short code: " ab " gives "%AB%", and
    // an empty edit gives "%%".
    const QString key = sanitizeSql(tzone->text().trimmed()).toUpper();
    const QString pattern = QLatin1Char('%') + key + QLatin1Char('%');
    gridZone->setFilter({{QStringLiteral("z_sn"), pattern}, {QStringLiteral("z_name"), pattern},
                         {QStringLiteral("z_jm"), pattern}},
                        true);
}

// ------------------------------------------------------------ search

PartySearch::PartySearch(const PartyKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(kind.customer() ? QStringLiteral("客户查找") : QStringLiteral("供货商查找"));
    auto* g = new QGridLayout(this);
    auto row = [&](const QString& t, QWidget* w, int r) {
        g->addWidget(new QLabel(t, this), r, 0);
        g->addWidget(w, r, 1);
    };
    tname = new QLineEdit(this);
    tname->setMaxLength(64);
    tlxr = new QLineEdit(this);
    tlxr->setMaxLength(16);
    ttele = new QLineEdit(this);
    ttele->setMaxLength(32);
    taddress = new QLineEdit(this);
    taddress->setMaxLength(64);
    comType = new QComboBox(this);
    comZone = new QComboBox(this);
    row(kind.noun + QStringLiteral("名称："), tname, 0);
    row(QStringLiteral("联  系  人："), tlxr, 1);
    row(QStringLiteral("联系电话："), ttele, 2);
    row(QStringLiteral("联系地址："), taddress, 3);
    row(kind.noun + QStringLiteral("类型："), comType, 4);
    row(QStringLiteral("所属地区："), comZone, 5);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    g->addWidget(btnOK, 6, 0);
    g->addWidget(btnCancel, 6, 1);
    connect(btnOK, &QPushButton::clicked, this, [this] { searchData(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Only F5 needs registering here: Esc already rejects a QDialog, and this one has no inner
    // panel to close first.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { searchData(); });
}

// Starts each search with blank fields, so nothing of the previous one carries over. Both kinds
// use the plain filling, unlike the edit dialog, because only the type's text goes into the
// criteria.
void PartySearch::FormActivate()
{
    for (QLineEdit* e : {tname, tlxr, ttele, taddress})
        e->clear();
    if (m_kind.customer())
        fillCombo(comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("id"),
                  QStringLiteral("1"), QString());
    else
        fillCombo(comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QStringLiteral("id"),
                  QStringLiteral("1"), QString());
    fillCombo(comZone, QStringLiteral("jxc_zone"), QStringLiteral("z_name"), QStringLiteral("id"), QStringLiteral("1"),
              QString());
    // Index 0 is the blank item, so an untouched combo hands over an empty text.
    comType->setCurrentIndex(0);
    comZone->setCurrentIndex(0);
    tname->setFocus();
}

void PartySearch::searchData()
{
    PartyList* l = listWindow();
    // The values are matched to the members of criteria by position: name, contact, telephone,
    // address, type, region. A change of order on either side would put a text under the wrong
    // criterion without a compile error, as all six are strings. They must be set before
    // filterData, which takes no arguments.
    l->criteria = {tname->text().trimmed(),   tlxr->text().trimmed(),    ttele->text().trimmed(),
                   taddress->text().trimmed(), comType->currentText().trimmed(), comZone->currentText().trimmed()};
    l->filterData();
    accept();
}
