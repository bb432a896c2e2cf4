/*
 * Turns a workbook file into a Sheet whose row 0 is the title row, and answers questions about
 * such a sheet. readSheet picks the format by the file's signature and passes the format reader a
 * callback, which receives the sheets one at a time and keeps one; the result is then cut to its
 * titles and records. SheetBuilder collects cells at their workbook positions, and build shifts
 * them to the rectangle's own origin. The lists shown, uncomputed and sourceRows run parallel to
 * rows, so a step that removes or moves rows must treat them alike.
 */
#include "platform/office/cellformat.h"
#include "platform/office/sheetbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace office {

namespace {

// More cells than this would take hundreds of megabytes as QVariants; no
// import sheet is that large, a stray value far off to the side is.
constexpr qint64 kMaxCells = 10'000'000;

// The rows of a sheet searched for the titles: room for a caption, a
// note or two and blank lines above them.
constexpr int kTitleSearchRows = 20;

enum class Content { Unreadable, Unknown, Xls, Xlsx };

// Judges by the first eight bytes at most; a shorter or empty file matches neither signature and
// comes out as Unknown. The zip signature alone is enough for Xlsx, whatever the archive holds.
Content sniff(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Content::Unreadable;
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Content::Xlsx;
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return Content::Xls;
    return Content::Unknown;
}

// The one test of "no value" for both building and reading. The number 0 and the bool false are
// values; a text of spaces is not.
bool isBlank(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The row holding the expected titles, -1 when none of the first rows does.
int titleRow(const Sheet& s, const QStringList& expected)
{
    if (expected.isEmpty())
        return 0;
    // A single match could be a word in a caption, so two are asked for unless only one title is
    // expected: 5 expected need 2, 1 expected needs 1.
    const int needed = std::min<int>(2, int(expected.size()));
    for (int r = 0; r < std::min(s.rowCount(), kTitleSearchRows); ++r) {
        int hits = 0;
        for (int c = 0; c < s.columnCount(); ++c) {
            // Compared as shown text, so a title typed as a number or a date can match too.
            const QString t = s.text(r, c).trimmed();
            if (!t.isEmpty() && expected.contains(t, Qt::CaseInsensitive))
                ++hits;
        }
        if (hits >= needed)
            return r;
    }
    return -1;
}


}

QVariant Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    const auto& r = rows.at(row);
    if (column < 0 || column >= r.size())
        return {};
    return r.at(column);
}

bool Sheet::isUncomputed(int row, int column) const
{
    return row >= 0 && row < uncomputed.size() && uncomputed.at(row).contains(column);
}

QString Sheet::columnName(int column) const
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1 in both places. For sheet column 27
    // with sourceColumn 0, n is 28: 27 % 26 gives B, then n = 27 / 26 = 1 gives A, so "AB".
    for (int n = sourceColumn + column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (n - 1) % 26)));
    return letters;
}

QString Sheet::cellName(int row, int column) const
{
    // A row without a recorded source number is named by its position in the sheet, counted from
    // 1.
    return columnName(column) + QString::number(row >= 0 && row < sourceRows.size() ? sourceRows.at(row) : row + 1);
}

bool Sheet::holds(int row, int column) const { return !isBlank(cell(row, column)) || isUncomputed(row, column); }

QVector<Sheet::Area> Sheet::mergedTitles() const
{
    // An area may begin above row 0, since readSheet cuts the rows over the titles and shifts the
    // areas up. One spanning columns 3 to 9 of a six-column sheet comes out as 3 to 5.
    QVector<Area> out;
    for (const Area& a : merged)
        if (a.top <= 0 && a.bottom >= 0 && a.right > a.left && a.left >= 0 && a.left < columnCount())
            out.push_back({a.top, a.left, a.bottom, std::min(a.right, columnCount() - 1)});
    return out;
}

void Sheet::dropLastRow()
{
    if (rows.isEmpty())
        return;
    rows.removeLast();
    // The lists are only ever shortened here: one that is already shorter than rows is not padded.
    if (shown.size() > rows.size())
        shown.resize(rows.size());
    if (uncomputed.size() > rows.size())
        uncomputed.resize(rows.size());
    if (sourceRows.size() > rows.size())
        sourceRows.resize(rows.size());
}

// Needs an entry in shown and uncomputed for each row, as readSheet leaves them. The test on the
// first column is repeated on each pass, so at most one cell per row moves: with columns 2 to 4
// folded, 2 empty, 3 "a" and 4 "b", column 2 gets "a" and "b" stays in 4.
void Sheet::foldColumns(const Area& a)
{
    for (int r = 0; r < rowCount(); ++r) {
        if (r > 0 && r <= a.bottom)
            continue;   // the title's own merged rows
        auto& cells = rows[r];
        for (int c = a.left + 1; c <= a.right && c < cells.size() && !holds(r, a.left); ++c) {
            if (!holds(r, c))
                continue;
            cells[a.left] = std::move(cells[c]);
            cells[c] = QVariant();
            // The shown text and the uncomputed mark must travel with the value, or text() would
            // still answer for the old column and a pending formula would look like an empty cell.
            if (const auto it = shown[r].constFind(c); it != shown[r].cend()) {
                shown[r].insert(a.left, *it);
                shown[r].remove(c);
            }
            if (uncomputed[r].remove(c))
                uncomputed[r].insert(a.left);
        }
    }
}

QString Sheet::text(int row, int column) const
{
    // The shown text wins over the value. An empty or uncomputed cell without one ends in the
    // default case below as an empty text.
    if (row >= 0 && row < shown.size()) {
        const auto it = shown.at(row).constFind(column);
        if (it != shown.at(row).cend())
            return *it;
    }
    const QVariant v = cell(row, column);
    switch (v.typeId()) {
    case QMetaType::Double:
        return detail::generalText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return v.toString();
    }
}

QString Sheet::numberText(int row, int column) const
{
    // Passes over the shown text on purpose: a cell holding 1234 shown as "￥1,234.00" gives "1234"
    // here.
    const QVariant v = cell(row, column);
    switch (v.typeId()) {
    case QMetaType::Double:
        return detail::generalText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString().trimmed();
    }
}

QStringList Sheet::titles() const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c) {
        const QString t = text(0, c).trimmed();
        out << (t.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : t);
    }
    return out;
}

int Sheet::column(const QString& title) const
{
    // The title list is built anew on each call, so look a column up once before a loop over the
    // rows, not inside it.
    const QStringList t = titles();
    const QString wanted = title.trimmed();
    for (int c = 0; c < t.size(); ++c)
        if (t.at(c).compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int Sheet::column(const QStringList& titles) const
{
    // The order of the wanted titles decides, not that of the columns: for "B" then "A" in a sheet
    // titled A, B the answer is 1.
    for (const QString& t : titles)
        if (const int c = column(t); c >= 0)
            return c;
    return -1;
}

bool readSheet(const QString& path, const QStringList& expectedTitles, Sheet* sheet, QString* error)
{
    Sheet chosen, first;
    bool found = false, haveFirst = false;
    int firstTitleRow = 0;
    // Given each sheet by the reader, and takes it over by move. True means the sheet has the
    // titles and is accepted; otherwise the first one refused is kept as the fallback. With no
    // titles expected, titleRow answers 0 and the first sheet is accepted at once.
    const detail::SheetFound take = [&](Sheet&& s) {
        const int t = titleRow(s, expectedTitles);
        if (t >= 0) {
            chosen = std::move(s);
            firstTitleRow = t;
            found = true;
            return true;
        }
        if (!haveFirst) {
            first = std::move(s);
            haveFirst = true;
        }
        return false;
    };
    QString reason;
    bool ok = false;
    if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("文件不存在（%1）").arg(QDir::toNativeSeparators(path));
    } else {
        // Workbooks are often renamed, so the content decides, not the
        // extension. Both formats start with their own signature; a file
        // with neither (a text, a web page saved as ".xls") is no workbook.
        switch (sniff(path)) {
        case Content::Xls:
            ok = detail::readXls(path, take, &reason);
            break;
        case Content::Xlsx:
            ok = detail::readXlsx(path, take, &reason);
            break;
        case Content::Unknown:
            reason = detail::reasonNotExcel();
            break;
        case Content::Unreadable:
            reason = QStringLiteral("文件无法打开（%1）").arg(QDir::toNativeSeparators(path));
            break;
        }
    }
    // A reader can succeed without handing over a single sheet; that counts as a failure too.
    if (ok && !found && !haveFirst) {
        ok = false;
        reason = detail::reasonNoSheet();
    }
    // The caller's sheet is assigned only at the very end, so a failed read leaves it as it was.
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法读取Excel文件：") + reason;
        return false;
    }
    if (!found) {
        chosen = std::move(first);
        firstTitleRow = 0;
    }
    // Above the titles: a caption or notes. Below them, rows without a
    // value (nor a formula whose value is unknown) are no records.
    chosen.rows.remove(0, firstTitleRow);
    // Drops the same leading rows from a parallel list, then brings it to the length of rows, so
    // the loop below can index it by row even if it came in shorter.
    auto cut = [&](auto& perRow) {
        perRow.remove(0, std::min<qsizetype>(firstTitleRow, perRow.size()));
        perRow.resize(chosen.rows.size());
    };
    cut(chosen.shown);
    cut(chosen.uncomputed);
    cut(chosen.sourceRows);
    // Areas that lay wholly above the titles get a negative bottom, by which mergedTitles leaves
    // them out.
    for (Sheet::Area& a : chosen.merged) {
        a.top -= firstTitleRow;
        a.bottom -= firstTitleRow;
    }
    // Row 0 stays even if blank, as it is the title row; a sheet without rows keeps 0.
    qsizetype kept = std::min<qsizetype>(1, chosen.rows.size());
    // Closes the gaps in place and in order. kept never passes r, so nothing unread is
    // overwritten: of rows 0 to 4 with row 2 blank, 3 moves to 2, 4 moves to 3 and four rows
    // remain.
    for (qsizetype r = 1; r < chosen.rows.size(); ++r) {
        if (chosen.uncomputed[r].isEmpty() && std::all_of(chosen.rows[r].cbegin(), chosen.rows[r].cend(), isBlank))
            continue;
        if (kept != r) {
            chosen.rows[kept] = std::move(chosen.rows[r]);
            chosen.shown[kept] = std::move(chosen.shown[r]);
            chosen.uncomputed[kept] = std::move(chosen.uncomputed[r]);
            chosen.sourceRows[kept] = chosen.sourceRows[r];
        }
        ++kept;
    }
    chosen.rows.resize(kept);
    chosen.shown.resize(kept);
    chosen.uncomputed.resize(kept);
    chosen.sourceRows.resize(kept);
    if (sheet)
        *sheet = std::move(chosen);
    if (error)
        error->clear();
    return true;
}

namespace detail {

QString reasonDamaged() { return QStringLiteral("文件已损坏"); }
QString reasonNotExcel() { return QStringLiteral("不是Excel文件"); }
QString reasonNoSheet() { return QStringLiteral("工作簿中没有工作表"); }

// Makes the cell exist and stretches the used bounds over it, where -1 stands for nothing added
// yet. Row and column index directly, so neither may be negative.
void SheetBuilder::widen(qint64 row, qint64 column)
{
    if (row >= m_rows.size()) {
        // Capacity at least doubles, so a sheet arriving row by row is not reallocated for each
        // row.
        if (row >= m_rows.capacity())
            m_rows.reserve(std::max<qint64>(row + 1, m_rows.capacity() * 2));
        m_rows.resize(row + 1);
    }
    auto& cells = m_rows[row];
    if (column >= cells.size()) {
        // A new row is given room for the widest column seen so far, expecting rows of similar
        // length.
        if (cells.capacity() == 0)
            cells.reserve(std::max<qint64>(column + 1, m_right + 1));
        cells.resize(column + 1);
    }
    m_top = m_top < 0 ? row : std::min(m_top, row);
    m_left = m_left < 0 ? column : std::min(m_left, column);
    m_right = std::max(m_right, column);
}

void SheetBuilder::add(qint64 row, qint64 column, QVariant value, const QString& shown)
{
    // Left before widen, so blank cells do not stretch the rectangle.
    if (isBlank(value))
        return;
    widen(row, column);
    m_rows[row][column] = std::move(value);
    if (!shown.isEmpty())
        m_shown[row].insert(int(column), shown);
}

void SheetBuilder::addUncomputed(qint64 row, qint64 column)
{
    // The value stays null, but the bounds must cover the cell or build would cut it off.
    widen(row, column);
    m_uncomputed[row].insert(int(column));
}

// Areas do not widen the bounds, so after build they can reach outside the rectangle, even to
// negative positions. Single cells and reversed or out-of-range areas are dropped.
void SheetBuilder::addMerge(qint64 top, qint64 left, qint64 bottom, qint64 right)
{
    if (top < 0 || left < 0 || bottom < top || right < left || bottom >= kMaxRows || right >= kMaxColumns)
        return;
    if (bottom > top || right > left)
        m_merged.push_back({int(top), int(left), int(bottom), int(right)});
}

// A builder without cells succeeds with an empty sheet; only an oversized rectangle fails.
bool SheetBuilder::build(Sheet* sheet, QString* reason)
{
    sheet->rows.clear();
    sheet->shown.clear();
    sheet->uncomputed.clear();
    sheet->sourceRows.clear();
    sheet->merged.clear();
    if (m_top < 0)
        return true;
    const qint64 height = m_rows.size() - m_top;
    const qint64 width = m_right - m_left + 1;
    // Tested before the rows are padded to full width, which is what would take the memory. One
    // value in column 20 beside a million rows makes 20 million cells and is refused. The product
    // is 64-bit, as a full sheet would overflow 32 bits.
    if (height * width > kMaxCells) {
        *reason = QStringLiteral("工作表太大（%1行，%2列）").arg(height).arg(width);
        return false;
    }
    m_rows.remove(0, m_top);
    for (auto& cells : m_rows) {
        // A row may end before the first used column, hence the min; the resize then pads it with
        // nulls. With m_top 2 and m_left 1, cell D5 (row 4, column 3) lands at row 2, column 2.
        if (m_left > 0)
            cells.remove(0, std::min<qint64>(m_left, cells.size()));
        cells.resize(width);
    }
    sheet->shown.resize(m_rows.size());
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        auto& row = sheet->shown[it.key() - m_top];
        for (auto c = it->cbegin(); c != it->cend(); ++c)
            row.insert(int(c.key() - m_left), c.value());
    }
    sheet->uncomputed.resize(m_rows.size());
    for (auto it = m_uncomputed.cbegin(); it != m_uncomputed.cend(); ++it)
        for (const int c : *it)
            sheet->uncomputed[it.key() - m_top].insert(int(c - m_left));
    sheet->sourceRows.resize(m_rows.size());
    // Back to the workbook's count from 1: with m_top 2, sheet row 0 is workbook row 3.
    for (qsizetype r = 0; r < m_rows.size(); ++r)
        sheet->sourceRows[r] = int(m_top + r + 1);
    sheet->sourceColumn = int(m_left);
    for (const Sheet::Area& a : m_merged)
        sheet->merged.push_back({int(a.top - m_top), int(a.left - m_left), int(a.bottom - m_top), int(a.right - m_left)});
    sheet->rows = std::move(m_rows);
    // Emptied and the bounds set back to -1, so the next sheet can be collected in the same
    // builder.
    m_rows = {};
    m_shown.clear();
    m_uncomputed.clear();
    m_merged.clear();
    m_top = m_left = m_right = -1;
    return true;
}

}

}
