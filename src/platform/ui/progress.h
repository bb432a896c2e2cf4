#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QThread;
class QTimer;
class QWidget;

// The one box of long work. Once the work takes a moment, a box over the
// windows says how far it is and, where the work may stop half way,
// offers 取消; the windows behind it take no input while it shows, and
// the keys go back where they were when it goes. Nothing shows for work
// that ends at once.
class WorkProgress {
public:
    // None: work that goes in whole or not at all (an import's rows, in
    // one transaction) offers no 取消, and Esc leaves the box up.
    enum class Cancel { Offered, None };

    // total 0: how far the work is is not known (a busy bar).
    explicit WorkProgress(const QString& label, int total = 0, Cancel cancel = Cancel::Offered);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Work on the window's thread, a step at a time: done of the total.
    // The windows' events are handled between the steps, so they keep
    // painting and the box answers; the clerk's input only once the box
    // shows. false once the clerk chose 取消.
    bool step(int done = 0);
    // A total learned on the way (0: a busy bar).
    bool step(int done, int total);
    bool cancelled() const { return m_cancelled; }
    // The work's next part named in the box.
    void setLabel(const QString& label);
    // Takes the box away before the work's notice; later steps show nothing.
    void close();

    // Work on another thread: waits here until the worker has finished,
    // the windows painting and the timers firing meanwhile; the clerk's
    // input waits until the box shows. The box shows done() of the total;
    // 取消 calls cancel() and the caption turns to `cancelling`, the box
    // staying, and the windows behind it shut, until the worker stopped.
    // Without a `cancelling` caption the work is given up at 取消: the wait
    // ends at once, the worker left to end on its own. done() below 0: how
    // far it is is not known (a busy bar).
    void waitFor(QThread& worker, const std::function<int()>& done, const std::function<void()>& cancel,
                 const QString& cancelling);

    // The moment after which the box shows (tests may shorten it).
    static int delayMs();
    static void setDelayMs(int ms);

private:
    void show();
    void cancelAsked();

    QString m_label;
    int m_total;
    bool m_cancellable;
    bool m_cancelled = false;
    int m_done = 0;
    bool m_shown = false;   // once: a box closed, or gone with its window, does not come back
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    std::unique_ptr<QTimer> m_showTimer;   // for events turned while the work waits
    QPointer<QWidget> m_modalBefore;       // a box raised meanwhile over it is not covered
    QPointer<QProgressDialog> m_box;       // over the window the work is for
    QPointer<QWidget> m_covered;           // the window active before it showed
    QPointer<QWidget> m_focus;             // where the keys went before it showed
    std::function<void()> m_onCancel;
    QString m_cancelling;
    class QEventLoop* m_waiting = nullptr;   // the wait 取消 ends where the work is given up
};

// A write of the window's thread waiting for a book another workstation
// holds (db::setWaitTurner): the windows keep painting, and after a moment
// the box says "正在等待其他工作站……" with 取消, which gives the write up.
// The timers are held back meanwhile and fire once the wait is over, as
// the kept readers' results and the backup and mail ticks wait
// (db::WriteOffWindow::active()): what they start may use the connection
// that waits. JxcApplication installs it.
void installWaitBox();
