#pragma once
// Another workstation holding the book (a thread with a connection of its
// own), and the window's wait for it as the clerk sees it: the window
// paints, the box "正在等待其他工作站……" shows and its 取消 may be clicked.
// The window's timers wait while it waits, so the watch works through
// calls posted from a thread.
#include "platform/db/connection.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace clerk {

class HeldBook {
public:
    // How it holds the book, given as SQLite's own statements.
    static constexpr const char* writing = "begin immediate";     // the write lock
    static constexpr const char* committing = "begin exclusive";  // a commit writing the book
    static constexpr const char* reading = "begin; select count(*) from sqlite_master";   // a read under way

    // Held from now for holdMs, or until letGo().
    HeldBook(const QString& path, const char* how, int holdMs)
        : m_thread([this, path, how, holdMs] {
              db::Connection conn;
              conn.setQuietWaits(true);
              conn.open(path, false);
              EXPECT_EQ(sqlite3_exec(conn.handle(), how, nullptr, nullptr, nullptr), SQLITE_OK) << how;
              m_holding = true;
              const auto start = std::chrono::steady_clock::now();
              while (!m_release && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(holdMs))
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              sqlite3_exec(conn.handle(), "rollback", nullptr, nullptr, nullptr);
          })
    {
        while (!m_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeldBook() { letGo(); }
    HeldBook(const HeldBook&) = delete;
    HeldBook& operator=(const HeldBook&) = delete;
    void letGo()
    {
        m_release = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_holding{false}, m_release{false};
    std::thread m_thread;
};

// Watches the wait of window w from its start to stop(): has it painted
// every 40 ms, notes what the box said and, with cancel, clicks its 取消
// once the window has painted a while with the box shown.
class BookWaitWatch : public QObject {
public:
    BookWaitWatch(QWidget* w, bool cancel) : m_window(w)
    {
        w->installEventFilter(this);
        m_thread = std::thread([this, cancel] {
            while (m_watching) {
                QMetaObject::invokeMethod(
                    qApp,
                    [this, cancel] {
                        if (!m_watching)
                            return;
                        m_window->update();
                        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                        if (!box || box->objectName() != QLatin1String("WorkProgress") || !box->isVisible())
                            return;
                        label = box->labelText();
                        if (cancel && !cancelled && paints > 5) {
                            cancelled = true;
                            box->findChild<QPushButton*>()->click();
                        }
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
    }
    ~BookWaitWatch() override { stop(); }
    void stop()
    {
        m_watching = false;
        if (m_thread.joinable())
            m_thread.join();
        m_window->removeEventFilter(this);
        QCoreApplication::processEvents();   // the calls still posted find it stopped
    }

    int paints = 0;
    QString label;
    bool cancelled = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (m_watching && e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_window;
    std::atomic<bool> m_watching{true};
    std::thread m_thread;
};

}  // namespace clerk
