/*
 * Turns escaping exceptions into notices. JxcApplication::notify runs event delivery through
 * guard, which reduces whatever it catches to a text for handle; handle then shows it, or shows
 * the exit notice and runs the exit action. That action is process-wide state, empty until
 * setExitAction fills it.
 */
#include "platform/ui/errorhandler.h"

#include "platform/db/connection.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QGuiApplication>
#include <QThread>
#include <cstdlib>
#include <exception>

namespace {

std::function<void()> g_exit;

void defaultExit()
{
    // Inside the event loop: leave every loop, so main() returns normally.
    // Before exec() (start-up) there is no loop to leave.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
    else
        std::exit(1);
}

}  // namespace

void ErrorHandler::handle(const QString& message)
{
    // Lower-casing first makes the match ignore case: "D:\JXC.MDB" is found as "jxc.mdb".
    const QString text = message.toLower();
    if (text.contains(QLatin1String("jxc.mdb"))) {
        Ui::get().notice(QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"), QStringLiteral("系统提示"), true);
        if (g_exit)
            g_exit();
        else
            defaultExit();
        // Reached when the exit action returns, as QCoreApplication::exit(1) does; without it a
        // second notice would follow.
        return;
    }
    Ui::get().notice(text, QStringLiteral("系统提示"), true);
}

bool ErrorHandler::guard(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const db::DbError& e) {
        handle(e.message());
    } catch (const std::exception& e) {
        handle(QString::fromUtf8(e.what()));
    } catch (...) {
        handle(QStringLiteral("未知错误"));
    }
    return false;
}

void ErrorHandler::setExitAction(std::function<void()> action) { g_exit = std::move(action); }

void installBusyCursor()
{
    db::setBusyWaitHook([](bool waiting) {
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;   // the cursor is the window thread's
        // Qt stacks override cursors, so each true needs its own false before the former cursor
        // returns.
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

JxcApplication::JxcApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installBusyCursor();
    installWaitBox();
}

bool JxcApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when delivery throws, so the event is reported as not handled.
    bool result = false;
    ErrorHandler::guard([&] { result = QApplication::notify(receiver, event); });
    return result;
}
