#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// One blocking network call on a thread of its own, so that the window that
// asked stays alive meanwhile. The call is handed a flag that turns true
// when the caller gives up; what it brings then is dropped.
class BackgroundCall : public QObject {
public:
    explicit BackgroundCall(QObject* parent = nullptr) : QObject(parent) {}
    ~BackgroundCall() override { cancel(); }

    // work runs on its own thread; done runs once on the user-interface
    // thread with what work gave, unless the call was given up (cancel, or
    // this object destroyed) first. Refused (false) while a call is under way.
    template <class R>
    bool start(std::function<R(const std::atomic<bool>* cancel)> work, std::function<void(const R&)> done)
    {
        if (m_running)
            return false;
        m_running = true;
        m_cancel = std::make_shared<std::atomic<bool>>(false);
        auto flag = m_cancel;
        QPointer<BackgroundCall> self(this);
        // The thread owns copies of everything: it may outlive this object.
        QThread* thread = QThread::create([self, flag, work = std::move(work), done = std::move(done)] {
            R result = work(flag.get());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, flag, done, result] {
                    if (!self || self->m_cancel != flag)
                        return;
                    self->m_running = false;
                    done(result);
                },
                Qt::QueuedConnection);
        });
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
        return true;
    }
    // The thread ends on its own, within the call's own time-outs.
    void cancel()
    {
        if (m_cancel)
            m_cancel->store(true);
        m_cancel.reset();
        m_running = false;
    }
    bool running() const { return m_running; }

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_running = false;
};
