#pragma once
#include <QtGlobal>
#include <functional>

// A wait of the window's thread for a book another workstation holds (a
// save's begin, its commit waiting for readers elsewhere, a read meeting
// another workstation's commit) waits in short slices outside SQLite, and
// between them the window layer turns the events (installWaitBox: the
// windows paint, after a moment a box with 取消). Connections with quiet
// waits and other threads wait as before. While such a wait turns,
// WriteOffWindow::active() is true on the window's thread: nothing may use
// the waiting connection until it ends.
namespace db {

struct WaitTurner {
    // Called every few dozen ms with how long the wait has lasted, outside
    // any statement of the connection; false gives the wait up (取消).
    std::function<bool(qint64 waitedMs)> turn;
    // The wait is over, begun or given up.
    std::function<void()> end;
};
// Without a turner the window's thread sleeps through the wait as a
// worker's does. Answers the previous one.
WaitTurner setWaitTurner(WaitTurner turner);

// How long such a wait lasts before the transaction is refused as busy:
// long, for the clerk sees the box and may give up (60 s).
void setWindowWaitTimeout(int ms);
int windowWaitTimeout();

}  // namespace db
