/*
 * Turns DocColumn descriptors into working grids and gives those grids editing, sorting and menus.
 * Columns are added first; applyColumnFormats, or applyListColumns on top of it, then sets
 * formats, visibility and footers by field name from the rights and switches of the login state,
 * so a changed setting needs another call. CellEditing watches a grid through event filters and
 * hands a changed number to the caller's commit. Header clicks go to the caller's sort, which
 * orders the list in the database. Both callbacks run under ErrorHandler::guard. The sizing
 * helpers keep windows and panels within their screen or parent.
 */
#include "coreui/gridtools.h"

#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/oplog.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/ui.h"

#include <QHeaderView>
#include <QRect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <algorithm>

void addColumns(DataGrid* grid, const QList<DocColumn>& cols)
{
    for (const auto& c : cols)
        grid->addColumn(c.caption, c.field, c.width, !c.hidden);
}

// Remark and Colour answer true here although switches govern them too; applyColumnFormats applies
// those itself.
bool rightsShow(const DocColumn& c)
{
    switch (c.kind) {
    case DocColumn::Money:
        return showCostRight;
    case DocColumn::Price:
        return showPriceRight;
    case DocColumn::Rate:
    case DocColumn::RatePrice:
        return showPriceRight && isTrue(sysParams.cs_jhzk);
    default:
        return true;
    }
}

// Not the opposite of rightsShow: with the price right held and cs_jhzk off, a Rate column is not
// shown, yet it is missing from this set. The descriptor's hidden mark plays no part either.
QSet<QString> rightsHiddenFields(const QList<DocColumn>& cols)
{
    QSet<QString> hidden;
    // a discount rate hidden by the discount switch alone is no secret
    for (const DocColumn& c : cols)
        if ((c.kind == DocColumn::Money && !showCostRight) ||
            ((c.kind == DocColumn::Price || c.kind == DocColumn::Rate || c.kind == DocColumn::RatePrice) &&
             !showPriceRight))
            hidden.insert(c.field);
    return hidden;
}

QSet<QString> rightsShownFields(const QList<DocColumn>& cols)
{
    const QSet<QString> hidden = rightsHiddenFields(cols);
    QSet<QString> shown;
    // Tested by field, not by descriptor: a field listed twice, once as Money and once as Text,
    // stays out when the cost right is missing.
    for (const DocColumn& c : cols)
        if (!hidden.contains(c.field))
            shown.insert(c.field);
    return shown;
}

void formatValueColumn(DataGrid* g, const DocColumn& c)
{
    switch (c.kind) {
    case DocColumn::Money:
    case DocColumn::Price:
    case DocColumn::RatePrice:
        setMoneyColumn(g, c.field);
        break;
    case DocColumn::Qty:
        setQtyColumn(g, c.field);
        return;
    case DocColumn::Rate:
        g->setDisplayFormat(c.field, rateFormat());
        break;
    default:
        return;
    }
    // Works both ways: a column hidden earlier shows again once the right allows it. Qty returned
    // above, so its visibility is left as it was.
    g->setColumnVisible(c.field, rightsShow(c));
}

int widenWithinScreen(QWidget* w, int wanted)
{
    const QRect room = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, wanted, w->height());
    // the window manager's frame stands beside the client area
    const int frame = w->frameGeometry().width() - w->width();
    // On a screen 1280 wide with 16 of frame, a wanted 1400 becomes 1264, while a wanted 1200
    // stays.
    const int width = std::min(wanted, room.width() - std::max(frame, 0));
    const int grown = width - w->width();
    if (grown <= 0)
        return 0;
    w->resize(width, w->height());
    // move() places the frame, not the client area, so the frame's width counts. QRect::right() is
    // the last pixel inside, hence the + 1: a frame of 1216 on a screen 0..1279 goes to x = 64.
    if (w->isVisible() && w->frameGeometry().right() > room.right())
        w->move(std::max(room.left(), room.right() + 1 - w->frameGeometry().width()), w->y());
    return grown;
}

int widenToColumns(QTableView* list, int columns)
{
    QWidget* window = list->window();
    const QHeaderView* rows = list->verticalHeader();
    // isHidden is true only for row numbers switched off on purpose, so they count even on a page
    // not shown yet. The scroll bar's width is reserved whether or not it shows.
    const int edges = 2 * list->frameWidth() + (rows->isHidden() ? 0 : rows->sizeHint().width()) +
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int room = list->width() - edges;
    if (!window->isVisible() || columns <= room)
        return room;
    // With a list of 800 and edges of 49 the room is 751; columns of 900 ask the window for 149
    // more. Where the screen allows less, the answer stays below the wanted columns.
    return room + widenWithinScreen(window, window->width() + columns - room);
}

void placeWithin(QWidget* panel, const QSize& size, const QRect& anchor)
{
    const QWidget* window = panel->parentWidget();
    if (!window)
        return;
    const QRect room = window->rect();
    // Bounding the size first also keeps the upper limit of std::clamp below from falling under
    // its lower one, which the function does not allow.
    const QSize wanted = size.boundedTo(room.size());
    panel->resize(wanted);
    int y = anchor.bottom() + 2;
    // In a window 600 high, a panel of 200 under an anchor at 450..469 would end at 671, so it
    // goes above, to 248. With room on neither side it is set against the bottom edge and may
    // cover the anchor.
    if (y + wanted.height() > room.bottom() + 1)
        y = anchor.top() - 2 - wanted.height() >= room.top() ? anchor.top() - 2 - wanted.height()
                                                             : room.bottom() + 1 - wanted.height();
    const int x = std::clamp(anchor.left(), room.left(), room.right() + 1 - wanted.width());
    panel->move(x, std::max(y, room.top()));
    panel->raise();
}

void applyColumnFormats(DataGrid* g, const QList<DocColumn>& cols)
{
    if (!g)
        return;
    const bool colour = isTrue(sysParams.cs_ys);
    const bool remark = !settingOff(sysParams.cs_possk);
    for (const auto& c : cols) {
        // The order matters: the column's own format comes after the one of its kind and replaces
        // it, and the hidden mark comes last because formatValueColumn may just have shown the
        // column.
        formatValueColumn(g, c);
        if (!c.format.isEmpty())
            g->setDisplayFormat(c.field, c.format);
        switch (c.kind) {
        case DocColumn::Colour:
            g->setColumnVisible(c.field, colour);
            break;
        case DocColumn::Remark:
            g->setColumnVisible(c.field, remark);
            break;
        default:
            break;
        }
        if (c.footer == DocColumn::Count)   // the caption, then the count
            g->setSummary(c.field, Summary::Count,
                          c.footerCaption.isEmpty() ? QString() : c.footerCaption + QStringLiteral("0"));
        else if (!c.footerCaption.isEmpty())
            g->setFooterText(c.field, c.footerCaption);
        // Rate and RatePrice columns take the plain sum below, without the amount format.
        if (c.footer == DocColumn::Sum) {
            if (c.kind == DocColumn::Money || c.kind == DocColumn::Price)
                setAmountSummary(g, c.field);
            else if (c.kind == DocColumn::Qty)
                setQtySummary(g, c.field);
            else
                g->setSummary(c.field, Summary::Sum);
        }
        if (c.hidden)
            g->setColumnVisible(c.field, false);
    }
}

void applyListColumns(DataGrid* g, const QList<DocColumn>& cols)
{
    if (!g)
        return;
    applyColumnFormats(g, cols);
    // These two columns are known by field name, not by kind. Their switch decides after
    // applyColumnFormats has run, and a column marked hidden is passed over so that it cannot
    // reappear.
    for (const auto& [field, on] : {std::pair{QStringLiteral("hj_name"), isTrue(sysParams.cs_huojia)},
                                    std::pair{QStringLiteral("g_sccs"), isTrue(sysParams.cs_chandi)}})
        for (const DocColumn& c : cols)
            if (c.field == field && !c.hidden)
                g->setColumnVisible(field, on);
}

namespace {
// The in-place edit of a grid's editable columns.
class CellEditing : public QObject {
public:
    CellEditing(DataGrid* grid, const QStringList& fields,
                const std::function<void(const QString&, const QString&)>& commit)
        : QObject(grid), m_grid(grid), m_fields(fields), m_commit(commit)
    {
        // Keys arrive at the view but mouse presses at its viewport, so both are watched. The grid
        // owns this object, which therefore lives as long as the grid.
        QTableView* v = grid->view();
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // a click on the cell that was already current opens the edit
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            if (m_pressedCurrent)
                open(i.row(), fieldAt(i.column()), QString(), false);
        });
    }

    QString fieldAt(int column) const
    {
        return column >= 0 && column < m_grid->columnCount() ? m_grid->column(column).field : QString();
    }

    QLineEdit* open(int row, const QString& field, const QString& typed, bool replace)
    {
        if (!m_fields.contains(field) || m_editor)
            return nullptr;
        QTableView* v = m_grid->view();
        const int col = m_grid->columnIndex(field);
        const QModelIndex idx = v->model()->index(row, col);
        if (!idx.isValid())
            return nullptr;
        v->setCurrentIndex(idx);
        auto* e = new QLineEdit(v->viewport());
        m_editor = e;
        const QVariant raw = v->model()->data(idx, Qt::EditRole);
        // The edit starts from the raw value, not the formatted text; 15 digits keep binary
        // remainders out, so 0.1 + 0.2 reads "0.3". An empty cell gives an empty text.
        const QString before = raw.isNull() ? QString() : QString::number(raw.toDouble(), 'g', 15);
        e->setText(replace ? typed : before);
        e->setGeometry(v->visualRect(idx));
        e->installEventFilter(this);
        e->show();
        e->setFocus();
        // When typing opened the edit, its first character must stay unselected: over a 12, the
        // keys 3 and 4 give 34, whereas a selection would let the 4 replace the 3.
        if (!replace)
            e->selectAll();
        // The old value is kept even when typing replaced it, so typing 5 over a 5 commits
        // nothing. The comparison is of texts: "5.0" counts as changed.
        m_field = field;
        m_before = before;
        connect(e, &QLineEdit::editingFinished, this, [this, e] { finish(e); });
        return e;
    }

    // Closes the edit; a changed text goes to the commit.
    void finish(QLineEdit* e)
    {
        if (!e || m_editor != e)
            return;
        // Cleared before hide(), which takes the focus away and makes the edit emit
        // editingFinished again; that second call then ends at the test above instead of
        // committing twice.
        m_editor = nullptr;
        const QString text = e->text();
        // Copies, since a commit that opens the next edit overwrites both members while it is
        // still using the field.
        const QString field = m_field, before = m_before;
        e->hide();
        // Deleted later because this can run inside the edit's own signal or key event.
        e->deleteLater();
        m_grid->view()->setFocus();
        if (text == before)
            return;
        if (!isTypedNumber(text)) {
            // text that is no number gets the short request; a number the
            // book cannot keep gets the reader's reason, as the number boxes
            QString why;
            numberinput::read(text, numberinput::Sign::Any, &why);
            showMessage(numberinput::isNumeral(text) ? why + QStringLiteral("！") : QStringLiteral("请输入有效的数字！"));
        } else
            ErrorHandler::guard([&] { m_commit(field, text); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        QTableView* v = m_grid->view();
        if (o == v->viewport() && ev->type() == QEvent::MouseButtonPress) {
            const QModelIndex at = v->indexAt(static_cast<QMouseEvent*>(ev)->pos());
            // Noted at the press, before the view makes the cell current; by the time clicked
            // arrives, the pressed cell would always seem to be the current one. So the first
            // click selects and the next one opens.
            m_pressedCurrent = at.isValid() && at == v->currentIndex();
        } else if (o == v && ev->type() == QEvent::KeyPress && !m_editor) {
            auto* k = static_cast<QKeyEvent*>(ev);
            const QString t = k->text();
            const QModelIndex cur = v->currentIndex();
            if (cur.isValid() && !t.isEmpty() && t[0].isPrint() && !(k->modifiers() & Qt::ControlModifier) &&
                m_fields.contains(fieldAt(cur.column()))) {
                open(cur.row(), fieldAt(cur.column()), t, true);
                // The key ends here, as the view would otherwise use it to search for a matching
                // row.
                return true;
            }
        } else if (o == m_editor && ev->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(ev)->key();
            if (key == Qt::Key_Escape) {
                QLineEdit* e = m_editor;
                // Cleared first, so that the editingFinished caused by hiding finds no open edit
                // and the typed text is dropped.
                m_editor = nullptr;
                e->hide();
                e->deleteLater();
                v->setFocus();
                return true;
            }
            // Enter and Tab take the typed value; the key ends there (it
            // presses no button of the window, Tab does not move the cell
            // under an open edit)
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                finish(m_editor);
                return true;
            }
        }
        return QObject::eventFilter(o, ev);
    }

private:
    DataGrid* m_grid;
    QStringList m_fields;
    std::function<void(const QString&, const QString&)> m_commit;
    QPointer<QLineEdit> m_editor;
    QString m_field, m_before;   // of the open edit
    bool m_pressedCurrent = false;
};
}  // namespace

void makeCellsEditable(DataGrid* grid, const QStringList& fields,
                       const std::function<void(const QString& field, const QString& text)>& commit)
{
    // Call once per grid: a second call would add another pair of filters beside the first. The
    // property is how beginCellEdit finds the object.
    auto* c = new CellEditing(grid, fields, commit);
    grid->setProperty("cellEditing", QVariant::fromValue<QObject*>(c));
}

QLineEdit* beginCellEdit(DataGrid* grid, int row, const QString& field)
{
    // The cast relies on makeCellsEditable alone setting this property; on a grid without it the
    // value is null and so is the answer.
    auto* c = static_cast<CellEditing*>(grid->property("cellEditing").value<QObject*>());
    return c ? c->open(row, field, QString(), false) : nullptr;
}

QString resortedSql(const QString& sql, const QString& expr, bool descending)
{
    // "select * from t order by a" with b descending becomes "select * from t order by b desc".
    // The search is for plain text, so a statement without an ordering must not contain the word
    // elsewhere, even within a name.
    const int at = sql.lastIndexOf(QLatin1String("order"), -1, Qt::CaseInsensitive);
    const QString head = at < 0 ? sql : sql.left(at);
    return head.trimmed() + QStringLiteral(" order by ") + expr + (descending ? QStringLiteral(" desc") : QString());
}

void showSortIndicator(DataGrid* grid, const QString& field, bool descending)
{
    QHeaderView* h = grid->view()->horizontalHeader();
    // Without this the handler connected by sortByHeader would take the new arrow for a click and
    // sort again.
    const QSignalBlocker quiet(h);
    h->setSortIndicator(field.isEmpty() ? -1 : grid->columnIndex(field),
                        descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->viewport()->update();
}

void sortByHeader(DataGrid* grid, const std::function<void(const QString& field, bool descending)>& sort)
{
    QHeaderView* h = grid->view()->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // Cleared before the connection is made, so setting up starts no sort.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(h, &QHeaderView::sortIndicatorChanged, grid, [grid, sort](int section, Qt::SortOrder order) {
        // A cleared arrow reports section -1. Otherwise the section is the logical index, which
        // stays the same when the operator drags columns.
        if (section < 0 || section >= grid->columnCount())
            return;
        ErrorHandler::guard([&] { sort(grid->column(section).field, order == Qt::DescendingOrder); });
    });
}

QMenu* gridMenu(DataGrid* grid, QWidget* owner, const std::function<void()>& prepare)
{
    // The menu comes back empty and belongs to the owner; the caller adds the items.
    auto* m = new QMenu(owner);
    shareGridMenu(m, grid, prepare);
    return m;
}

void shareGridMenu(QMenu* menu, DataGrid* grid, const std::function<void()>& prepare)
{
    QTableView* v = grid->view();
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context, the connection ends when the menu is deleted, even if the grid
    // lives on.
    QObject::connect(v, &QWidget::customContextMenuRequested, menu, [menu, v, prepare](const QPoint& p) {
        if (prepare)
            prepare();
        // A scroll area reports this position in viewport coordinates, so the viewport has to map
        // it; mapping by the view would be off by the headers.
        menu->popup(v->viewport()->mapToGlobal(p));
    });
}
