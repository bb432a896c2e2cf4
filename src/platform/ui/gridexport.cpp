#include "platform/ui/gridexport.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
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

namespace {

// A read of the rows that saw another workstation commit starts again from
// the first row, this many times in all; then the clerk is told.
constexpr int kExportTries = 3;

// The list as the book is now, its count and the totals its footer shows
// worked out on a kept reader while the box turns: false at 取消.
bool settleList(const DataGrid& grid, db::Dataset& ds, WorkProgress& progress)
{
    ds.followBook();
    grid.requestFooterTotals();
    while (!ds.totalsKnown()) {
        if (!progress.step(0))
            return false;
        QThread::msleep(10);
        // a commit meanwhile has the list read again and counted again
        ds.requestTotals();
    }
    return true;
}

// How the rows read on a worker ended.
struct RowsRead {
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    db::Dataset::Streamed end = db::Dataset::Streamed::Stopped;
    QString failure;                // the book could not be read
    QMutex lock;
    db::BookReader* reader = nullptr;   // stopped at 取消, under the lock
};

// Every row of the list read on a worker, in pieces, on a kept reader of its
// book and put into the workbook there; the window's thread waits under the
// box, which 取消 stops. False unless every row was put, all of one book.
bool putRowsElsewhere(const DataGrid& grid, db::Dataset& ds, WorkProgress& progress,
                      const office::FormattedRowSink& put, bool* bookChanged, QString* failure)
{
    const std::array<qint64, 2> listBook = ds.listBook();
    const db::Dataset::Pieces pieces = ds.pieces();
    const auto rowOf = grid.exportRowOf();
    const QString book = ds.connection()->path();
    RowsRead read;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            db::BookReader reader(book);
            {
                QMutexLocker l(&read.lock);
                read.reader = &reader;
            }
            if (!read.stop)
                read.end = pieces.read(reader.connection(), [&](const QVector<QVariant>& row) {
                    put(rowOf(row), {});
                    ++read.rows;
                    return !read.stop;
                });
            QMutexLocker l(&read.lock);
            read.reader = nullptr;
        } catch (const db::DbError& e) {
            QMutexLocker l(&read.lock);
            read.reader = nullptr;
            read.failure = read.stop ? QString() : e.message();
        }
    }));
    worker->start();
    progress.waitFor(
        *worker, [&read] { return read.rows.load(); },
        [&read] {
            read.stop = true;
            QMutexLocker l(&read.lock);
            if (read.reader)
                read.reader->stop();
        },
        QStringLiteral("正在取消导出……"));
    worker->wait();
    if (progress.cancelled() || read.end == db::Dataset::Streamed::Stopped) {
        *failure = read.failure;
        return false;
    }
    // no commit came from the list's count to its last row: the rows, the
    // count and the footer are one book's
    *bookChanged = read.end == db::Dataset::Streamed::BookChanged || ds.listBook() != listBook || ds.bookChanged();
    return !*bookChanged;
}

}  // namespace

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
    db::Dataset* ds = grid.dataset();
    const bool active = ds && ds->active();
    // A long list is read on a worker, a piece at a time, and its rows
    // checked to be of the book its count and totals are of. A list held
    // whole, of a transaction not committed or of a book in memory is
    // walked here as it is.
    const bool elsewhere = active && !ds->held() && ds->readsElsewhere();
    WorkProgress progress(QStringLiteral("正在导出数据，请稍候……"), 0);
    for (int tries = 1;; ++tries) {
        if (elsewhere && !settleList(grid, *ds, progress)) {
            if (error)
                *error = kCancelled;
            return false;
        }
        const int total = active ? ds->recordCount() : 0;
        // the rows, then the file put together from them: half the bar each
        progress.step(0, 2 * total);
        bool bookChanged = false;
        QString failure;
        const bool whole = office::writeXlsxFormattedRows(
            path, sheetName, sample.headers,
            [&](const office::FormattedRowSink& put) {
                if (elsewhere) {
                    if (!putRowsElsewhere(grid, *ds, progress, put, &bookChanged, &failure))
                        return false;
                } else {
                    int done = 0;
                    grid.forEachExportRow([&](const QVector<QVariant>& row) {
                        put(row, {});
                        return progress.step(++done);
                    });
                    if (progress.cancelled())
                        return false;
                }
                if (grid.footerVisible())
                    putTotals(grid, put);
                return true;
            },
            error, columnFormats(grid, sample), closeOnWorker(progress, total));
        if (whole)
            return true;
        if (error && error->isEmpty()) {
            if (!failure.isEmpty())
                *error = failure;
            else if (bookChanged && tries == kExportTries)
                *error = QStringLiteral("导出期间其他工作站一再修改帐套，未能导出同一时刻的数据，请稍后再导出。");
            else if (!bookChanged)
                *error = kCancelled;
        }
        if (!bookChanged || tries == kExportTries)
            return false;
    }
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
