#pragma once
#include <QString>
#include <functional>

// Long writing work of core (the ledger tools) run on a thread of its own,
// with a connection of its own on the book, as another workstation would
// write it: its statements and commits no longer hold the windows, which
// paint meanwhile under the progress box (it offers no 取消). A book only
// the window's connection can see (in memory, or in the middle of its
// transaction) has the work run on the window's thread instead. What the
// work throws is thrown here, once it has ended.
namespace offwindow {

// done of total; a total of 0 shows a busy bar. Answers whether to go on.
using Steps = std::function<bool(int done, int total)>;

void run(const QString& label, const std::function<void(const Steps&)>& work);

// Long reading work of core (the stock check's comparison of every pair)
// run the same way on one of the book's kept readers, whose page cache is
// warm, the window waiting under the box meanwhile: its statements, each
// of them a while on a large book, no longer hold the windows.
void read(const QString& label, const std::function<void(const Steps&)>& work);

}  // namespace offwindow
