#include "platform/ui/progress.h"
#include "platform/ui/windowkeys.h"

#include "platform/db/windowwait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
int g_delayMs = 300;
// how often the windows' events are seen to while the box shows
constexpr int kEventsEveryMs = 40;
// how often a worker's progress is read
constexpr int kPollMs = 50;

bool onWindowThread()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread();
}

// 取消 only asks: the box stays, the windows behind it shut, until the
// work has stopped. Esc and closing the box are 取消 where it is offered
// and do nothing where it is not.
class Box : public QProgressDialog {
public:
    Box(const QString& label, bool cancellable, int total, QWidget* parent)
        : QProgressDialog(label, cancellable ? QStringLiteral("取消") : QString(), 0, total, parent),
          m_cancellable(cancellable)
    {
        setObjectName(QStringLiteral("WorkProgress"));
        setWindowTitle(QStringLiteral("系统提示"));
        setWindowModality(Qt::ApplicationModal);
        setMinimumDuration(0);
        setAutoClose(false);
        setAutoReset(false);
        // made by name, so only taken away by name
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }

protected:
    void reject() override
    {
        if (m_cancellable)
            emit canceled();
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        reject();
    }

private:
    bool m_cancellable;
};
}  // namespace

int WorkProgress::delayMs() { return g_delayMs; }

void WorkProgress::setDelayMs(int ms) { g_delayMs = ms; }

WorkProgress::WorkProgress(const QString& label, int total, Cancel cancel)
    : m_label(label), m_total(std::max(total, 0)), m_cancellable(cancel == Cancel::Offered)
{
    m_clock.start();
    if (!onWindowThread())
        return;
    // The work may wait with the events turning (for a book another
    // workstation holds): the box shows all the same, unless a box asking
    // the clerk something came up meanwhile.
    m_modalBefore = QApplication::activeModalWidget();
    m_showTimer = std::make_unique<QTimer>();
    m_showTimer->setSingleShot(true);
    QObject::connect(m_showTimer.get(), &QTimer::timeout, [this] {
        if (QApplication::activeModalWidget() == m_modalBefore)
            show();
    });
    m_showTimer->start(g_delayMs);
}

WorkProgress::~WorkProgress() { close(); }

void WorkProgress::close()
{
    m_shown = true;
    if (m_showTimer)
        m_showTimer->stop();
    if (!m_box)
        return;
    // gone, not hidden: a hidden box's own timer would bring it back over
    // the work's notice, taking its keys
    delete m_box.data();
    // the keys go on where they went before the box
    windowkeys::giveKeysBack(m_covered ? m_covered.data() : m_focus ? m_focus->window() : nullptr);
    if (m_focus)
        m_focus->setFocus();
}

void WorkProgress::show()
{
    if (m_shown || !onWindowThread())
        return;
    m_shown = true;
    if (m_showTimer)
        m_showTimer->stop();
    m_covered = QApplication::activeWindow();
    m_focus = QApplication::focusWidget();
    auto* box = new Box(m_label, m_cancellable, m_total, m_covered);
    QObject::connect(box, &QProgressDialog::canceled, box, [this] { cancelAsked(); });
    m_box = box;
    box->setValue(0);
    if (m_total > 0)
        box->setValue(std::clamp(m_done, 0, m_total));
    box->show();
}

void WorkProgress::cancelAsked()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (!m_onCancel)
        return;
    m_onCancel();
    if (m_cancelling.isEmpty() && m_waiting)
        m_waiting->quit();
    else if (m_box)
        m_box->setLabelText(m_cancelling);
}

void WorkProgress::setLabel(const QString& label)
{
    m_label = label;
    if (m_box)
        m_box->setLabelText(label);
}

bool WorkProgress::step(int done, int total)
{
    total = std::max(total, 0);
    if (total != m_total) {
        m_total = total;
        if (m_box)
            m_box->setMaximum(total);
    }
    return step(done);
}

bool WorkProgress::step(int done)
{
    m_done = done;
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    if (!m_shown) {
        if (now < g_delayMs) {
            // the windows paint and the timers fire from the start, the
            // clerk's input held back until the box shows
            if (now - m_lastEvents >= kEventsEveryMs && onWindowThread()) {
                m_lastEvents = now;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return !m_cancelled;
        }
        show();
        m_lastEvents = now - kEventsEveryMs;   // seen to at once
    }
    if (!m_box || now - m_lastEvents < kEventsEveryMs)
        return true;
    m_lastEvents = now;
    if (m_total > 0)
        m_box->setValue(std::clamp(done, 0, m_total));
    QCoreApplication::processEvents();
    // the window under it closed meanwhile: so did the work's, where it may stop
    if (!m_box && m_cancellable)
        m_cancelled = true;
    return !m_cancelled;
}

void WorkProgress::waitFor(QThread& worker, const std::function<int()>& done, const std::function<void()>& cancel,
                           const QString& cancelling)
{
    m_onCancel = cancel;
    m_cancelling = cancelling;
    if (m_showTimer)
        m_showTimer->stop();
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    if (!m_shown) {
        // a moment with the clerk's input held back: a quick copy shows nothing
        QTimer::singleShot(std::max<qint64>(0, g_delayMs - m_clock.elapsed()), &loop, &QEventLoop::quit);
        if (!worker.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (worker.isFinished())
        return;
    m_done = done();
    show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!m_box || m_total <= 0)
            return;
        const int d = done();
        m_box->setMaximum(d < 0 ? 0 : m_total);
        if (d >= 0)
            m_box->setValue(std::clamp(d, 0, m_total));
    });
    poll.start(kPollMs);
    m_waiting = &loop;
    if (!worker.isFinished() && !m_cancelled)
        loop.exec();
    m_waiting = nullptr;
}

namespace {

// The box of one wait for the book, and the timers it holds back.
class BookWait : public QObject {
public:
    BookWait() : m_bar(QStringLiteral("正在等待其他工作站……"), 0, WorkProgress::Cancel::Offered)
    {
        qApp->installEventFilter(this);
    }
    ~BookWait() override
    {
        qApp->removeEventFilter(this);
        m_bar.close();
        // each once, where it would have fired
        for (const auto& [receiver, id] : m_held)
            if (receiver)
                QCoreApplication::postEvent(receiver, new QTimerEvent(id));
    }
    bool turn() { return m_bar.step(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() != QEvent::Timer || passes(receiver))
            return false;
        const int id = static_cast<QTimerEvent*>(e)->timerId();
        const auto same = [&](const std::pair<QPointer<QObject>, int>& h) { return h.first == receiver && h.second == id; };
        if (std::none_of(m_held.begin(), m_held.end(), same))
            m_held.emplace_back(receiver, id);
        return true;
    }

private:
    // The box's own timers and Qt's animation (its busy bar) go on.
    static bool passes(QObject* receiver)
    {
        const QByteArray name = receiver->metaObject()->className();
        if (name == "QUnifiedTimer" || name == "QDefaultAnimationDriver" || name == "QAnimationTimer")
            return true;
        for (QObject* o = receiver; o; o = o->parent())
            if (o->objectName() == QLatin1String("WorkProgress") && o->isWidgetType())
                return true;
        return false;
    }

    WorkProgress m_bar;
    std::vector<std::pair<QPointer<QObject>, int>> m_held;
};

std::unique_ptr<BookWait> g_bookWait;

}  // namespace

void installWaitBox()
{
    db::setWaitTurner({.turn =
                           [](qint64) {
                               if (!g_bookWait)
                                   g_bookWait = std::make_unique<BookWait>();
                               return g_bookWait->turn();
                           },
                       .end = [] { g_bookWait.reset(); }});
}
