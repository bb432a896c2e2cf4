#include "platform/office/excel.h"
#include "platform/office/sheetbuilder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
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

lxw_error writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QVariant& v, lxw_format* format)
{
    if (v.isNull())
        return LXW_NO_ERROR;
    if (v.typeId() == QMetaType::Bool)
        return worksheet_write_boolean(ws, row, col, v.toBool() ? 1 : 0, format);
    if (isNumber(v)) {
        const double d = v.toDouble();
        // Excel has no NaN or infinity; an empty cell is the honest answer.
        return std::isfinite(d) ? worksheet_write_number(ws, row, col, d, format) : LXW_NO_ERROR;
    }
    const QString text = textOf(v).left(kMaxText);
    if (text.isEmpty())
        return LXW_NO_ERROR;
    return worksheet_write_string(ws, row, col, text.toUtf8().constData(), format);
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = QStringLiteral("无法写入Excel文件：") + reason;
    return false;
}

}

QString xlsxPathFor(const QString& path)
{
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QStringLiteral(".xlsx");
    return path;
}

bool writeXlsx(const QString& path, const QString& sheetName, const QStringList& headers,
               const QVector<QVector<QVariant>>& rows, QString* error, QString* writtenPath)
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
                         error, writtenPath);
}

bool writeXlsxRows(const QString& path, const QString& sheetName, const QStringList& headers,
                   const std::function<void(const RowSink&)>& rows, QString* error, QString* writtenPath)
{
    const QString target = xlsxPathFor(path);
    if (writtenPath)
        *writtenPath = target;
    const qint64 first = headers.isEmpty() ? 0 : 1;
    if (headers.size() > detail::kMaxColumns)
        return fail(error, QStringLiteral("列数超过Excel的上限（%1列）").arg(detail::kMaxColumns));

    if (!QFileInfo(target).absoluteDir().exists())
        return fail(error, QStringLiteral("文件夹不存在（%1）").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));

    // Written beside the target first: a failed export must not leave a
    // half-written file in place of a good one.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // Rows go to a temporary file as they come, so a long export does not
    // hold its cells in memory.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(target).absolutePath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!wb)
        return fail(error, QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target)));
    lxw_worksheet* ws = workbook_add_worksheet(wb, validSheetName(sheetName).toUtf8().constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);

    lxw_error err = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    QString limit;
    for (int c = 0; err == LXW_NO_ERROR && c < headers.size(); ++c)
        err = writeCell(ws, 0, lxw_col_t(c), headers.at(c), bold);
    qint64 r = first;
    rows([&](const QVector<QVariant>& row) {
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
        for (qsizetype c = 0; err == LXW_NO_ERROR && c < row.size(); ++c)
            err = writeCell(ws, lxw_row_t(r), lxw_col_t(c), row.at(c), nullptr);
        ++r;
    });
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR)
        err = closed;
    if (!limit.isEmpty()) {
        QFile::remove(partial);
        return fail(error, limit);
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(partial);
        const QString reason = err == LXW_ERROR_CREATING_XLSX_FILE || err == LXW_ERROR_CREATING_TMPFILE
                                   ? QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target))
                                   : QString::fromUtf8(lxw_strerror(err));
        return fail(error, reason);
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("文件正在使用或不允许改写（%1）").arg(QDir::toNativeSeparators(target)));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("无法创建文件（%1）").arg(QDir::toNativeSeparators(target)));
    }
    if (error)
        error->clear();
    return true;
}

}
