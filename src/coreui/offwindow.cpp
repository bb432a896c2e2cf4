/*
 * Runs a long job beside the user interface and keeps the window's thread waiting under a progress
 * bar. Writing and reading jobs share one routine and differ in the connection the worker opens
 * and in whether a WriteOffWindow spans the run. Progress crosses between the threads through two
 * atomics, and an exception through a stored pointer that is read after the worker has ended.
 */
#include "coreui/offwindow.h"

#include "core/datamodule.h"
#include "platform/db/connection.h"
#include "platform/os/heap.h"
#include "platform/ui/progress.h"

#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

namespace offwindow {

namespace {

enum class Work { Writes, Reads };

void onWorker(const QString& label, Work kind, const std::function<void(const Steps&)>& work)
{
    db::Connection& book = accountDb();
    const QString path = book.path();
    // A path such as ":memory:" names a database private to its connection, and an open
    // transaction hides its changes from others, so a second connection would not see the same
    // data.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("file:")) ||
        book.transactionDepth() > 0) {
        WorkProgress bar(label, 0, WorkProgress::Cancel::None);
        work([&](int done, int total) {
            bar.step(done, total);
            return true;
        });
        return;
    }
    // the worker's heap is its own: the pages the window's thread freed
    // would stay resident beside it
    heap::giveBack();
    constexpr int kScale = 1000;
    // Read here, before the worker starts, so the worker never touches the window's connection.
    const int busyTimeout = book.busyTimeout();
    std::atomic<int> done{0}, total{0};
    std::exception_ptr failed;
    const Steps steps = [&](int d, int t) {
        // Negative values become 0, so an unknown total ends up as the busy display below.
        total = std::max(t, 0);
        done = std::max(d, 0);
        return true;
    };
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            if (kind == Work::Reads) {
                db::BookReader reader(path);
                const AccountDbScope scope(reader.connection());
                work(steps);
            } else {
                db::Connection own;
                own.setBusyTimeout(busyTimeout);
                // its waits for another workstation show nothing of their
                // own: the box stands over them
                own.setQuietWaits(true);
                own.open(path, false);
                const AccountDbScope scope(own);
                work(steps);
            }
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept for
            // the waiting thread.
            failed = std::current_exception();
        }
        heap::giveBack();
    }));
    // a write holds back what the kept readers bring the lists until it ends
    std::optional<db::WriteOffWindow> writing;
    if (kind == Work::Writes)
        writing.emplace();
    worker->start();
    WorkProgress bar(label, kScale, WorkProgress::Cancel::None);
    bar.waitFor(
        *worker,
        [&] {
            const int t = total;
            // 50 of 200 gives 50 * 1000 / 200 = 250. The 64-bit product matters from about 2.1
            // million steps on, where an int would overflow; min holds the bar at its end if done
            // runs past the total.
            return t > 0 ? int(qint64(std::min<int>(done, t)) * kScale / t) : -1;
        },
        {}, QString());
    // Once this returns the worker has finished, so failed can be read without a lock.
    worker->wait();
    if (failed)
        std::rethrow_exception(failed);
}

}  // namespace

void run(const QString& label, const std::function<void(const Steps&)>& work)
{
    onWorker(label, Work::Writes, work);
}

void read(const QString& label, const std::function<void(const Steps&)>& work)
{
    onWorker(label, Work::Reads, work);
}

}  // namespace offwindow
