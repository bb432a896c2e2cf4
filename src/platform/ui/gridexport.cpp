#include "platform/ui/gridexport.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QDate>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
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

// Rows kept on disk between the read of a long list and its workbook: read
// first as fast as the book gives them, the workbook then put together from
// here holding nothing of the book. A cell is a tag byte and its value
// (texts as they are held, UTF-16), so a row goes in and out with a few
// copies. Made beside the workbook's other temporary files and its name
// removed at once: the space is given back when it closes, also when the
// program is killed. Written on one thread at a time.
class RowSpool {
public:
    explicit RowSpool(const QString& target)
    {
        QByteArray name = QFile::encodeName(target + QStringLiteral(".XXXXXX.spool"));
        const int fd = ::mkostemps(name.data(), 6, O_CLOEXEC);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        ::unlink(name.constData());
        m_file = ::fdopen(fd, "w+b");
        if (!m_file) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return;
        }
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    }
    ~RowSpool() { close(); }
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Why the spool could not be made, written or read.
    QString error() const { return QStringLiteral("无法读写临时文件：") + m_error; }

    // Empty again, for the rows of another read.
    bool restart()
    {
        m_rows = 0;
        return seekStart() && (::ftruncate(::fileno(m_file), 0) == 0 || failed());
    }
    bool append(const QVector<QVariant>& row)
    {
        m_row.clear();
        putCount(quint32(row.size()));
        for (const QVariant& v : row)
            putCell(v);
        if (std::fwrite(m_row.constData(), 1, size_t(m_row.size()), m_file) != size_t(m_row.size()))
            return failed();
        ++m_rows;
        return true;
    }
    qint64 rows() const { return m_rows; }
    // From the first row again, for reading.
    bool rewind() { return std::fflush(m_file) == 0 && seekStart(); }
    // The next row; false at the end and where it cannot be read (error()
    // says why then).
    bool next(QVector<QVariant>* row)
    {
        quint32 cells = 0;
        if (!take(&cells, sizeof cells))
            return false;
        row->resize(cells);
        for (QVariant& v : *row)
            if (!takeCell(&v))
                return m_error.isEmpty() ? failed(QStringLiteral("临时文件不完整")) : false;
        return true;
    }
    bool failedToRead() const { return !m_error.isEmpty(); }
    // Its space given back (a large spool takes a moment): rows() stays.
    void close()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

private:
    enum Tag : char { Null, False, True, Integer, Real, Text, Other };

    bool failed(const QString& why = {})
    {
        m_error = why.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : why;
        return false;
    }
    bool seekStart() { return std::fseek(m_file, 0, SEEK_SET) == 0 || failed(); }
    template <typename T>
    void put(const T& value)
    {
        m_row.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putCount(quint32 n) { put(n); }
    void putCell(const QVariant& v)
    {
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
            m_row.append(char(Null));
            return;
        case QMetaType::Bool:
            m_row.append(char(v.toBool() ? True : False));
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
            m_row.append(char(Integer));
            put(v.toLongLong());
            return;
        case QMetaType::Double:
            m_row.append(char(Real));
            put(v.toDouble());
            return;
        case QMetaType::QString: {
            const QString t = v.toString();
            m_row.append(char(Text));
            putCount(quint32(t.size()));
            m_row.append(reinterpret_cast<const char*>(t.utf16()), t.size() * qsizetype(sizeof(char16_t)));
            return;
        }
        default: {
            // whatever else a list holds (a blob, a date) as Qt keeps it
            QByteArray kept;
            QDataStream out(&kept, QIODevice::WriteOnly);
            out << v;
            m_row.append(char(Other));
            putCount(quint32(kept.size()));
            m_row.append(kept);
        }
        }
    }
    bool take(void* to, size_t n)
    {
        if (n == 0 || std::fread(to, 1, n, m_file) == n)
            return true;
        if (std::ferror(m_file))
            failed();
        return false;
    }
    template <typename T>
    bool takeValue(QVariant* v)
    {
        T value;
        if (!take(&value, sizeof value))
            return false;
        *v = QVariant::fromValue(value);
        return true;
    }
    bool takeCell(QVariant* v)
    {
        char tag = 0;
        if (!take(&tag, 1))
            return false;
        switch (tag) {
        case Null:
            *v = QVariant();
            return true;
        case False:
        case True:
            *v = QVariant(tag == True);
            return true;
        case Integer:
            return takeValue<qlonglong>(v);
        case Real:
            return takeValue<double>(v);
        case Text: {
            quint32 n = 0;
            if (!take(&n, sizeof n))
                return false;
            QString t(qsizetype(n), Qt::Uninitialized);
            if (!take(t.data(), size_t(n) * sizeof(char16_t)))
                return false;
            *v = std::move(t);
            return true;
        }
        case Other: {
            quint32 n = 0;
            if (!take(&n, sizeof n))
                return false;
            QByteArray kept(qsizetype(n), Qt::Uninitialized);
            if (!take(kept.data(), n))
                return false;
            QDataStream in(kept);
            in >> *v;
            return true;
        }
        default:
            return failed(QStringLiteral("临时文件已损坏"));
        }
    }

    std::FILE* m_file = nullptr;
    QByteArray m_row;
    qint64 m_rows = 0;
    QString m_error;
};

// A worker's work under the box: how far it is, 取消 asking it to stop.
struct WorkerState {
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    QString failure;   // why the work could not be done
};

// How the rows read on a worker ended.
struct RowsRead : WorkerState {
    db::Dataset::Streamed end = db::Dataset::Streamed::Stopped;
    QMutex lock;
    db::BookReader* reader = nullptr;   // stopped at 取消, under the lock
};

enum class Read { Whole, BookChanged, Stopped };

// Every row of the list read on a worker, in pieces, on a kept reader of
// its book, into the spool and nothing more: the read is as short as the
// book makes it, and a commit elsewhere costs only it. The window's thread
// waits under the box, which 取消 stops. Whole only when every row is in,
// all of the book the list's count and totals are of.
Read readIntoSpool(const DataGrid& grid, db::Dataset& ds, WorkProgress& progress, RowSpool& spool, QString* failure)
{
    if (!spool.restart()) {
        *failure = spool.error();
        return Read::Stopped;
    }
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
                    if (!spool.append(rowOf(row))) {
                        read.failure = spool.error();
                        return false;
                    }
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
    if (progress.cancelled() || !read.failure.isEmpty() || read.end == db::Dataset::Streamed::Stopped) {
        *failure = progress.cancelled() ? QString() : read.failure;
        return Read::Stopped;
    }
    // no commit came from the list's count to its last row: the rows, the
    // count and the footer are one book's
    if (read.end == db::Dataset::Streamed::BookChanged || ds.listBook() != listBook || ds.bookChanged())
        return Read::BookChanged;
    return Read::Whole;
}

// The spooled rows put into the workbook on a worker, the box going on; no
// lock of the book is held. False at 取消 and where the spool cannot be
// read (the reason in failure). The spool is closed once read.
bool putSpooledRows(RowSpool& spool, WorkProgress& progress, const office::FormattedRowSink& put, QString* failure)
{
    if (!spool.rewind()) {
        *failure = spool.error();
        return false;
    }
    WorkerState writing;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QVector<QVariant> row;
        while (!writing.stop && spool.next(&row)) {
            put(row, {});
            ++writing.rows;
        }
        if (spool.failedToRead())
            writing.failure = spool.error();
        // read once: gone before the workbook's close, here off the window's thread
        spool.close();
    }));
    worker->start();
    progress.waitFor(
        *worker, [&writing] { return writing.rows.load(); }, [&writing] { writing.stop = true; },
        QStringLiteral("正在取消导出……"));
    worker->wait();
    if (progress.cancelled())
        return false;
    *failure = writing.failure;
    // never a file short of rows said to be written
    if (failure->isEmpty() && writing.rows != spool.rows())
        *failure = QStringLiteral("无法读写临时文件：临时文件不完整");
    return failure->isEmpty();
}

// A long list of one state of the book: its rows read into a spool, again
// from the start whenever another workstation committed meanwhile, for as
// long as the clerk lets it; then the workbook put together from the spool
// with the footer of those rows.
bool writeSpooled(const DataGrid& grid, db::Dataset& ds, const QString& path, const QString& sheetName,
                  const GridTable& sample, WorkProgress& progress, QString* error)
{
    QString failure;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo(path).isDir() || !QFileInfo(path).absoluteDir().exists())
        // the workbook's writer says why, before any row is read
        return office::writeXlsxFormattedRows(path, sheetName, sample.headers, [](const auto&) { return false; },
                                              error);
    RowSpool spool(path);
    if (!spool.isOpen())
        return fail(spool.error());
    QVector<std::pair<QVector<QVariant>, QStringList>> footer;
    int total = 0;
    for (int reads = 1;; ++reads) {
        if (!settleList(grid, ds, progress))
            return fail(kCancelled);
        total = ds.recordCount();
        progress.step(0, total);
        const Read r = readIntoSpool(grid, ds, progress, spool, &failure);
        if (r == Read::Stopped)
            return fail(failure.isEmpty() ? kCancelled : failure);
        if (r == Read::Whole)
            break;
        progress.setLabel(QStringLiteral("其他工作站修改了帐套，正在重新读取……（第%1次）").arg(reads + 1));
    }
    // the footer of these rows, taken now: the window's may follow a later
    // commit while the file is written
    if (grid.footerVisible())
        putTotals(grid, [&footer](const QVector<QVariant>& row, const QStringList& formats) {
            footer.append({row, formats});
        });
    // the rows put in, then the file put together from them: half the bar each
    progress.setLabel(QStringLiteral("正在写入文件，请稍候……"));
    progress.step(0, 2 * total);
    const bool whole = office::writeXlsxFormattedRows(
        path, sheetName, sample.headers,
        [&](const office::FormattedRowSink& put) {
            if (!putSpooledRows(spool, progress, put, &failure))
                return false;
            for (const auto& [row, formats] : footer)
                put(row, formats);
            return true;
        },
        error, columnFormats(grid, sample), closeOnWorker(progress, total));
    if (!whole && error && error->isEmpty())
        *error = failure.isEmpty() ? kCancelled : failure;
    return whole;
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
    WorkProgress progress(QStringLiteral("正在导出数据，请稍候……"), 0);
    // A long list is read on a worker, a piece at a time, and its rows
    // checked to be of the book its count and totals are of. A list held
    // whole, of a transaction not committed or of a book in memory is
    // walked here as it is.
    if (active && !ds->held() && ds->readsElsewhere())
        return writeSpooled(grid, *ds, path, sheetName, sample, progress, error);
    const int total = active ? ds->recordCount() : 0;
    // the rows, then the file put together from them: half the bar each
    progress.step(0, 2 * total);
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
