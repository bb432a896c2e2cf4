#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <functional>

class QMenu;
class QToolButton;

// The period menu of the query pages and lists: "今天(&T)" ... "所有时间(&A)".
// The dates of a period menu item on the day given.
std::pair<QDate, QDate> periodOf(const QString& item, const QDate& today);
// The period menu items, in order; an empty text marks a separator.
QStringList periodItems();
// The drop-down button with the menu (with its separators where asked);
// chosen runs with the item's caption once the window under the closed
// menu is painted again, so a long query does not leave the menu's picture
// over the list until it is in.
QMenu* periodMenu(QToolButton* button, const std::function<void(const QString& item)>& chosen,
                  bool separators = false);

// Whether a list may be searched over from..to. An end before the start
// would list nothing and look like an empty book: the operator is told,
// the answer is false and the list shown stays as it was.
bool periodAccepted(const QDate& from, const QDate& to);
