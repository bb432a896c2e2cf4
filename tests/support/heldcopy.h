#pragma once
#include "shell/backup.h"

#include <QThread>
#include <atomic>
#include <functional>

// Holds a copy on its worker after its first slice until ready() (or a
// while has passed); remembers whether ready() was true when it went on.
class HeldCopy {
public:
    explicit HeldCopy(std::function<bool()> ready) : m_ready(std::move(ready))
    {
        m_previous = backup::setSliceHook([this](int, int) {
            if (m_held.exchange(true))
                return;
            for (int i = 0; i < 500 && !m_ready(); ++i)
                QThread::msleep(10);
            m_wentOnReady = m_ready();
        });
    }
    ~HeldCopy() { backup::setSliceHook(m_previous); }
    bool wentOnReady() const { return m_wentOnReady; }

private:
    std::function<bool()> m_ready;
    std::function<void(int, int)> m_previous;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_wentOnReady{false};
};
