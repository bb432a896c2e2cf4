#pragma once
#include <QApplication>
#include <QString>
#include <functional>

// What no window catches ends here: the lower-cased text is shown under
// "系统提示" and the program goes on, the action that failed abandoned at
// the point of the error. A text naming "jxc.mdb" means the account
// database itself is unreadable, and the program ends.
class ErrorHandler {
public:
    // The handler routine: shows the message (or ends the program).
    static void handle(const QString& message);

    // Runs f; an exception escaping it (db::DbError, std::exception or
    // anything else) goes to handle(). False when one was caught.
    static bool guard(const std::function<void()>& f);

    // How the program ends; tests replace it. nullptr restores the default
    // (leave the event loops, or exit at once when none is running yet).
    static void setExitAction(std::function<void()> action);
};

// While a connection waits for a book another workstation holds, the
// cursor shows the wait (JxcApplication installs it).
void installBusyCursor();

// The program's QApplication: every event is delivered under
// ErrorHandler::guard, so an exception thrown by an event handler is shown
// instead of tearing the program down.
class JxcApplication : public QApplication {
public:
    JxcApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
