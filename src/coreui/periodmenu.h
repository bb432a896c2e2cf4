#pragma once
#include <QDate>
#include <QString>
#include <functional>

class QMenu;
class QToolButton;

// The period menu of the query pages and lists: "今天(&T)" ... "所有时间(&A)".
// The dates an item stands for on the day given.
void periodDates(const QString& item, const QDate& today, QDate& from, QDate& to);
// The drop-down button with the menu; chosen runs with the item's caption.
QMenu* periodMenu(QToolButton* button, const std::function<void(const QString& item)>& chosen);
