#include "coreui/periodmenu.h"

#include <QMenu>
#include <QToolButton>

void periodDates(const QString& item, const QDate& t, QDate& a, QDate& b)
{
    a = b = t;
    const QDate firstThis(t.year(), t.month(), 1);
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
        b = firstThis.addDays(-1);
    } else if (item.startsWith(QStringLiteral("所有时间"))) {
        a = QDate(2000, 1, 1);
        b = QDate(9999, 12, 31);
    }
}

QMenu* periodMenu(QToolButton* button, const std::function<void(const QString& item)>& chosen)
{
    button->setText(QStringLiteral("▼"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (const char* item : {"今天(&T)", "昨天(&U)", "前天(&V)", "最近七天(&W)", "最近一月(&X)", "本月(&Y)", "上月(&Z)",
                             "所有时间(&A)"}) {
        const QString caption = QString::fromUtf8(item);
        menu->addAction(caption, button, [chosen, caption] { chosen(caption); });
    }
    button->setMenu(menu);
    return menu;
}
