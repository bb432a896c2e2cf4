/*
 * Describes suppliers, customers and departments as data and offers two panels for picking one.
 * partySourceOf yields a PartySource with the table, column and widget names, and PartyFinder and
 * PartyChooser build themselves from it without knowing the kind. Both grids stand on the dataset
 * the source points to, so panels of the same kind share rows and current record. Typing only
 * schedules a filter, which is why picking a row first applies whatever is still pending. The last
 * two functions translate between code and name straight from the account database.
 */
#include "coreui/partyfinder.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/textutil.h"
#include "coreui/inputrules.h"
#include "platform/db/connection.h"
#include "platform/ui/datagrid.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QVBoxLayout>

QString PartySource::finderCaption() const
{
    return finderLabel.isEmpty() ? QStringLiteral("查找%1(F2)：").arg(noun) : finderLabel;
}
QString PartySource::allWord() const { return QStringLiteral("全部") + noun; }
QString PartySource::currentWord() const { return QStringLiteral("当前") + noun; }
QString PartySource::missingMessage() const { return QStringLiteral("请选择%1！").arg(noun); }

namespace {
// A party kind's row: its word, the stem of its table and columns ("ghs":
// jxc_ghsxx, ghs_sn ...), of its widgets ("Ghs": RzPanelGhs, btnGhsOK ...)
// and of its windows ("Ghsgl": TF_Ghsgl_Add), and its login state.
struct PartyRow {
    PartyType type;
    const char* noun;
    const char* col;
    const char* widget;
    const char* windows;
    const char* box;
    db::Dataset* list;
    QString* current;
    QString (*defaultName)();
    QString (*defaultCode)();
    QList<DocColumn> extraColumns;   // the finder's columns beside the common ones
};

// Expands the stems into full names. For customers "kh" gives the table jxc_khxx and columns such
// as kh_sn, "Khgl" gives TF_Khgl_Add and TF_Khgl_Modi, and "Kh" gives the panels RzPanelKh and
// RzPanel_Kh2. A new kind fits in only if its table and columns follow the same pattern.
PartySource fromRow(const PartyRow& r)
{
    PartySource p;
    p.type = r.type;
    p.noun = QString::fromUtf8(r.noun);
    const QString col = QLatin1String(r.col), widget = QLatin1String(r.widget);
    p.table = QStringLiteral("jxc_%1xx").arg(col);
    // Each pair couples a member of p with its suffix, so one loop fills all six column names:
    // "ghs" and "sn" make p.code "ghs_sn".
    for (auto [field, suffix] : {std::pair{&p.code, "sn"}, {&p.name, "name"}, {&p.shortCode, "jm"},
                                 {&p.tele, "tele"}, {&p.address, "address"}, {&p.forbid, "forbid"}})
        *field = col + QLatin1Char('_') + QLatin1String(suffix);
    const auto column = [&](const char* caption, const char* suffix, int width) {
        return DocColumn{QString::fromUtf8(caption), col + QLatin1Char('_') + QLatin1String(suffix), width};
    };
    // Reads p.noun and p.name, so it has to come after both are filled.
    p.finderColumns = {column("编号", "sn", 70), {p.noun + QStringLiteral("名称"), p.name, 160},
                       column("联系人", "lxr", 70), column("联系电话", "tele", 100), column("联系地址", "address", 140)};
    // The kind's own columns go between the address and the note, which stays last.
    p.finderColumns << r.extraColumns << column("备注", "note", 100);
    p.list = r.list;
    p.addWindow = QStringLiteral("TF_%1_Add").arg(QLatin1String(r.windows));
    p.modiWindow = QStringLiteral("TF_%1_Modi").arg(QLatin1String(r.windows));
    p.current = r.current;
    p.defaultName = r.defaultName;
    p.defaultCode = r.defaultCode;
    p.boxName = QLatin1String(r.box);
    p.finderName = QStringLiteral("RzPanel") + widget;
    p.finderButtons = widget;
    p.chooserName = QStringLiteral("RzPanel_") + widget + QLatin1Char('2');
    return p;
}

// Departments have a code and a name only, and a panel of their own.
PartySource departmentSource()
{
    // The columns for short code, phone, address and forbidden mark are left at their defaults.
    // Where such a name is empty, openList drops its condition, searchedColumns skips the column
    // and finderTerms works out initials instead.
    return {.type = PartyType::Department, .noun = QStringLiteral("部门"), .table = QStringLiteral("jxc_dept"),
            .code = QStringLiteral("de_sn"), .name = QStringLiteral("de_name"),
            .finderColumns = {{QStringLiteral("编号"), QStringLiteral("de_sn"), 70},
                              {QStringLiteral("部门名称"), QStringLiteral("de_name"), 160}},
            .list = &F_DataModule->Q_Dept2, .addWindow = QStringLiteral("TF_Dept"), .orderChoice = false,
            .current = &curDeSn, .boxName = QStringLiteral("tBmmc"), .finderName = QStringLiteral("cxPanelBm"),
            .finderLabel = QStringLiteral("查找部门F2)："), .searchName = QStringLiteral("tbmkey"),
            .finderButtons = QStringLiteral("Bm"), .chooserName = QStringLiteral("cxPanelBm2")};
}
}  // namespace

// The rows are built on each call because they take addresses inside F_DataModule, which must
// exist by then. Departments are handled apart since their names do not follow the stems. A type
// without a description gives a source with nothing but its type set, so its list has to be tested
// before use.
PartySource partySourceOf(PartyType type)
{
    using Col = DocColumn;
    const PartyRow rows[] = {
        {.type = PartyType::Supplier, .noun = "供货商", .col = "ghs", .widget = "Ghs", .windows = "Ghsgl",
         .box = "tghs", .list = &F_DataModule->Q_Ghsxx, .current = &curGhsSn,
         .defaultName = &getDefaultSupplierName, .defaultCode = &getDefaultSupplierSn,
         .extraColumns = {{QStringLiteral("供货商类型"), QStringLiteral("gt_name"), 80},
                          {QStringLiteral("所属地区"), QStringLiteral("z_name"), 80},
                          {QStringLiteral("我方应付金额"), QStringLiteral("ghs_lwje"), 90, Col::Money},
                          {QStringLiteral("默认供货商"), QStringLiteral("ghs_default"), 70},
                          {QStringLiteral("禁用"), QStringLiteral("ghs_forbid"), 40}}},
        {.type = PartyType::Customer, .noun = "客户", .col = "kh", .widget = "Kh", .windows = "Khgl", .box = "tkh",
         .list = &F_DataModule->Q_Khxx, .current = &curKhSn, .defaultName = &getDefaultCustomerName,
         .defaultCode = &getDefaultCustomerSn},
    };
    for (const PartyRow& r : rows)
        if (r.type == type)
            return fromRow(r);
    if (type == PartyType::Department)
        return departmentSource();
    PartySource none;
    none.type = type;
    return none;
}

namespace {
// the panels' own sizes, within a window large enough
constexpr QSize kFinderSize(760, 300);
constexpr QSize kChooserSize(700, 280);

QFrame* panelFrame(QFrame* f, const QString& name)
{
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    return f;
}
}  // namespace

// Buttons and the order box depend on withAdd and on the source, so addButton, modifyButton and
// order are created only under their conditions. The panel starts hidden, and the list is not
// queried here; openList does that.
PartyFinder::PartyFinder(const PartySource& source, bool withAdd, QWidget* parent)
    : QFrame(parent), m_source(source)
{
    panelFrame(this, source.finderName);
    const QString b = source.finderButtons;
    auto* fv = new QVBoxLayout(this);
    auto* fh = new QHBoxLayout;
    caption = new QLabel(source.finderCaption());
    fh->addWidget(caption);
    search = new QLineEdit;
    search->setObjectName(source.searchName);
    refuseSearchChars(search);
    fh->addWidget(search);
    if (withAdd) {
        addButton = namedButton(QStringLiteral("btn%1Add").arg(b), QStringLiteral("添加(F8)"), this);
        fh->addWidget(addButton);
    }
    if (withAdd && source.orderChoice) {
        order = new QComboBox;
        order->setObjectName(QStringLiteral("comSx"));
        order->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
        fh->addWidget(order);
        // The index itself is the argument: 0 lists by ascending id, 1 by descending, so the two
        // items must keep their order. activated fires on a choice by the user, not when code sets
        // the index.
        connect(order, &QComboBox::activated, this, [this](int i) { openList(QString::number(i)); });
    }
    if (!source.modiWindow.isEmpty()) {
        modifyButton = namedButton(QStringLiteral("btn%1Modi").arg(b), QStringLiteral("修改(F9)"), this);
        fh->addWidget(modifyButton);
    }
    okButton = namedButton(QStringLiteral("btn%1OK").arg(b), QStringLiteral("确定(F5)"), this);
    exitButton = namedButton(QStringLiteral("btn%1Exit").arg(b), QStringLiteral("退出(Esc)"), this);
    fh->addWidget(okButton);
    fh->addWidget(exitButton);
    fv->addLayout(fh);
    grid = new DataGrid;
    grid->setObjectName(QStringLiteral("cxGrid%1View").arg(b));
    addColumns(grid, source.finderColumns);
    grid->setDataset(source.list);
    fv->addWidget(grid);
    resize(kFinderSize);
    hide();
    // textEdited reports typing only, so the clear() in openUnfiltered does not start a filter.
    connect(search, &QLineEdit::textEdited, this, [this] { filter(search->text().trimmed()); });
    search->installEventFilter(this);
    connect(exitButton, &QPushButton::clicked, this, [this] { showPanel(false); });
    // A double click goes through the OK button, so whatever is connected to that button serves
    // both.
    connect(grid->view(), &QAbstractItemView::doubleClicked, okButton, &QPushButton::click);
}

// For suppliers and "1" the statement becomes "select * from jxc_ghsxx where ghs_forbid=0 order by
// id desc"; other arguments sort ascending. The dataset is shared, so each grid standing on it
// gets the new rows.
void PartyFinder::openList(const QString& newestFirst)
{
    const PartySource& p = m_source;
    if (!p.list)
        return;
    const QString where = p.forbid.isEmpty() ? QString() : QStringLiteral(" where %1=0").arg(p.forbid);
    openQuery(*p.list, QStringLiteral("select * from %1%2 order by id %3")
                           .arg(p.table, where,
                                newestFirst == QLatin1String("1") ? QStringLiteral("desc") : QStringLiteral("asc")));
}

namespace {
QStringList searchedColumns(const PartySource& p)
{
    // An empty column name means that the kind lacks the column; left in, it would become a search
    // term without a field.
    QStringList cols{p.name, p.shortCode, p.code, p.tele, p.address};
    cols.removeAll(QString());
    return cols;
}
}  // namespace

namespace {
// The finder's terms for the key: name, short code, code, phone or address
// contain it. A party kind without short codes (departments) matches the
// pinyin initials of its names as the others match their short codes.
QList<DataGrid::FilterItem> finderTerms(const PartySource& p, const QString& key)
{
    QList<DataGrid::FilterItem> items;
    // No terms at all for an empty key, rather than a "%%" pattern on each column.
    if (key.isEmpty())
        return items;
    for (const QString& f : searchedColumns(p))
        items.push_back({f, QLatin1Char('%') + key + QLatin1Char('%')});
    if (p.shortCode.isEmpty() && !p.code.isEmpty()) {
        // The initials are not stored, so they are computed here for the whole table on each call.
        // A key "cw" is contained in the initials CWB, and that department's code is then added as
        // a term without wildcards, which matches this exact code.
        const db::Result r = accountDb().query(QStringLiteral("select %1,%2 from %3").arg(p.code, p.name, p.table));
        for (const auto& row : r.rows)
            if (makeShortCode(row[1].toString()).contains(key, Qt::CaseInsensitive))
                items.push_back({p.code, row[0].toString()});
    }
    return items;
}
}  // namespace

// Called for each edit of the search box; the grid applies the terms a little later, so until then
// its rows still reflect the previous key.
void PartyFinder::filter(const QString& key)
{
    grid->setFilterSoon(finderTerms(m_source, key), true);
}

// The same terms as filter, but applied at once, with the focus returned to the search box for
// further typing.
void PartyFinder::searchNow()
{
    grid->setFilter(finderTerms(m_source, search->text().trimmed()), true);
    search->setFocus(Qt::ShortcutFocusReason);
}

namespace {
// Down leaves a search box for its list and moves on from the row the list
// stands on, as it would in the list: the row F5 would take is shown
// already, so a Down that only took the focus would seem lost. True when
// the key was taken.
bool downIntoList(DataGrid* grid, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Down && key != Qt::Key_PageDown)
        return false;
    // The delayed filter has to be applied first, or the cursor would move within rows that are
    // about to disappear.
    grid->applyPendingFilter();
    QTableView* v = grid->view();
    v->setFocus(Qt::TabFocusReason);
    // With a current row the key event itself is passed on, so the view moves as if it had been
    // pressed there. Without one the first row is chosen. An empty list gets the focus only, and
    // the key still counts as taken.
    if (v->currentIndex().isValid())
        QCoreApplication::sendEvent(v, e);
    else if (const QModelIndex first = v->model()->index(0, 0); first.isValid())
        v->setCurrentIndex(first);
    return true;
}

// A panel's whole list shown with the cursor in the box that filters it,
// so that what the clerk types next filters.
void openForTyping(DataGrid* grid, QLineEdit* search)
{
    grid->clearFilter();
    search->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the first character typed replaces it instead of being appended.
    search->selectAll();
}
}  // namespace

// Listens to the search box alone; events other than Down and Page Down continue to the box as
// usual.
bool PartyFinder::eventFilter(QObject* o, QEvent* e)
{
    if (o == search && downIntoList(grid, e))
        return true;
    return QFrame::eventFilter(o, e);
}

void PartyFinder::openUnfiltered()
{
    search->clear();
    showPanel(true);
    openForTyping(grid, search);
}

// The position is worked out again at each opening, so it follows a window resized in the
// meantime; hiding leaves it alone.
void PartyFinder::showPanel(bool on)
{
    if (on)
        placeWithin(this, kFinderSize, QRect(20, 0, 1, 89));   // at 20,90
    setVisible(on);
}

// Reads the dataset's current record, not the grid. A missing, closed or empty list, or a record
// number of 0, gives false and leaves name and code untouched, so the caller must test the result.
bool PartyFinder::selected(QString& name, QString& code) const
{
    db::Dataset* q = m_source.list;
    if (!q || !q->active() || q->isEmpty() || q->recNo() == 0)
        return false;
    name = q->fieldByName(m_source.name).asString();
    code = q->fieldByName(m_source.code).asString();
    return true;
}

// Confirming right after typing can come before the delayed filter; without applying it first, the
// row of the previous key would be taken.
bool PartyFinder::take(QString& name, QString& code)
{
    grid->applyPendingFilter();
    return selected(name, code);
}

// Has no search box of its own: the line edit given to showUnder plays that part. Since it stands
// on the same dataset as the finder, moving or filtering here concerns the same rows.
PartyChooser::PartyChooser(const PartySource& source, QWidget* parent) : QFrame(parent), m_source(source)
{
    panelFrame(this, source.chooserName);
    const QString b = source.finderButtons;
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    allBox = new QCheckBox(QStringLiteral("查询") + source.allWord());
    allBox->setObjectName(QStringLiteral("chk%1All").arg(b));
    currentBox = new QCheckBox(QStringLiteral("查询当前列表中的") + source.noun);
    currentBox->setObjectName(QStringLiteral("chk%1Curr").arg(b));
    okButton = namedButton(QStringLiteral("btn") + b + QStringLiteral("2OK"), QStringLiteral("确定(F5)"), this);
    exitButton = namedButton(QStringLiteral("btn") + b + QStringLiteral("2Exit"), QStringLiteral("退出(Esc)"), this);
    h->addWidget(allBox);
    h->addWidget(currentBox);
    h->addStretch();
    h->addWidget(okButton);
    h->addWidget(exitButton);
    v->addLayout(h);
    grid = new DataGrid;
    grid->setObjectName(QStringLiteral("cxGrid4View"));
    addColumns(grid, source.finderColumns);
    grid->setDataset(source.list);
    v->addWidget(grid);
    resize(kChooserSize);
    hide();
    connect(exitButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(grid->view(), &QAbstractItemView::doubleClicked, okButton, &QPushButton::click);
}

// Each opening starts with both boxes unticked. The key filter moves from the former line edit to
// the new one, so one chooser can serve several fields in turn.
void PartyChooser::showUnder(QLineEdit* box)
{
    allBox->setChecked(false);
    currentBox->setChecked(false);
    if (m_box != box) {
        if (m_box)
            m_box->removeEventFilter(this);
        m_box = box;
        box->installEventFilter(this);
    }
    // mapTo requires the line edit to lie somewhere inside the chooser's parent widget; the
    // rectangle passed is the field's own place in that parent.
    placeWithin(this, kChooserSize, QRect(box->mapTo(parentWidget(), QPoint(0, 0)), box->size()));
    show();
}

void PartyChooser::openUnder(QLineEdit* box)
{
    showUnder(box);
    openForTyping(grid, box);
}

bool PartyChooser::eventFilter(QObject* o, QEvent* e)
{
    // While the chooser is hidden, Down keeps its normal meaning in the line edit, although the
    // event filter stays installed.
    if (o == m_box && !isHidden() && downIntoList(grid, e))
        return true;
    return QFrame::eventFilter(o, e);
}

void PartyChooser::filter(const QString& key)
{
    const PartySource& p = m_source;
    // The field may hold a choice word instead of a search key. For customers "全部客户" and "当前客户"
    // both count as an empty key, as no party would match them as text.
    const QString k = key == p.allWord() || key == p.currentWord() ? QString() : key;
    grid->quickSearch(k, searchedColumns(p));
}

// Applies the pending filter for the same reason as take. An empty string means that there is no
// current record.
QString PartyChooser::selectedName()
{
    grid->applyPendingFilter();
    db::Dataset* q = m_source.list;
    if (!q || !q->active() || q->isEmpty() || q->recNo() == 0)
        return {};
    return q->fieldByName(m_source.name).asString();
}

// Table and column names cannot be bound as parameters and come from the source, while the code is
// bound. Forbidden parties are not excluded, so an older document still finds the name of one. An
// unknown code gives an empty string.
QString partyNameOf(const PartySource& p, const QString& code)
{
    const db::Result r = accountDb().query(QStringLiteral("select %1 from %2 where %3=:code").arg(p.name, p.table, p.code),
                                           db::Params::of({{"code", code}}));
    return r.rows.isEmpty() ? QString() : db::valueText(r.rows[0][0], r.columns[0].declType);
}

// Answers a code only for an unambiguous name. Two rows are enough to know: none or two give an
// empty string, exactly one gives its code. Both sides are trimmed, so surrounding blanks do not
// matter, and forbidden parties do not count.
QString partyCodeNamed(const PartySource& p, const QString& name)
{
    const QString usable = p.forbid.isEmpty() ? QString() : QStringLiteral(" and %1=0").arg(p.forbid);
    const db::Result r = accountDb().query(
        QStringLiteral("select %1 from %2 where trim(%3)=:name%4 limit 2").arg(p.code, p.table, p.name, usable),
        db::Params::of({{"name", name.trimmed()}}));
    return r.rows.size() == 1 ? r.rows[0][0].toString() : QString();
}
