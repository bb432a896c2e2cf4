#include "platform/office/excel.h"
#include "platform/office/sheetbuilder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace office {

namespace {

// Excel refuses longer cell texts.
constexpr int kMaxText = 32767;

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ and
// not starting or ending with an apostrophe.
QString validSheetName(const QString& wanted)
{
    QString name = wanted;
    for (QChar& ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet1");
    return name;
}

QString textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A date or date and time held as QDate, QDateTime or an ISO text; invalid
// when the value is none of these.
QDateTime dateOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid() && (t.size() == 10))
                dt = d.startOfDay();
        }
        return dt;
    }
    default:
        return {};
    }
}

// Number texts of a text column: plain decimals, never an exponent.
QString plainNumber(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString t = QString::number(d, 'f', 10);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

// The sections of a number format, split at the semicolons outside quotes:
// a spreadsheet's format quotes with ", the grid's display format also with '.
QStringList formatSections(const QString& code, QLatin1String quoteMarks = QLatin1String("\""))
{
    QStringList sections;
    QString section;
    QChar quote;
    for (QChar ch : code) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (quoteMarks.contains(ch)) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            sections << section;
            section.clear();
            continue;
        }
        section += ch;
    }
    return sections << section;
}

// The decimals a number shows in the section of the format that applies to
// it; -1 where the format shows no digits (General, a text).
int shownDecimals(const QString& code, double value)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return -1;
    const QStringList sections = formatSections(code);
    const QString& s = value < 0 && sections.size() > 1 && !sections[1].isEmpty() ? sections[1] : sections[0];
    int decimals = 0;
    bool digits = false, point = false, percent = false;
    QChar quote;
    for (QChar ch : s) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            digits = true;
            if (point)
                ++decimals;
        } else if (ch == QLatin1Char('.')) {
            point = true;
        } else if (ch == QLatin1Char('%')) {
            percent = true;
        }
    }
    if (!digits)
        return -1;
    return percent ? decimals + 2 : decimals;
}

// The value as the cell shows it: rounded half away from zero to the shown
// decimals, as the grid rounds the 15 significant digits it reads, so the
// cell carries no rounding noise of the sums behind it.
double shownValue(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15)
        return value;
    const double shown = std::round(scaled) / scale;
    return shown == 0 ? 0.0 : shown;   // no "-0"
}

class Writer {
public:
    Writer(lxw_workbook* wb, lxw_worksheet* ws) : m_wb(wb), m_ws(ws) {}

    lxw_format* numberFormat(const QString& code)
    {
        if (code.isEmpty())
            return nullptr;
        auto it = m_formats.find(code);
        if (it == m_formats.end()) {
            lxw_format* f = workbook_add_format(m_wb);
            format_set_num_format(f, code.toUtf8().constData());
            it = m_formats.insert(code, f);
        }
        return *it;
    }

    lxw_error text(lxw_row_t row, lxw_col_t col, const QString& t, lxw_format* format = nullptr)
    {
        const QString cut = t.left(kMaxText);
        if (cut.isEmpty())
            return LXW_NO_ERROR;
        return worksheet_write_string(m_ws, row, col, cut.toUtf8().constData(), format);
    }

    lxw_error date(lxw_row_t row, lxw_col_t col, const QDateTime& dt, bool withTime)
    {
        const QDate d = dt.date();
        const QTime t = dt.time();
        // Excel counts days from 1900; earlier dates stay texts.
        if (d.year() < 1900 || d.year() > 9999)
            return text(row, col, dt.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
        lxw_datetime x{d.year(), d.month(), d.day(), withTime ? t.hour() : 0, withTime ? t.minute() : 0,
                       withTime ? double(t.second()) : 0.0};
        return worksheet_write_datetime(m_ws, row, col, &x,
                                        numberFormat(withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                                              : QStringLiteral("yyyy-mm-dd")));
    }

    lxw_error cell(lxw_row_t row, lxw_col_t col, const QVariant& v, const ColumnFormat& f)
    {
        using Kind = ColumnFormat::Kind;
        if (v.isNull())
            return LXW_NO_ERROR;
        if (f.kind == Kind::Text) {
            // codes and document numbers: as the grid shows them, leading zeros and
            // all, in cells formatted as text so that editing keeps them so
            lxw_format* asText = numberFormat(QStringLiteral("@"));
            if (isNumber(v))
                return std::isfinite(v.toDouble()) ? text(row, col, plainNumber(v.toDouble()), asText) : LXW_NO_ERROR;
            return text(row, col, textOf(v), asText);
        }
        if (f.kind == Kind::Date || f.kind == Kind::DateTime || v.typeId() == QMetaType::QDate
            || v.typeId() == QMetaType::QDateTime) {
            if (const QDateTime dt = dateOf(v); dt.isValid())
                return date(row, col, dt, f.kind == Kind::DateTime || (v.typeId() != QMetaType::QDate && dt.time() != QTime(0, 0)));
            return text(row, col, textOf(v));
        }
        if (v.typeId() == QMetaType::Bool)
            return worksheet_write_boolean(m_ws, row, col, v.toBool() ? 1 : 0, nullptr);
        if (isNumber(v)) {
            const double d = v.toDouble();
            // Excel has no NaN or infinity; an empty cell is the honest answer.
            return std::isfinite(d) ? worksheet_write_number(m_ws, row, col,
                                                             shownValue(d, shownDecimals(f.numberFormat, d)),
                                                             numberFormat(f.numberFormat))
                                    : LXW_NO_ERROR;
        }
        return text(row, col, textOf(v));
    }

private:
    lxw_workbook* m_wb;
    lxw_worksheet* m_ws;
    QHash<QString, lxw_format*> m_formats;
};

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = QStringLiteral("无法写入Excel文件：") + reason;
    return false;
}

// A literal of a number format, quoted so Excel takes it as it is.
QString quoted(const QString& literal)
{
    if (literal.isEmpty())
        return {};
    QString q = literal;
    q.replace(QLatin1Char('"'), QString());
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The workbook written beside its target ("<target>.XXXXXX.part"), so a
// failed export never leaves half a file in place of a good one; under a
// name of its own, as a close given up goes on writing for a while beside
// the next export of the same name. Locked (flock) while it is ours: one
// left unlocked was left by an export that was killed.
struct PartFile {
    QString path;
    int fd = -1;
    PartFile() = default;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool isPartName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.xlsx\\.[A-Za-z0-9]{6}\\.part$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

std::shared_ptr<PartFile> partialBeside(const QString& target)
{
    auto part = std::make_shared<PartFile>();
    // made here with the folder's usual rights (the library opens it again
    // by its name, keeping the file and its lock)
    for (int tries = 0; tries < 100 && part->fd < 0; ++tries) {
        QTemporaryFile name(target + QStringLiteral(".XXXXXX.part"));
        if (!name.open())
            break;
        part->path = name.fileName();
        name.remove();
        part->fd = ::open(QFile::encodeName(part->path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (part->fd >= 0)
        ::flock(part->fd, LOCK_EX | LOCK_NB);
    else
        part->path = target + QStringLiteral(".part");
    return part;
}

// The parts exports killed half way left in the folder; not those another
// export (of this program or another) is writing, which hold their lock.
void removeStaleParts(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& n : dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
        if (!isPartName(n))
            continue;
        const QString path = dir.filePath(n);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QFile::remove(path);
        ::close(fd);
    }
}

// The workbook given up before its close: its rows' temporary file with it.
void discard(lxw_workbook* wb, lxw_worksheet* ws)
{
    if (ws && ws->optimize_tmpfile) {
        std::fclose(ws->optimize_tmpfile);
        ws->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(wb);
}

// What a thread has read so far (its own reads, the page cache's too); -1
// where the system does not tell.
qint64 bytesRead(pid_t thread)
{
    QFile io(QStringLiteral("/proc/self/task/%1/io").arg(thread));
    if (thread <= 0 || !io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A close run elsewhere: how far it is, and whether it was given up.
struct Closing {
    std::atomic<pid_t> thread{0};
    std::atomic<qint64> readBefore{0};
    std::atomic<bool> givenUp{false};
    lxw_error result = LXW_NO_ERROR;
};

}

QString xlsxPathFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (path.isEmpty() || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return path;
    return (suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1)) + QStringLiteral(".xlsx");
}

QVariant shownNumber(const QString& shown)
{
    static const QRegularExpression plain(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString t = shown.trimmed();
    t.remove(u',');
    for (const QString& sign : {QStringLiteral("￥"), QStringLiteral("¥")})
        if (t.startsWith(sign) || t.startsWith(u'-' + sign))
            t.remove(t.indexOf(sign), sign.size());
    const bool percent = t.endsWith(u'%');
    if (percent)
        t.chop(1);
    if (!plain.match(t).hasMatch())
        return {};
    const double d = t.toDouble();
    return percent ? d / 100 : d;
}

QString shownFormat(const QString& shown)
{
    if (!shownNumber(shown).isValid())
        return {};
    QString t = shown.trimmed();
    if (t.endsWith(u'%'))
        return {};
    QString sign;
    for (const QString& s : {QStringLiteral("￥"), QStringLiteral("¥")})
        if (t.contains(s))
            sign = s;
    const qsizetype point = t.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(t.size() - point - 1);
    return sign + (t.contains(u',') ? QStringLiteral(",0") : QStringLiteral("0"))
           + (decimals > 0 ? u'.' + QString(decimals, u'0') : QString());
}

QString excelNumberFormat(const QString& displayFormat)
{
    if (displayFormat.isEmpty())
        return {};
    // Sections of the display format: "prefix digits suffix", where "," in
    // the digits means thousands separators, as in the grid.
    QStringList out;
    for (const QString& s : formatSections(displayFormat, QLatin1String("\"'"))) {
        QString prefix, suffix;
        int minInt = 0, minDec = 0, maxDec = 0;
        bool digits = false, point = false, thousands = false;
        QChar q;
        for (QChar ch : s) {
            QString* literal = digits || point ? &suffix : &prefix;
            if (!q.isNull()) {
                if (ch == q)
                    q = QChar();
                else
                    *literal += ch;
            } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                q = ch;
            } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
                digits = true;
                if (point) {
                    ++maxDec;
                    if (ch == QLatin1Char('0'))
                        minDec = maxDec;
                } else if (ch == QLatin1Char('0')) {
                    ++minInt;
                }
            } else if (ch == QLatin1Char('.') && !point) {
                point = true;
            } else if (ch == QLatin1Char(',') && !point) {
                thousands = true;
            } else {
                *literal += ch;
            }
        }
        if (!digits && !point) {
            out << quoted(prefix);
            continue;
        }
        // a leading zero always: -0.5 reads "-0.50", not "-.50"; nought "0"
        QString number = thousands ? QStringLiteral("#,##0") : QString(std::max(minInt, 1), QLatin1Char('0'));
        if (maxDec > 0)
            number += QLatin1Char('.') + QString(minDec, QLatin1Char('0')) + QString(maxDec - minDec, QLatin1Char('#'));
        out << quoted(prefix) + number + quoted(suffix);
    }
    return out.join(QLatin1Char(';'));
}

bool writeXlsx(const QString& path, const QString& sheetName, const QStringList& headers,
               const QVector<QVector<QVariant>>& rows, QString* error, const QVector<ColumnFormat>& columns)
{
    const qint64 first = headers.isEmpty() ? 0 : 1;
    if (first + rows.size() > detail::kMaxRows)
        return fail(error, QStringLiteral("行数超过Excel的上限（%1行）").arg(detail::kMaxRows));
    qint64 width = headers.size();
    for (const auto& r : rows)
        width = std::max<qint64>(width, r.size());
    if (width > detail::kMaxColumns)
        return fail(error, QStringLiteral("列数超过Excel的上限（%1列）").arg(detail::kMaxColumns));
    return writeXlsxRows(path, sheetName, headers,
                         [&rows](const RowSink& put) {
                             for (const auto& r : rows)
                                 put(r);
                         },
                         error, columns);
}

bool writeXlsxRows(const QString& path, const QString& sheetName, const QStringList& headers,
                   const std::function<void(const RowSink&)>& rows, QString* error, const QVector<ColumnFormat>& columns)
{
    return writeXlsxFormattedRows(path, sheetName, headers,
                                  [&rows](const FormattedRowSink& put) {
                                      rows([&put](const QVector<QVariant>& row) { put(row, {}); });
                                      return true;
                                  },
                                  error, columns);
}

bool writeXlsxFormattedRows(const QString& path, const QString& sheetName, const QStringList& headers,
                            const std::function<bool(const FormattedRowSink&)>& rows, QString* error,
                            const QVector<ColumnFormat>& columns, const CloseRunner& finish)
{
    const QString target = path;
    const qint64 first = headers.isEmpty() ? 0 : 1;
    if (headers.size() > detail::kMaxColumns)
        return fail(error, QStringLiteral("列数超过Excel的上限（%1列）").arg(detail::kMaxColumns));

    if (!QFileInfo(target).absoluteDir().exists())
        return fail(error, QStringLiteral("文件夹不存在（%1）").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    if (QFileInfo(target).isDir())
        return fail(error, QStringLiteral("已有同名的文件夹（%1）").arg(QDir::toNativeSeparators(target)));

    removeStaleParts(QFileInfo(target).absolutePath());
    const std::shared_ptr<PartFile> part = partialBeside(target);
    const QString partial = part->path;
    // Rows go to a temporary file as they come, so a long export does not
    // hold its cells in memory.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(target).absolutePath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!wb) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target)));
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, validSheetName(sheetName).toUtf8().constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    Writer w(wb, ws);

    lxw_error err = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    QString limit;
    for (int c = 0; err == LXW_NO_ERROR && c < columns.size(); ++c)
        if (columns.at(c).widthPixels > 0)
            err = worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), lxw_row_t(columns.at(c).widthPixels), nullptr);
    for (int c = 0; err == LXW_NO_ERROR && c < headers.size(); ++c)
        err = w.text(0, lxw_col_t(c), headers.at(c), bold);
    const ColumnFormat automatic;
    qint64 r = first;
    const bool whole = rows([&](const QVector<QVariant>& row, const QStringList& numberFormats) {
        if (err != LXW_NO_ERROR || !limit.isEmpty())
            return;
        if (r >= detail::kMaxRows) {
            limit = QStringLiteral("行数超过Excel的上限（%1行）").arg(detail::kMaxRows);
            return;
        }
        if (row.size() > detail::kMaxColumns) {
            limit = QStringLiteral("列数超过Excel的上限（%1列）").arg(detail::kMaxColumns);
            return;
        }
        for (qsizetype c = 0; err == LXW_NO_ERROR && c < row.size(); ++c) {
            const ColumnFormat& f = c < columns.size() ? columns.at(c) : automatic;
            if (numberFormats.value(c).isEmpty()) {
                err = w.cell(lxw_row_t(r), lxw_col_t(c), row.at(c), f);
            } else {
                // a figure or a label of its own, not a code nor a date of its column
                ColumnFormat own = f;
                own.kind = ColumnFormat::Kind::Auto;
                own.numberFormat = numberFormats.at(c);
                err = w.cell(lxw_row_t(r), lxw_col_t(c), row.at(c), own);
            }
        }
        ++r;
    });
    if (!whole || !limit.isEmpty() || err != LXW_NO_ERROR) {
        discard(wb, ws);
        QFile::remove(partial);
        if (!whole) {
            if (error)
                error->clear();
            return false;
        }
        if (!limit.isEmpty())
            return fail(error, limit);
    } else if (finish) {
        // The close reads the rows' file twice (into the sheet, then into
        // the zip): how far it is, by what it has read.
        const qint64 rowBytes = ws->optimize_tmpfile ? qint64(std::ftell(ws->optimize_tmpfile)) : 0;
        auto closing = std::make_shared<Closing>();
        // the part stays locked until the close given up has removed it
        const auto close = [wb, partial, closing, part] {
            closing->readBefore = bytesRead(pid_t(::gettid()));
            closing->thread = pid_t(::gettid());
            closing->result = workbook_close(wb);
            if (closing->givenUp)
                QFile::remove(partial);
        };
        const auto done = [closing, rowBytes]() -> double {
            const qint64 read = bytesRead(closing->thread);
            if (read < 0 || rowBytes <= 0)
                return closing->thread ? -1 : 0;
            return std::clamp(double(read - closing->readBefore) / (2.0 * double(rowBytes)), 0.0, 1.0);
        };
        if (!finish(close, done)) {
            closing->givenUp = true;
            QFile::remove(partial);
            if (error)
                error->clear();
            return false;
        }
        err = closing->result;
    } else {
        err = workbook_close(wb);
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(partial);
        const QString reason = err == LXW_ERROR_CREATING_XLSX_FILE || err == LXW_ERROR_CREATING_TMPFILE
                                   ? QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target))
                                   : QString::fromUtf8(lxw_strerror(err));
        return fail(error, reason);
    }
    // renamed over an earlier file in one step: never a moment without one
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return fail(error, QFileInfo::exists(target)
                               ? QStringLiteral("文件正在使用或不允许改写（%1）").arg(QDir::toNativeSeparators(target))
                               : QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target)));
    }
    if (error)
        error->clear();
    return true;
}

}
