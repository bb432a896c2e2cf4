/*
 * Works out the dates of a period caption, builds the drop-down button that offers the captions,
 * and checks a date range before a search. A chosen caption goes to the caller's callback, which
 * can turn it into dates with periodOf.
 */
#include "coreui/periodmenu.h"

#include "platform/ui/ui.h"

#include <QMenu>
#include <QToolButton>

// Takes the day as an argument and reads no clock: for 2024-03-15, "上月" gives 2024-02-01 to
// 2024-02-29, and "最近七天" gives 03-08 to 03-15.
std::pair<QDate, QDate> periodOf(const QString& item, const QDate& t)
{
    const QDate firstThis(t.year(), t.month(), 1);
    const QDate firstPrev = firstThis.addMonths(-1);
    if (item.startsWith(QStringLiteral("昨天")))
        return {t.addDays(-1), t.addDays(-1)};
    if (item.startsWith(QStringLiteral("前天")))
        return {t.addDays(-2), t.addDays(-2)};
    if (item.startsWith(QStringLiteral("最近七天")))
        return {t.addDays(-7), t};
    if (item.startsWith(QStringLiteral("最近一月")))
        return {firstPrev, t};
    if (item.startsWith(QStringLiteral("本月")))
        return {firstThis, t};
    if (item.startsWith(QStringLiteral("上月")))
        return {firstPrev, firstThis.addDays(-1)};
    if (item.startsWith(QStringLiteral("所有时间")))
        return {QDate(2000, 1, 1), QDate(9999, 12, 31)};
    // "今天" has no branch of its own and ends here, as does an unknown caption.
    return {t, t};
}

QStringList periodItems()
{
    return {QStringLiteral("今天(&T)"), QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"), QString(),
            QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QString(), QStringLiteral("本月(&Y)"),
            QStringLiteral("上月(&Z)"), QStringLiteral("所有时间(&A)")};
}

QMenu* periodMenu(QToolButton* button, const std::function<void(const QString& item)>& chosen, bool separators)
{
    button->setText(QStringLiteral("▼"));
    button->setPopupMode(QToolButton::InstantPopup);
    // The button owns the menu, so both go together.
    auto* menu = new QMenu(button);
    for (const QString& caption : periodItems()) {
        if (caption.isEmpty()) {
            if (separators)
                menu->addSeparator();
            // The empty text must be skipped even without separators, or it would become a blank
            // item.
            continue;
        }
        menu->addAction(caption, button, [button, chosen, caption] {
            // the menu is hidden by now, the window under it not yet painted
            if (QWidget* w = button->window())
                w->repaint();
            chosen(caption);
        });
    }
    button->setMenu(menu);
    return menu;
}

bool periodAccepted(const QDate& from, const QDate& to)
{
    // Equal dates pass: a period of one day is valid.
    if (to >= from)
        return true;
    const QString day = QStringLiteral("yyyy-MM-dd");
    showMessage(QStringLiteral("结束日期%1早于开始日期%2，请重新选择查询日期！").arg(to.toString(day), from.toString(day)));
    return false;
}
