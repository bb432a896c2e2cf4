#include "platform/ui/gridexport.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <memory>
#include <utility>

namespace gridexport {

namespace {

constexpr int kSampleRows = 500;

const QString kCancelled = QStringLiteral("导出已取消");
bool cancelled(const QString& error) { return error == kCancelled; }

bool isDateType(const QString& declType)
{
    const QString t = declType.toLower();
    return t.contains(QLatin1String("date")) || t.contains(QLatin1String("time"));
}

bool isTextType(const QString& declType)
{
    const QString t = declType.toLower();
    return t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"));
}

// The book keeps dates as texts ("2024-03-05", "2024-03-05 14:30:00").
bool isDateText(const QVariant& v)
{
    const QString t = v.toString();
    if (t.size() == 10)
        return QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
    if (t.size() == 19)
        return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    return false;
}

bool allDates(const GridTable& table, int column)
{
    bool any = false;
    for (const auto& row : table.rows) {
        const QVariant v = row.value(column);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        if (v.typeId() != QMetaType::QString || !isDateText(v))
            return false;
        any = true;
    }
    return any;
}

}

QVector<office::ColumnFormat> columnFormats(const DataGrid& grid, const GridTable& table)
{
    QVector<office::ColumnFormat> out;
    const db::Dataset* ds = grid.dataset();
    for (const QString& field : grid.visibleFields()) {
        const GridColumn& c = grid.column(grid.columnIndex(field));
        office::ColumnFormat f;
        f.widthPixels = grid.columnWidth(field);
        const int fi = ds ? ds->fieldIndex(field) : -1;
        const QString type = fi >= 0 ? ds->columns()[fi].declType : QString();
        if (c.display == GridColumn::Display::Check) {
            f.kind = office::ColumnFormat::Kind::Auto;
        } else if (isDateType(type) || (isTextType(type) && allDates(table, int(out.size())))) {
            f.kind = office::ColumnFormat::Kind::Date;   // with its time when it has one
        } else if (c.display == GridColumn::Display::Text || isTextType(type)) {
            // codes, document numbers, barcodes: texts, as the grid shows them
            f.kind = office::ColumnFormat::Kind::Text;
        } else if (!c.displayFormat.isEmpty()) {
            f.kind = office::ColumnFormat::Kind::Number;
            f.numberFormat = office::excelNumberFormat(c.displayFormat);
        }
        out << f;
    }
    return out;
}

QString chooseFile(const QString& caption, const QString& suggested)
{
    const QString chosen = Ui::get().saveFileName(caption, suggested, QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty())
        return {};
    const QString path = office::xlsxPathFor(chosen);
    // a folder of the name is nothing to replace: said before any question
    if (QFileInfo(path).isDir()) {
        showMessage(QStringLiteral("“%1”是一个文件夹，不能保存为文件，请换一个文件名！").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    // The dialog asked about the name it was given, not about the one
    // written; ask here about the file actually replaced.
    if (path != chosen && QFileInfo::exists(path)
        && !askYesNo(QStringLiteral("文件“%1”已经存在，是否替换？").arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

bool writeAndTell(const QString& path, const QString& sheetName, const QStringList& headers,
                  const QVector<QVector<QVariant>>& rows, const QVector<office::ColumnFormat>& columns)
{
    QString error;
    if (!office::writeXlsx(path, sheetName, headers, rows, &error, columns)) {
        showMessage(QStringLiteral("导出失败！\r\n") + error);
        return false;
    }
    showMessage(QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));
    return true;
}

namespace {

std::function<void()> g_closingHook;

// Closes given up and still running when the program ends are waited for:
// each removes its half file as it ends.
struct LeftCloses {
    QList<QPointer<QThread>> threads;
    ~LeftCloses()
    {
        // bounded: a close that never ends must not keep the program from ending
        for (const QPointer<QThread>& t : threads)
            if (t)
                t->wait(QDeadlineTimer(30000));
    }
};
LeftCloses& leftCloses()
{
    static LeftCloses left;
    return left;
}

// The workbook put together on a worker while the box goes on: 取消 gives
// the file up at once, the worker left to end on its own.
office::CloseRunner closeOnWorker(WorkProgress& progress, int rows)
{
    return [&progress, rows](const std::function<void()>& close, const std::function<double()>& done) {
        progress.setLabel(QStringLiteral("正在保存文件，请稍候……"));
        const auto hook = g_closingHook;
        std::unique_ptr<QThread> worker(QThread::create([close, hook] {
            if (hook)
                hook();
            close();
        }));
        worker->start();
        progress.waitFor(
            *worker,
            [&done, rows] {
                const double d = done();
                return d < 0 ? -1 : rows + int(d * rows);
            },
            [] {}, QString());
        if (!progress.cancelled()) {
            worker->wait();
            return true;
        }
        QThread* left = worker.release();
        leftCloses().threads << left;
        QObject::connect(left, &QThread::finished, left, &QObject::deleteLater);
        if (left->isFinished())
            left->deleteLater();
        return false;
    };
}

}  // namespace

std::function<void()> setClosingHook(std::function<void()> hook)
{
    return std::exchange(g_closingHook, std::move(hook));
}

bool writeRows(const DataGrid& grid, const QString& path, const QString& sheetName, QString* error)
{
    // The formats are judged on the first rows; the rows then stream from
    // the dataset, so an export of any length holds one row at a time.
    GridTable sample;
    sample.headers = grid.exportHeaders();
    grid.forEachExportRow([&sample](const QVector<QVariant>& row) {
        sample.rows << row;
        return sample.rows.size() < kSampleRows;
    });
    const db::Dataset* ds = grid.dataset();
    const int total = ds && ds->active() ? ds->recordCount() : 0;
    // the rows, then the file put together from them: half the bar each
    WorkProgress progress(QStringLiteral("正在导出数据，请稍候……"), 2 * total);
    const bool whole = office::writeXlsxFormattedRows(
        path, sheetName, sample.headers,
        [&](const office::FormattedRowSink& put) {
            int done = 0;
            grid.forEachExportRow([&](const QVector<QVariant>& row) {
                put(row, {});
                return progress.step(++done);
            });
            if (progress.cancelled())
                return false;
            if (grid.footerVisible())
                putTotals(grid, put);
            return true;
        },
        error, columnFormats(grid, sample), closeOnWorker(progress, total));
    if (!whole && error && error->isEmpty())
        *error = kCancelled;
    return whole;
}

QString exportGrid(const DataGrid& grid, const QString& sheetName)
{
    const QString path = chooseFile();
    if (path.isEmpty())
        return {};
    QString error;
    if (!writeRows(grid, path, sheetName, &error)) {
        // stopped by the clerk: nothing was written, nothing to tell
        if (!cancelled(error))
            showMessage(QStringLiteral("导出失败！\r\n") + error);
        return {};
    }
    showMessage(QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));
    return path;
}

bool hasRows(const DataGrid& grid)
{
    const db::Dataset* d = grid.dataset();
    return d && d->active() && !d->isEmpty();
}

QString exportList(const DataGrid& grid)
{
    if (!hasRows(grid)) {
        showMessage(QStringLiteral("没有可导出的数据！"));
        return {};
    }
    return exportGrid(grid);
}

}
