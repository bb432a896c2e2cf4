#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"

#include "platform/db/sqlnumber.h"
#include "platform/office/excel.h"
#include "platform/os/programfolder.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

// ------------------------------------------------------------ LIKE

namespace {

bool likeAt(const QString& s, int i, const QString& p, int j)
{
    while (j < p.size()) {
        const QChar pc = p[j];
        if (pc == '%') {
            while (j < p.size() && p[j] == '%')
                ++j;
            if (j == p.size())
                return true;
            for (int k = i; k <= s.size(); ++k)
                if (likeAt(s, k, p, j))
                    return true;
            return false;
        }
        if (i >= s.size())
            return false;
        if (pc != '_' && s[i] != pc)
            return false;
        ++i;
        ++j;
    }
    return i == s.size();
}

bool like(const QString& text, const QString& pattern)
{
    return likeAt(text.toCaseFolded(), 0, pattern.toCaseFolded(), 0);
}

}  // namespace

// ------------------------------------------------------------ model

namespace {
// The row header keeps eight bytes a row for the most rows it was ever
// told of, a list closed or requeried included (24 MB for 3,000,000); a
// grid that shrinks from this many rows to less than half gets a new one.
constexpr int kRowsOfARoomyHeader = 100000;
}  // namespace

class DataGrid::Model : public QAbstractTableModel {
public:
    explicit Model(DataGrid* g) : QAbstractTableModel(g), m_g(g) {}

    // The count the view was last told of; the dataset may already hold
    // more or fewer rows until the grid hears of its change.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int liveRowCount() const
    {
        return m_g->m_ds && m_g->m_ds->active() && !m_g->m_released ? m_g->m_ds->knownRows() : 0;
    }
    // More rows come from the dataset as the view scrolls to its end, until
    // the count is known: then every row is there to scroll to, and the
    // dataset reads the rows shown as they are painted.
    bool canFetchMore(const QModelIndex& parent) const override
    {
        // the list's last rows read ahead of its count are its end
        // nor before the first page is in: it comes by itself
        return !parent.isValid() && m_g->m_ds && m_g->m_ds->active() && !m_g->m_ds->firstPageAhead() &&
               m_g->m_ds->canFetchMore() && !m_g->m_ds->rowsAhead();
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (canFetchMore(parent))
            m_g->m_ds->fetchMore();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_g->m_columns.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= liveRowCount())
            return {};
        const GridColumn& c = m_g->m_columns[index.column()];
        db::Dataset* ds = m_g->m_ds;
        const int f = ds->fieldIndex(c.field);
        if (f < 0)
            return {};
        const int raw = ds->rawRow(index.row());
        // painted rows far into a long list come when the marks reach them:
        // the window never waits for the pass over the whole list
        if (role != Qt::EditRole && !ds->ready(raw)) {
            m_g->rowsComing();
            return {};
        }
        const QVariant v = ds->value(raw, f);
        const QString decl = ds->columns()[f].declType;
        const bool check = m_g->isCheck(c, decl);
        switch (role) {
        case Qt::DisplayRole:
            return check ? QVariant() : QVariant(m_g->formatCell(c, v, decl));
        case Qt::EditRole:
            return v;
        case Qt::ToolTipRole:
            return check ? QVariant() : m_g->cutText(index.column(), m_g->formatCell(c, v, decl));
        case Qt::CheckStateRole:
            if (!check)
                return {};
            return db::valueText(v, QStringLiteral("BOOLINT")) == QLatin1String("True") ? Qt::Checked
                                                                                       : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (check)
                return int(Qt::AlignCenter);
            if (isNumber(v) && c.display != GridColumn::Display::Text)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (m_g->m_rowColour && (m_g->m_colourField.isEmpty() || c.field == m_g->m_colourField)) {
                const QColor colour = m_g->m_rowColour(*ds, raw);
                if (colour.isValid())
                    return colour;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_g->m_columns.size())
            return m_g->m_columns[section].caption;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    static bool isNumber(const QVariant& v)
    {
        const int t = v.typeId();
        return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
    }

    void reset()
    {
        const int before = m_rows;
        beginResetModel();
        m_rows = liveRowCount();
        endResetModel();
        if (before >= kRowsOfARoomyHeader && m_rows < before / 2)
            m_g->renewRowHeader();
    }
    void refreshAll()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void columnsChanged() { reset(); }
    // Rows read on from the same result go after those shown: the view
    // keeps its place.
    void appendLive()
    {
        const int live = liveRowCount();
        if (live <= m_rows)
            return;
        beginInsertRows({}, m_rows, live - 1);
        m_rows = live;
        endInsertRows();
    }
    quint64 generation = 0;

private:
    DataGrid* m_g;
    int m_rows = 0;
};

// ------------------------------------------------------------ delegate

namespace {

// Check boxes sit in the middle of their cells.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant check = index.data(Qt::CheckStateRole);
        if (!check.isValid()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        QStyleOptionViewItem box = option;
        box.rect = QRect(option.rect.center().x() - r.width() / 2, option.rect.center().y() - r.height() / 2,
                         r.width(), r.height());
        box.state = (option.state & ~QStyle::State_HasFocus) |
                    (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, w);
    }
};

}  // namespace

// ------------------------------------------------------------ footer

// The summary row below the rows, its cells under their columns.
class DataGrid::Footer : public QWidget {
public:
    explicit Footer(DataGrid* g) : QWidget(g), m_g(g)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 10}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        m_g->computeFooter();
        const QHeaderView* h = m_g->m_view->horizontalHeader();
        const int origin = m_g->m_view->viewport()->mapTo(m_g, QPoint(0, 0)).x() - x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int i = 0; i < m_g->m_columns.size(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            const QRect cell(origin + h->sectionViewportPosition(i) + 1, 3, h->sectionSize(i) - 2, height() - 6);
            if (cell.right() < 0 || cell.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            const QString text = m_g->m_footerTexts.value(i);
            if (text.isEmpty())
                continue;
            const bool number = m_g->m_footer[i].kind == Summary::Sum || m_g->m_footer[i].kind == Summary::Count;
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell.adjusted(4, 0, -4, 0),
                       (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 8));
        }
    }

private:
    DataGrid* m_g;
};

// ------------------------------------------------------------ DataGrid

DataGrid::DataGrid(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_view = new QTableView(this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_model = new Model(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setMinimumSectionSize(20);
    m_footerBar = new Footer(this);
    m_footerBar->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view);
    lay->addWidget(m_footerBar);

    QHeaderView* h = m_view->horizontalHeader();
    auto repaintFooter = [this] { m_footerBar->update(); };
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_autoWidth && logical < m_columns.size() && size > 0)
            m_columns[logical].width = size;
        m_footerBar->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(h, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::sortByColumn);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { viewCurrentChanged(cur.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) {
        if (cur.isValid())
            m_currentColumn = cur.column();
    });
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    // the scroll bar dragged to its end goes to the result's end
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = m_view->verticalScrollBar();
        if (bar->isSliderDown() && value == bar->maximum())
            countRows(Jump::Bar);
        else if (m_jump == Jump::Bar && bar->isSliderDown())
            dropJump();   // dragged back before the count came
        if (m_comingSign && m_comingSign->isVisible())
            rowsComing();
    });
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(kTypingPauseMs);
    connect(m_filterTimer, &QTimer::timeout, this, &DataGrid::applyPendingFilter);
}

// A grid shown on its own hides before its columns go: hidden, the header
// still asks the model for their captions.
DataGrid::~DataGrid()
{
    // going with its window: no list to let go of, and no fresh row header
    // to make inside a view being taken down (that crashed at exit)
    m_shownIn = nullptr;
    hide();
    dropJump();
}

QAbstractItemModel* DataGrid::model() const { return m_model; }

namespace {
// A date, a time, a document number or a code cut short reads as another
// one, as a figure does: a short text of plain characters is read whole.
bool readsWhole(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString t = v.toString();
    if (t.isEmpty() || t.size() > 24)
        return false;
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Columns grow to show their whole caption and, for figures (and texts
// that must be read whole), the widest of the rows from `from` on (a page read on measures only its own
// rows); they never shrink: a cut figure reads as another figure. Texts
// are looked at in the first rows only: a column of dates or numbers shows
// them there already.
void fitColumns(DataGrid* g, int from)
{
    QTableView* v = g->view();
    QAbstractItemModel* m = v->model();
    const QFontMetrics cells = v->fontMetrics();
    const QFontMetrics header = v->horizontalHeader()->fontMetrics();
    // a result held whole is measured by its first rows, as a page is;
    // rows not held are not read for it
    db::Dataset* ds = g->dataset();
    int rows = std::min(m->rowCount(), from + 2000);
    for (int r = from; r < rows && ds; ++r)
        if (!ds->isHeld(ds->rawRow(r))) {
            rows = r;
            break;
        }
    for (int i = 0; i < g->columnCount(); ++i) {
        if (v->isColumnHidden(i))
            continue;
        const GridColumn& c = g->column(i);
        int need = from == 0 ? header.horizontalAdvance(c.caption) + 16 : 0;   // frame, margins, sort mark
        const bool figures = c.display != GridColumn::Display::Text || c.fitsText;
        const int texts = std::min(rows, from + 200);
        for (int r = from; r < (figures ? rows : texts); ++r) {
            const QModelIndex at = m->index(r, i);
            const QVariant v = m->data(at, Qt::EditRole);
            const int type = v.typeId();
            const bool figure = figures && (c.fitsText || type == QMetaType::Double || type == QMetaType::LongLong ||
                                            type == QMetaType::Int);
            if (figure || (r < texts && readsWhole(v)))
                need = std::max(need, cells.horizontalAdvance(m->data(at, Qt::DisplayRole).toString()) + 12);
        }
        if (need > v->horizontalHeader()->sectionSize(i))
            g->setColumnWidth(c.field, need);
    }
}
}  // namespace

void DataGrid::setDataset(db::Dataset* ds)
{
    // the sums of its footer go with the result it no longer shows
    if (m_ds && m_ds != ds)
        m_ds->wantTotals(this, {});
    if (m_dsConn)
        disconnect(m_dsConn);
    if (m_fetchConn)
        disconnect(m_fetchConn);
    if (m_totalsConn)
        disconnect(m_totalsConn);
    if (m_lastRowsConn)
        disconnect(m_lastRowsConn);
    dropJump();
    m_ds = ds;
    m_filterActive = false;
    if (ds) {
        m_dsConn = connect(ds, &db::Dataset::changed, this, &DataGrid::datasetChanged);
        m_fetchConn = connect(ds, &db::Dataset::rowsFetched, this, &DataGrid::datasetChanged);
        // the marks for a jump into a long list are taken once one is made,
        // as far as it goes: a list only shown costs no pass over its rows
        m_totalsConn = connect(ds, &db::Dataset::totalsReady, this, [this] {
            if (m_footerAwaits) {
                m_footerDirty = true;
                m_footerBar->update();
            }
            makeJump();
        });
        m_lastRowsConn = connect(ds, &db::Dataset::lastRowsIn, this, &DataGrid::lastRowsCame);
    }
    if (isVisible())
        wantFooterTotals();
    resetRows();
    m_footerDirty = true;
    m_footerBar->update();
}

void DataGrid::resetRows()
{
    m_model->generation = m_ds ? m_ds->generation() : 0;
    m_shownList = m_ds ? m_ds->listGeneration() : 0;
    m_model->reset();
    fitColumns(this, 0);
    showSortIndicator();
    syncCurrentFromDataset();
}

void DataGrid::renewRowHeader()
{
    QHeaderView* old = m_view->verticalHeader();
    const bool shown = !old->isHidden();
    auto* fresh = new QHeaderView(Qt::Vertical, m_view);
    fresh->setDefaultSectionSize(old->defaultSectionSize());
    m_view->setVerticalHeader(fresh);   // deletes the old one
    fresh->setVisible(shown);
}

void DataGrid::datasetChanged()
{
    // a jump asked of the list before it reopened is not made in the new one
    if (m_jump != Jump::None && !jumpList())
        dropJump();
    m_footerDirty = true;
    m_footerBar->update();
    // a list of another page of its window, hidden when the window closed,
    // lets go of its rows when its dataset next changes
    if (!m_released && closedWindow())
        releaseRows();
    if (m_released)
        return;
    // Moving through the rows must stay cheap: only new rows rebuild the
    // view, rows read on from the same result are appended, anything else
    // repaints it.
    const quint64 gen = m_ds ? m_ds->generation() : 0;
    if (gen == m_model->generation && m_model->liveRowCount() > m_model->rowCount()) {
        const int shown = m_model->rowCount();
        m_model->appendLive();
        fitColumns(this, shown);
    } else if (db::Dataset::MovedRows moved; gen != m_model->generation && m_ds && m_ds->rowsMoved(m_model->generation, &moved)) {
        placeRows(moved);
        return;
    } else if (m_ds && m_ds->listGeneration() == m_shownList && m_model->liveRowCount() > 0) {
        // the same list read again (another workstation committed): the
        // clerk's place and column stay
        if (gen != m_model->generation || m_model->liveRowCount() != m_model->rowCount())
            resetKeepingPlace([](int row) { return row; });
        else
            m_model->refreshAll();
    } else if (gen != m_model->generation || m_model->liveRowCount() != m_model->rowCount()) {
        m_model->generation = gen;
        m_shownList = m_ds ? m_ds->listGeneration() : 0;
        m_model->reset();
        fitColumns(this, 0);
        showSortIndicator();
    } else {
        m_model->refreshAll();
    }
    syncCurrentFromDataset();
    if (m_comingSign && m_comingSign->isVisible())
        rowsComing();
}

void DataGrid::rowsComing()
{
    if (!m_comingSign) {
        // over the view, not in it: the view's scrolling would carry it off
        m_comingSign = new QLabel(QStringLiteral("正在读取……"), this);
        m_comingSign->setObjectName(QStringLiteral("rowsComing"));
        m_comingSign->setAutoFillBackground(true);
        m_comingSign->setFrameShape(QFrame::Box);
        m_comingSign->setMargin(6);
        m_comingSign->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_comingSign->adjustSize();
        m_comingSign->hide();
    }
    // painted blank rows show at once that theirs are on their way; the
    // sign goes once every row on screen is in (looked at after the paint)
    // in the middle of the view as it is now (the grid may have been resized)
    m_comingSign->move(m_view->geometry().center() - m_comingSign->rect().center());
    if (!m_comingSign->isVisible()) {
        m_comingSign->raise();
        m_comingSign->show();
    }
    if (m_comingLook)
        return;
    m_comingLook = true;
    QTimer::singleShot(0, this, [this] {
        m_comingLook = false;
        if (!m_comingSign->isVisible())
            return;
        const int rows = m_model->rowCount();
        const int top = m_view->rowAt(0);
        int bottom = m_view->rowAt(m_view->viewport()->height() - 1);
        if (bottom < 0)
            bottom = rows - 1;
        bool coming = false;
        if (m_ds && m_ds->active() && !m_released)
            for (int r = std::max(top, 0); top >= 0 && r <= bottom && r < rows && !coming; ++r)
                coming = !m_ds->isHeld(m_ds->rawRow(r));
        if (!coming)
            m_comingSign->hide();
    });
}

void DataGrid::placeRows(const db::Dataset::MovedRows& moved)
{
    // rows not read (painted blank) go with the last rows, and are no
    // longer selected: they were no row
    const auto place = [&moved](int row) { return row >= moved.unread ? int(row + moved.by) : row; };
    QList<int> selected;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        if (i.row() < moved.unread || i.row() >= moved.from)
            selected << place(i.row());
    resetKeepingPlace(place);
    QItemSelection selection;
    for (int row : std::as_const(selected))
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    m_view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::resetKeepingPlace(const std::function<int(int)>& place)
{
    // at its end the view shows its last row whole and its top one perhaps
    // in part: it stays at its end, where the last rows still stand
    const QScrollBar* bar = m_view->verticalScrollBar();
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    const int top = m_view->rowAt(0) >= 0 ? place(m_view->rowAt(0)) : -1;
    const QModelIndex was = m_view->currentIndex();
    const bool inSight = was.isValid() && m_view->viewport()->rect().intersects(m_view->visualRect(was));
    m_model->generation = m_ds->generation();
    m_model->reset();
    fitColumns(this, 0);
    showSortIndicator();
    syncCurrentFromDataset();
    // the same rows where they were on screen
    if (atEnd)
        m_view->scrollToBottom();
    else if (top >= 0 && top < m_model->rowCount())
        m_view->scrollTo(m_model->index(top, 0), QAbstractItemView::PositionAtTop);
    // the clerk's row, found again by its id, stays in sight where rows
    // came or went before it unseen
    if (inSight && !atEnd && m_view->currentIndex().isValid())
        m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::EnsureVisible);
}

bool DataGrid::countRows(Jump jump, const QKeyEvent* key)
{
    if (!m_ds || !m_ds->active() || m_ds->firstPageAhead())
        return true;
    // another workstation's commit since the rows were read: the jump goes
    // to the end of the book as it is now, not to a count of the old one
    m_ds->followBook();
    if (!m_ds->canFetchMore()) {
        // counted by code without a word to the grid (a print counts its
        // pages so): the view learns of the rows before it goes to the end
        if (m_model->liveRowCount() != m_model->rowCount())
            datasetChanged();
        return true;
    }
    if (m_jump != Jump::None)
        return false;   // asked again before the count came: it goes once
    // Ctrl+End shows the list's last rows at once, read from its other end
    // off the window's thread (rows far into the ledger may lie on pages
    // not read for long), and the count puts them in their places when it
    // comes; both are waited for at once
    const bool end = jump == Jump::Key && key && key->key() == Qt::Key_End &&
                     (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (end)
        m_ds->askLastRows();
    QElapsedTimer waited;
    waited.start();
    if (!m_ds->awaitCount(kQuickCountMs)) {
        if (end && m_ds->readLastRows(int(std::max<qint64>(0, kQuickCountMs - waited.elapsed()))) && showLastRows())
            return true;   // counted by them: the view goes to its end
        m_jump = jump;
        m_jumpKey = key ? key->key() : 0;
        m_jumpModifiers = key ? key->modifiers() : Qt::NoModifier;
        m_jumpList = m_ds->listGeneration();
        setCursor(Qt::BusyCursor);
        // whatever the clerk does meanwhile, anywhere, wins over the jump
        qApp->installEventFilter(this);
        return false;
    }
    datasetChanged();
    return true;
}

bool DataGrid::showLastRows()
{
    datasetChanged();
    if (!m_ds->canFetchMore())
        return true;
    // the last row current and the one selected, as the count will leave
    // them, at the bottom of the view
    const int col = std::max(0, m_currentColumn);
    m_view->selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollToBottom();
    return false;
}

void DataGrid::lastRowsCame()
{
    // Ctrl+End still waiting, for the same list: its last rows now, the
    // jump itself made when the count comes (or at once, counted by them)
    if (m_jump != Jump::Key || m_jumpKey != Qt::Key_End || !jumpList() || !m_ds->readLastRows(0))
        return;
    if (showLastRows())
        makeJump();
}

void DataGrid::awaitFirstPage(const QKeyEvent* key)
{
    if (m_jump != Jump::None)
        return;
    m_jump = Jump::Key;
    m_jumpKey = key->key();
    m_jumpModifiers = key->modifiers();
    m_jumpList = m_ds->listGeneration();
    setCursor(Qt::BusyCursor);
    // whatever the clerk does meanwhile, anywhere, wins over the key
    qApp->installEventFilter(this);
    m_ds->whenFirstPageIn(this, [this] {
        // the key once more, after whatever put the page in has finished
        QTimer::singleShot(0, this, [this] {
            if (m_jump != Jump::Key || !jumpList() || m_ds->firstPageAhead())
                return;
            const int k = m_jumpKey;
            const Qt::KeyboardModifiers modifiers = m_jumpModifiers;
            dropJump();
            QKeyEvent again(QEvent::KeyPress, k, modifiers);
            QCoreApplication::sendEvent(m_view, &again);
        });
    });
}

void DataGrid::makeJump()
{
    const Jump jump = m_jump;
    if (jump == Jump::None || !jumpList() || m_ds->firstPageAhead() || m_ds->canFetchMore())
        return;
    dropJump();
    datasetChanged();
    if (jump == Jump::Bar) {
        m_view->scrollToBottom();
    } else {
        // the key once more, now the count is known: the view does with it
        // what it always does
        QKeyEvent again(QEvent::KeyPress, m_jumpKey, m_jumpModifiers);
        QCoreApplication::sendEvent(m_view, &again);
    }
}

bool DataGrid::jumpList() const
{
    // the same list, read again from a changed book or its last rows read
    // ahead put in their places perhaps, more than once
    return m_ds && m_ds->listGeneration() == m_jumpList;
}

void DataGrid::dropJump()
{
    if (m_jump == Jump::None)
        return;
    m_jump = Jump::None;
    qApp->removeEventFilter(this);
    unsetCursor();
}

void DataGrid::syncCurrentFromDataset()
{
    // no current row before the first page is in: asked, it would be read here
    if (m_syncing || !m_ds || m_ds->firstPageAhead())
        return;
    const int row = m_ds->recNo() - 1;
    if (row < 0 || m_view->currentIndex().row() == row)
        return;
    m_syncing = true;
    // a row the clerk scrolled away from, moved a few places by another
    // workstation's commit: the view stays where he has it
    const QModelIndex was = m_view->currentIndex();
    const bool aside = was.isValid() && std::abs(was.row() - row) < db::Dataset::defaultPageSize() &&
                       !m_view->viewport()->rect().intersects(m_view->visualRect(was));
    const int value = m_view->verticalScrollBar()->value();
    int col = was.isValid() ? was.column() : m_currentColumn;
    if (col < 0 || col >= m_columns.size() || m_view->isColumnHidden(col)) {
        col = 0;
        for (int i = 0; i < m_columns.size(); ++i)
            if (!m_view->isColumnHidden(i)) {
                col = i;
                break;
            }
    }
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, col),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (aside)
        m_view->verticalScrollBar()->setValue(value);
    m_syncing = false;
}

void DataGrid::viewCurrentChanged(int row)
{
    if (m_syncing || !m_ds || row < 0 || m_ds->recNo() == row + 1)
        return;
    m_syncing = true;
    m_ds->setRecNo(row + 1);
    m_syncing = false;
}

// ---- columns

int DataGrid::addColumn(const QString& caption, const QString& field, int width, bool visible)
{
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.visible = visible;
    return addColumn(c);
}

int DataGrid::addColumn(const GridColumn& column)
{
    m_columns.push_back(column);
    m_footer.push_back({});
    m_model->columnsChanged();
    const int i = m_columns.size() - 1;
    m_view->horizontalHeader()->resizeSection(i, column.width);
    m_view->setColumnHidden(i, !column.visible);
    m_footerDirty = true;
    applyAutoWidth();
    return i;
}

int DataGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns[i].visible = visible;
    m_view->setColumnHidden(i, !visible);
    if (visible && !m_autoWidth)
        m_view->horizontalHeader()->resizeSection(i, m_columns[i].width);
    applyAutoWidth();
    if (visible)
        fitColumns(this, 0);
    m_footerBar->update();
}

bool DataGrid::columnVisible(const QString& field) const
{
    const int i = columnIndex(field);
    return i >= 0 && !m_view->isColumnHidden(i);
}

void DataGrid::setColumnWidth(const QString& field, int width)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns[i].width = width;
    if (m_autoWidth)
        applyAutoWidth();
    else if (!m_view->isColumnHidden(i))
        m_view->horizontalHeader()->resizeSection(i, width);
}

int DataGrid::columnWidth(const QString& field) const
{
    const int i = columnIndex(field);
    if (i < 0)
        return 0;
    return m_view->isColumnHidden(i) ? m_columns[i].width : m_view->horizontalHeader()->sectionSize(i);
}

void DataGrid::setDisplayFormat(const QString& field, const QString& format)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns[i].displayFormat = format;
    m_footerDirty = true;
    m_model->refreshAll();
    fitColumns(this, 0);
    m_footerBar->update();
}

void DataGrid::setRowColor(const QString& field, const QColor& color)
{
    m_colourField.clear();
    if (field.isEmpty())
        m_rowColour = nullptr;
    else
        m_rowColour = [field, color](const db::Dataset& ds, int row) {
            const int f = ds.fieldIndex(field);
            const QVariant v = f < 0 ? QVariant() : ds.value(row, f);
            return v.isNull() || v.toString().isEmpty() ? QColor() : color;
        };
    m_model->refreshAll();
}

void DataGrid::setColumnCaption(const QString& field, const QString& caption)
{
    const int i = columnIndex(field);
    if (i < 0 || m_columns[i].caption == caption)
        return;
    m_columns[i].caption = caption;
    emit m_model->headerDataChanged(Qt::Horizontal, i, i);
}

void DataGrid::setColumnDisplay(const QString& field, GridColumn::Display display)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns[i].display = display;
    m_model->refreshAll();
}

void DataGrid::setColumnFitsText(const QString& field)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_columns[i].fitsText = true;
    fitColumns(this, 0);
}

QStringList DataGrid::visibleFields() const
{
    QStringList out;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << m_columns[logical].field;
    }
    return out;
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    QHeaderView* h = m_view->horizontalHeader();
    h->setSectionResizeMode(on ? QHeaderView::Fixed : QHeaderView::Interactive);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (on) {
        applyAutoWidth();
    } else {
        for (int i = 0; i < m_columns.size(); ++i)
            if (!h->isSectionHidden(i))
                h->resizeSection(i, m_columns[i].width);
    }
}

void DataGrid::applyAutoWidth()
{
    if (!m_autoWidth)
        return;
    QHeaderView* h = m_view->horizontalHeader();
    int designed = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (!h->isSectionHidden(i))
            designed += std::max(1, m_columns[i].width);
    const int avail = m_view->viewport()->width();
    if (designed == 0 || avail <= 0)
        return;
    // Columns stretch to fill the width but never shrink below their own:
    // squeezed, their captions and figures would be cut; they scroll then.
    const bool stretch = designed < avail;
    int used = 0, lastVisual = -1;
    for (int v = 0; v < h->count(); ++v) {
        const int i = h->logicalIndex(v);
        if (h->isSectionHidden(i))
            continue;
        const int own = std::max(1, m_columns[i].width);
        const int w = std::max(h->minimumSectionSize(), stretch ? own * avail / designed : own);
        h->resizeSection(i, w);
        used += w;
        lastVisual = i;
    }
    if (lastVisual >= 0 && used < avail)   // the rounding remainder goes to the last column
        h->resizeSection(lastVisual, h->sectionSize(lastVisual) + avail - used);
}

namespace {
bool g_passingKey = false;   // toLastRow() hands the key to the view
void toLastRow(QTableView* view, QKeyEvent* key, int column)
{
    // the view takes Ctrl+End to the last column as well: the clerk stays
    // in the column he was in, the view scrolled sideways as it was, so the
    // first columns (document number, goods code) stay in sight
    const int side = view->horizontalScrollBar()->value();
    g_passingKey = true;
    QCoreApplication::sendEvent(view, key);
    g_passingKey = false;
    const QModelIndex at = view->currentIndex();
    if (column < 0 || !at.isValid() || at.column() == column)
        return;
    view->selectionModel()->setCurrentIndex(at.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
    view->horizontalScrollBar()->setValue(side);
    view->scrollTo(view->currentIndex());
}
}  // namespace

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        applyAutoWidth();
    if (m_jump != Jump::None) {
        // a jump waiting for the count: the same key again is the same
        // jump; any other key, click or wheel anywhere drops it
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == m_jumpKey && key->modifiers() == m_jumpModifiers && m_jump == Jump::Key)
                return true;
            const int k = key->key();
            if (k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt && k != Qt::Key_Meta)
                dropJump();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            dropJump();
            break;
        default:
            break;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress && !g_passingKey) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool lastRow = key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier);
        // Ctrl+End or Ctrl+A before the first page came: made once it is in
        // (read on a reader), the window's thread reading nothing meanwhile
        if ((lastRow || key->matches(QKeySequence::SelectAll)) && m_ds && m_ds->firstPageAhead()) {
            awaitFirstPage(key);
            return true;
        }
        // any other key among rows still on their way: the first page is
        // read here and the key goes among them (a modifier alone, the
        // Ctrl of Ctrl+End, goes nowhere)
        const int k = key->key();
        if (m_ds && k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt && k != Qt::Key_Meta)
            m_ds->takeFirstPage();
        if (lastRow || key->matches(QKeySequence::SelectAll))
            if (!countRows(Jump::Key, key))
                return true;   // made when the count comes
        if (lastRow) {
            toLastRow(m_view, key, m_currentColumn);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- cells

bool DataGrid::isCheck(const GridColumn& c, const QString& declType) const
{
    if (c.display == GridColumn::Display::Check)
        return true;
    return c.display == GridColumn::Display::Auto && declType == QLatin1String("BOOLINT");
}

QVariant DataGrid::cutText(int column, const QString& text) const
{
    // the style's margin each side of a cell's text
    const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
    if (m_view->fontMetrics().horizontalAdvance(text) + margins <= m_view->columnWidth(column))
        return {};
    return text;
}

QString DataGrid::formatCell(const GridColumn& c, const QVariant& v, const QString& declType) const
{
    if (Model::isNumber(v) && c.display != GridColumn::Display::Text && !c.displayFormat.isEmpty())
        return formatFloat(c.displayFormat, v.toDouble());
    return db::valueText(v, declType);
}

QString DataGrid::cellText(int row, const QString& field) const
{
    const int c = columnIndex(field);
    if (c < 0 || row < 0 || row >= m_model->rowCount())
        return {};
    if (m_ds && m_ds->active())
        m_ds->value(m_ds->rawRow(row), 0);   // read now: a caller wants the text, not a paint
    const QModelIndex idx = m_model->index(row, c);
    const QVariant check = m_model->data(idx, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    return m_model->data(idx, Qt::DisplayRole).toString();
}

// ---- footer

void DataGrid::setSummary(const QString& field, Summary kind, const QString& format)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_footer[i].kind = kind;
    m_footer[i].format = format;
    if (m_ds && isVisible())
        wantFooterTotals();
    m_footerDirty = true;
    m_footerBar->setVisible(footerVisible());
    m_footerBar->update();
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_footer[i].kind = Summary::Text;
    m_footer[i].text = text;
    // also while the footer is being computed (a window filling in its own
    // total from summariesUpdated): the other cells stay valid
    if (i < m_footerTexts.size())
        m_footerTexts[i] = text;
    m_footerBar->setVisible(footerVisible());
    m_footerBar->update();
}

void DataGrid::clearSummaries()
{
    for (FooterCell& f : m_footer)
        f = FooterCell();
    if (m_ds)
        m_ds->wantTotals(this, {});
    m_footerDirty = true;
    m_footerBar->hide();
}

bool DataGrid::footerVisible() const
{
    for (const FooterCell& f : m_footer)
        if (f.kind != Summary::None)
            return true;
    return false;
}

void DataGrid::requestFooterTotals() const
{
    if (!m_ds || !m_ds->active())
        return;
    wantFooterTotals();
    m_ds->requestTotals();
}

void DataGrid::wantFooterTotals() const
{
    // the dataset asks SQLite for all of them with its count, in one pass;
    // a grid not painted yet (a view not shown, sharing its dataset) wants
    // none
    if (!m_ds)
        return;
    QStringList sums;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_footer[i].kind == Summary::Sum)
            sums << m_columns[i].field;
    m_ds->wantTotals(const_cast<DataGrid*>(this), sums);
}

// A window closed before its footer's totals came in: the reader stops
// working them out (a year of a large book takes it for seconds), and the
// footer asks again when the window is shown.
void DataGrid::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    dropJump();
    // nobody drags a scroll bar not shown: the pass would only slow the
    // lists shown meanwhile
    if (m_ds)
        m_ds->cancelMarks();
    // nor sums a footer not shown: a grid sharing the dataset (another view
    // of the page) may total fields this one does not; it wants them again
    // when its footer is worked out next
    if (m_ds)
        m_ds->wantTotals(this, {});
    if (m_footerAwaits && m_ds && !window()->isVisible()) {
        m_ds->cancelTotals();
        m_footerDirty = true;
    }
    // A closed window's list lets go of its rows: a dataset shared with
    // other windows' lists would otherwise have every one of them told of
    // each result it holds, and the row header of each keeps eight bytes a
    // row (some 16 MB for all time's issues at 3,000,000 ledger rows).
    if (closedWindow())
        releaseRows();
}

bool DataGrid::closedWindow() const
{
    // a grid shown as a window of its own, or in another than the one it
    // is in now, was shown while being built, before it was put in its place
    return m_shownIn && m_shownIn == window() && m_shownIn != this && m_shownIn->isHidden();
}

void DataGrid::releaseRows()
{
    m_shownIn = nullptr;
    m_released = true;
    m_model->reset();
}

void DataGrid::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_shownIn = window();
    if (m_released) {
        m_released = false;
        resetRows();
    }
}

void DataGrid::computeFooter(bool wait) const
{
    if (!m_footerDirty && !(wait && m_footerAwaits))
        return;
    m_footerDirty = false;
    m_footerTexts.clear();
    const bool active = m_ds && m_ds->active();
    if (active)
        wantFooterTotals();
    // Totals over a whole result not read yet come after the first
    // screenful: the rows show at once, the footer when they are known.
    bool needsTotals = false;
    for (const FooterCell& f : m_footer)
        needsTotals = needsTotals || f.kind == Summary::Sum || f.kind == Summary::Count;
    m_footerAwaits = active && needsTotals && !wait && !m_ds->totalsKnown();
    if (m_footerAwaits)
        m_ds->requestTotals();
    const bool totals = active && !m_footerAwaits;
    for (int i = 0; i < m_columns.size(); ++i) {
        const FooterCell& f = m_footer[i];
        const QString fmt = f.format.isEmpty() ? m_columns[i].displayFormat : f.format;
        QString text;
        switch (f.kind) {
        case Summary::Sum:
            if (totals)
                text = fmt.isEmpty() ? sqlnum::plain(m_ds->sum(m_columns[i].field))
                                     : formatFloat(fmt, m_ds->sum(m_columns[i].field));
            break;
        case Summary::Count:
            if (totals)
                text = f.format.isEmpty() ? QString::number(m_ds->recordCount())
                                          : formatFloat(f.format, m_ds->recordCount());
            break;
        case Summary::Text:
            text = f.text;
            break;
        case Summary::None:
            break;
        }
        m_footerTexts << text;
    }
    // windows that add totals of their own do it once the totals are in
    if (!m_footerAwaits) {
        QMetaObject::invokeMethod(const_cast<DataGrid*>(this), &DataGrid::fitFooterTotals, Qt::QueuedConnection);
        emit const_cast<DataGrid*>(this)->summariesUpdated();
    }
}

// A column grows to show its whole total: cut short, a sum of a large book
// would read as another figure. It does not shrink back for a smaller one.
void DataGrid::fitFooterTotals()
{
    QHeaderView* h = m_view->horizontalHeader();
    const QFontMetrics fm = m_footerBar->fontMetrics();
    bool grown = false;
    for (int i = 0; i < m_columns.size() && i < m_footerTexts.size(); ++i) {
        const Summary kind = m_footer[i].kind;
        if (h->isSectionHidden(i) || (kind != Summary::Sum && kind != Summary::Count))
            continue;
        const int need = fm.horizontalAdvance(m_footerTexts[i]) + 12;   // the cell's frame and margins
        if (need <= h->sectionSize(i))
            continue;
        if (m_autoWidth) {
            m_columns[i].width = std::max(m_columns[i].width, need);
            grown = true;
        } else {
            h->resizeSection(i, need);
        }
    }
    if (grown)
        applyAutoWidth();
}

QString DataGrid::footerText(const QString& field) const
{
    const int i = columnIndex(field);
    if (i < 0)
        return {};
    computeFooter(true);
    return m_footerTexts.value(i);
}

QVariant DataGrid::footerValue(const QString& field, QString* displayFormat, QString* caption) const
{
    const QString text = footerText(field);
    const int i = columnIndex(field);
    if (i < 0 || text.isEmpty())
        return {};
    const Summary kind = m_footer[i].kind;
    QString format;
    QVariant number = office::shownNumber(text);
    if (number.isValid()) {
        // a total a window put there itself is in the format its text shows
        format = kind == Summary::Text ? office::shownFormat(text)
                 : kind == Summary::Count || !m_footer[i].format.isEmpty() ? m_footer[i].format
                                                                          : m_columns[i].displayFormat;
    } else if (kind == Summary::Count || kind == Summary::Sum) {
        // its caption, then the figure
        for (qsizetype at = 1; at < text.size() && !number.isValid(); ++at)
            if (const QVariant n = office::shownNumber(text.mid(at)); n.isValid()) {
                number = n;
                format = office::shownFormat(text.mid(at));
                if (caption)
                    *caption = text.left(at).trimmed();
            }
    }
    if (!number.isValid())
        return text;   // a label
    if (displayFormat)
        *displayFormat = format;
    return number;
}

// ---- filter

void DataGrid::applyPendingFilter()
{
    m_filterTimer->stop();
    const auto apply = std::move(m_pendingFilter);
    m_pendingFilter = nullptr;
    if (apply) {
        apply();
        emit filterApplied();
    }
}

void DataGrid::setFilterSoon(const QList<FilterItem>& items, bool joinWithOr)
{
    // a result held whole filters at once; SQLite's is asked after a pause
    // (whether it is held whole, its first page tells)
    if (m_ds)
        m_ds->takeFirstPage();
    if (!m_ds || !m_ds->sqlSide() || !(!m_ds->held() || m_ds->sqlFiltered())) {
        setFilter(items, joinWithOr);
        return;
    }
    m_pendingFilter = [this, items, joinWithOr] { setFilter(items, joinWithOr); };
    m_filterTimer->start();
}

void DataGrid::setFilter(const QList<FilterItem>& items, bool joinWithOr)
{
    m_filterTimer->stop();
    m_pendingFilter = nullptr;
    if (!m_ds)
        return;
    if (items.isEmpty()) {
        clearFilter();
        return;
    }
    m_ds->takeFirstPage();
    // A result not read whole is filtered by SQLite, which reads only the
    // page shown; a result held whole is filtered where it is.
    if (m_ds->sqlSide() && (!m_ds->held() || m_ds->sqlFiltered())) {
        QStringList fields;
        QVariantList patterns;
        for (const FilterItem& it : items)
            if (m_ds->fieldIndex(it.field) >= 0) {
                fields << it.field;
                patterns << it.pattern;
            }
        m_filterActive = true;
        if (m_ds->filtered())
            m_ds->clearFilter();
        const QString cond = m_ds->likeCondition(fields, joinWithOr);
        m_ds->setSqlFilter(cond.isEmpty() ? (joinWithOr ? QStringLiteral("0") : QStringLiteral("1")) : cond, patterns);
        return;
    }
    struct Test {
        QString field;
        QString pattern;
    };
    QVector<Test> tests;
    for (const FilterItem& it : items)
        tests.push_back({it.field, it.pattern});
    m_filterActive = true;
    m_ds->setFilter([tests, joinWithOr](const db::Dataset& ds, int row) {
        for (const Test& t : tests) {
            const int f = ds.fieldIndex(t.field);
            const bool hit = f >= 0 && like(db::valueText(ds.value(row, f), ds.columns()[f].declType), t.pattern);
            if (hit && joinWithOr)
                return true;
            if (!hit && !joinWithOr)
                return false;
        }
        return !joinWithOr;
    });
}

void DataGrid::clearFilter()
{
    m_filterTimer->stop();
    m_pendingFilter = nullptr;
    m_filterActive = false;
    if (m_ds && m_ds->sqlFiltered())
        m_ds->clearSqlFilter();
    if (m_ds && m_ds->filtered())
        m_ds->clearFilter();
}

void DataGrid::sortByColumn(int logical)
{
    if (!m_ds || !m_ds->active() || !m_ds->sqlSide() || logical < 0 || logical >= m_columns.size())
        return;
    const QString field = m_columns[logical].field;
    if (m_ds->fieldIndex(field) < 0 || m_ds->state() != db::Dataset::State::Browse || headerClaimed())
        return;
    // a second click on the same header turns the order round
    const bool same = m_ds->sortField().compare(field, Qt::CaseInsensitive) == 0;
    m_ds->setSort(field, same && !m_ds->sortDescending());
}

bool DataGrid::headerClaimed() const
{
    // a window that shows a sort indicator of its own sorts by itself
    return m_view->horizontalHeader()->isSortIndicatorShown() && !m_gridSorts;
}

void DataGrid::showSortIndicator()
{
    if (headerClaimed())
        return;
    QHeaderView* h = m_view->horizontalHeader();
    const int c = m_ds ? columnIndex(m_ds->sortField()) : -1;
    m_gridSorts = m_ds && !m_ds->sortField().isEmpty() && c >= 0;
    h->setSortIndicatorShown(m_gridSorts);
    if (!m_gridSorts)
        return;
    h->setSortIndicator(c, m_ds->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::quickSearch(const QString& key, const QStringList& fields)
{
    QList<FilterItem> items;
    if (!key.isEmpty())
        for (const QString& f : fields)
            items.push_back({f, '%' + key + '%'});
    setFilterSoon(items, true);
}

QList<int> DataGrid::selectedRecNos() const
{
    // by ranges: every row of a long list selected whole is no list of cells
    QList<int> out;
    for (const QItemSelectionRange& r : m_view->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            out << row + 1;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- layout

QString DataGrid::layoutFile(const QString& name)
{
    return ProgramFolder::file(QStringLiteral("Layout/") + name + QStringLiteral(".ini"));
}

void DataGrid::loadLayout(const QString& name)
{
    const QString path = layoutFile(name);
    if (!QFileInfo::exists(path))
        return;
    setAutoWidth(false);
    QSettings ini(path, QSettings::IniFormat);
    QHeaderView* h = m_view->horizontalHeader();
    QVector<QPair<int, int>> order;   // (stored position, logical)
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString group = QStringLiteral("Column.") + m_columns[i].field;
        if (!ini.childGroups().contains(group))
            continue;   // a column designed after the file was written keeps its design
        ini.beginGroup(group);
        const int width = ini.value(QStringLiteral("Width"), m_columns[i].width).toInt();
        const bool visible = ini.value(QStringLiteral("Visible"), m_columns[i].visible).toBool();
        bool ok = false;
        const int pos = ini.value(QStringLiteral("Index")).toInt(&ok);
        ini.endGroup();
        if (width > 0)
            m_columns[i].width = width;
        m_columns[i].visible = visible;
        m_view->setColumnHidden(i, !visible);
        if (visible)
            h->resizeSection(i, m_columns[i].width);
        if (ok)
            order.push_back({pos, i});
    }
    std::sort(order.begin(), order.end());
    for (int k = 0; k < order.size(); ++k) {
        const int target = std::min(order[k].first, h->count() - 1);
        h->moveSection(h->visualIndex(order[k].second), target);
    }
    m_footerBar->update();
}

void DataGrid::saveLayout(const QString& name) const
{
    const QString path = layoutFile(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(("无法创建文件夹：" + QFileInfo(path).absolutePath()).toStdString());
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw std::runtime_error(("无法写入布局文件：" + path).toStdString());
    {
        QSettings ini(path, QSettings::IniFormat);
        const QHeaderView* h = m_view->horizontalHeader();
        for (int i = 0; i < m_columns.size(); ++i) {
            ini.beginGroup(QStringLiteral("Column.") + m_columns[i].field);
            ini.setValue(QStringLiteral("Caption"), m_columns[i].caption);
            ini.setValue(QStringLiteral("Index"), h->visualIndex(i));
            ini.setValue(QStringLiteral("Width"), columnWidth(m_columns[i].field));
            ini.setValue(QStringLiteral("Visible"), !h->isSectionHidden(i));
            ini.endGroup();
        }
        ini.sync();
        if (ini.status() != QSettings::NoError)
            throw std::runtime_error(("无法写入布局文件：" + path).toStdString());
    }
}

// ---- export

GridTable DataGrid::exportTable() const
{
    GridTable t;
    t.headers = exportHeaders();
    forEachExportRow([&t](const QVector<QVariant>& row) {
        t.rows << row;
        return true;
    });
    return t;
}

QStringList DataGrid::exportHeaders(QVector<int>* logicalColumns) const
{
    QStringList headers;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (logicalColumns)
            *logicalColumns << logical;
        headers << m_columns[logical].caption;
    }
    return headers;
}

void DataGrid::forEachExportRow(const std::function<bool(const QVector<QVariant>&)>& f) const
{
    if (!m_ds || !m_ds->active())
        return;
    // streamed from the dataset: a long result is never held whole
    const auto rowOf = exportRowOf();
    m_ds->forEachRow([&](const QVector<QVariant>& values) { return f(rowOf(values)); });
}

std::function<QVector<QVariant>(const QVector<QVariant>&)> DataGrid::exportRowOf() const
{
    QVector<int> fields;
    QVector<bool> checks;
    QVector<int> cols;
    exportHeaders(&cols);
    for (int c : cols) {
        const int fi = m_ds ? m_ds->fieldIndex(m_columns[c].field) : -1;
        fields << fi;
        checks << (fi >= 0 && isCheck(m_columns[c], m_ds->columns()[fi].declType));
    }
    return [fields, checks](const QVector<QVariant>& values) {
        QVector<QVariant> row;
        row.reserve(fields.size());
        for (int k = 0; k < fields.size(); ++k) {
            QVariant v = fields[k] >= 0 ? values.value(fields[k]) : QVariant();
            // a check box is ticked or not, as the grid shows an empty one
            if (checks[k])
                v = db::valueText(v, QStringLiteral("BOOLINT")) == QLatin1String("True");
            else if (v.isNull())
                v = QVariant();
            row << v;
        }
        return row;
    };
}

bool DataGrid::exportToExcel(const QString& path, QString* error, const QString& sheetName) const
{
    return gridexport::writeRows(*this, path, sheetName, error);
}
