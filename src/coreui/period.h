#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QMenu;
class QObject;

// The period menu of the query pages and list windows: "今天" to "所有时间".
namespace period {

QStringList menuItems();
// The first and last day an item stands for, from today's date (Clock).
std::pair<QDate, QDate> of(const QString& item);
// Adds the items to the menu (with their separators); choosing one calls
// chosen with its caption.
void fillMenu(QMenu* menu, QObject* context, const std::function<void(const QString&)>& chosen);

}  // namespace period
