/*
 * Turns a period caption into its first and last day and fills a menu whose items hand their
 * caption to a callback. Captions are matched by their leading words, so the shortcut in brackets
 * plays no part.
 */
#include "coreui/period.h"

#include "platform/os/clock.h"

#include <QMenu>

namespace period {

QStringList menuItems()
{
    return {QStringLiteral("今天(&T)"),     QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
            QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
            QStringLiteral("上月(&Z)"),     QStringLiteral("所有时间(&A)")};
}

std::pair<QDate, QDate> of(const QString& item)
{
    const QDate t = Clock::today();
    // Both ends start as today, which is what "今天" and an unknown caption return.
    QDate a = t, b = t;
    const QDate firstThis(t.year(), t.month(), 1);
    // On 2024-03-15 this is 2024-02-01, so "最近一月" runs from there to 03-15.
    const QDate firstPrev = firstThis.addMonths(-1);
    if (item.startsWith(QStringLiteral("昨天")))
        a = b = t.addDays(-1);
    else if (item.startsWith(QStringLiteral("前天")))
        a = b = t.addDays(-2);
    else if (item.startsWith(QStringLiteral("最近七天")))
        a = t.addDays(-7);
    else if (item.startsWith(QStringLiteral("最近一月")))
        a = firstPrev;
    else if (item.startsWith(QStringLiteral("本月")))
        a = firstThis;
    else if (item.startsWith(QStringLiteral("上月"))) {
        a = firstPrev;
        // The day before this month's first gives the right month length, such as 2024-02-29.
        b = firstThis.addDays(-1);
    } else if (item.startsWith(QStringLiteral("所有时间"))) {
        a = QDate(2000, 1, 1);
        b = QDate(9999, 12, 31);
    }
    return {a, b};
}

void fillMenu(QMenu* menu, QObject* context, const std::function<void(const QString&)>& chosen)
{
    for (const QString& caption : menuItems()) {
        menu->addAction(caption, context, [chosen, caption] { chosen(caption); });
        if (caption.startsWith(QStringLiteral("前天")) || caption.startsWith(QStringLiteral("最近一月")))
            menu->addSeparator();
    }
}

}  // namespace period
