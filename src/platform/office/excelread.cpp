#include "platform/office/sheetbuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <freexl.h>

namespace office {

namespace {

// More cells than this would take hundreds of megabytes as QVariants; no
// import sheet is that large, a stray value far off to the side is.
constexpr qint64 kMaxCells = 10'000'000;

enum class Content { Unreadable, Unknown, Xls, Xlsx };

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

QStringList Sheet::titles() const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant v = rows.first().at(c);
        QString t;
        if (v.typeId() == QMetaType::Double)
            t = QString::number(v.toDouble(), 'g', 15);
        else if (!v.isNull())
            t = v.toString();
        out << (t.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : t);
    }
    return out;
}

int Sheet::column(const QString& title) const
{
    const QStringList t = titles();
    for (int c = 0; c < t.size(); ++c)
        if (t.at(c).compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool readFirstSheet(const QString& path, Sheet* sheet, QString* error)
{
    Sheet result;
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
            ok = detail::readXls(path, &result, &reason);
            break;
        case Content::Xlsx:
            ok = detail::readXlsx(path, &result, &reason);
            break;
        case Content::Unknown:
            reason = detail::reasonNotExcel();
            break;
        case Content::Unreadable:
            reason = QStringLiteral("文件无法打开（%1）").arg(QDir::toNativeSeparators(path));
            break;
        }
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("无法读取Excel文件：") + reason;
        return false;
    }
    if (sheet)
        *sheet = std::move(result);
    if (error)
        error->clear();
    return true;
}

namespace detail {

QString reasonDamaged() { return QStringLiteral("文件已损坏"); }
QString reasonNotExcel() { return QStringLiteral("不是Excel文件"); }

void SheetBuilder::add(qint64 row, qint64 column, QVariant value)
{
    if (value.isNull())
        return;
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return;
    if (row >= m_rows.size()) {
        if (row >= m_rows.capacity())
            m_rows.reserve(std::max<qint64>(row + 1, m_rows.capacity() * 2));
        m_rows.resize(row + 1);
    }
    auto& cells = m_rows[row];
    if (column >= cells.size()) {
        if (cells.capacity() == 0)
            cells.reserve(std::max<qint64>(column + 1, m_right + 1));
        cells.resize(column + 1);
    }
    cells[column] = std::move(value);
    m_top = m_top < 0 ? row : std::min(m_top, row);
    m_left = m_left < 0 ? column : std::min(m_left, column);
    m_right = std::max(m_right, column);
}

bool SheetBuilder::build(Sheet* sheet, QString* reason)
{
    sheet->rows.clear();
    if (m_top < 0)
        return true;
    const qint64 height = m_rows.size() - m_top;
    const qint64 width = m_right - m_left + 1;
    if (height * width > kMaxCells) {
        *reason = QStringLiteral("工作表太大（%1行，%2列）").arg(height).arg(width);
        return false;
    }
    m_rows.remove(0, m_top);
    for (auto& cells : m_rows) {
        if (m_left > 0)
            cells.remove(0, std::min<qint64>(m_left, cells.size()));
        cells.resize(width);
    }
    sheet->rows = std::move(m_rows);
    m_rows = {};
    m_top = m_left = m_right = -1;
    return true;
}

QVariant excelDayNumber(const QString& text)
{
    // "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss"; date and time are
    // read apart so no time zone can make a wall-clock time invalid.
    static const QDate epoch(1899, 12, 30);
    double day = 0;
    bool any = false;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (const QDate d = QDate::fromString(part, QStringLiteral("yyyy-MM-dd")); d.isValid()) {
            day += epoch.daysTo(d);
            any = true;
        } else if (const QTime t = QTime::fromString(part, QStringLiteral("HH:mm:ss")); t.isValid()) {
            day += t.msecsSinceStartOfDay() / 86400000.0;
            any = true;
        } else {
            return text;
        }
    }
    return any ? QVariant(day) : QVariant(text);
}

namespace {

QString xlsReason(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法打开");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:   // a compound file, but a Word document or the like
        return reasonNotExcel();
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件中有无法识别的字符");
    default:
        return reasonDamaged();
    }
}

struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

}

bool readXls(const QString& path, Sheet* sheet, QString* reason)
{
    XlsHandle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.h);
    if (rc != FREEXL_OK) {
        *reason = xlsReason(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        *reason = QStringLiteral("文件设置了密码保护");
        return false;
    }
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        *reason = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.h, 0, &name) != FREEXL_OK
        || freexl_select_active_worksheet(xls.h, 0) != FREEXL_OK) {
        *reason = reasonDamaged();
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(xls.h, &rowCount, &columnCount) != FREEXL_OK) {
        *reason = reasonDamaged();
        return false;
    }
    SheetBuilder builder;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK)
                continue;
            switch (v.type) {
            case FREEXL_CELL_INT:
                builder.add(r, c, double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                builder.add(r, c, v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                builder.add(r, c, QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Day numbers, as the .xlsx reader gives them.
                builder.add(r, c, excelDayNumber(QString::fromUtf8(v.value.text_value)));
                break;
            default:
                break;
            }
        }
    }
    if (!builder.build(sheet, reason))
        return false;
    sheet->name = QString::fromUtf8(name ? name : "");
    return true;
}

}

}
