#pragma once
#include <QKeySequence>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

// What the administration windows share: opening a window modally after its
// activation routine, keys, and the safe replacement of a book file.
namespace adminutil {

// Runs the window's FormActivate (when it has one) and shows it modally
// through the Ui seam.
int showWindow(QWidget* window);
// The registered window of that class name, shown as showWindow does;
// -1 when no subsystem registered it.
int showByClassName(const QString& className);

// Typed characters key edits refuse: ! % & ' , = ? @ [ \ ] ^ and ".
void discardSearchChars(QLineEdit* edit);
// Enter moves the focus to the next control of the window.
void enterMovesFocus(QWidget* window);
// Runs the action when the key is pressed anywhere in the window.
void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action);

// Text safe between single quotes of a statement.
QString quoted(QString text);

// Whether path is an account database of this system: opens it read-only
// and finds its tables. The reason in *error when not.
bool isAccountDatabase(const QString& path, QString* error = nullptr);
// Replaces target by a copy of source: copied to a temporary name beside
// the target first and renamed over it, so a failed copy leaves the old
// file. False with the reason in *error.
bool replaceFileSafely(const QString& source, const QString& target, QString* error = nullptr);

}  // namespace adminutil
