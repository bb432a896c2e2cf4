#include "coreui/inputrules.h"

#include "core/numberinput.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <stdexcept>

bool isRefusedSearchChar(QChar c)
{
    static const QString refused = QStringLiteral("!\"%&',=?[\\]^@");
    return refused.contains(c);
}

void refuseSearchChars(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]\\^@]*")), edit));
}

double parseTypedNumber(const QString& text)
{
    QString why;
    const std::optional<double> v = numberinput::read(text, numberinput::Sign::Any, &why);
    if (!v)
        throw std::invalid_argument(why.toStdString());
    return *v;
}

bool isTypedNumber(const QString& text)
{
    return text.trimmed().isEmpty() || numberinput::read(text).has_value();
}

bool settingOff(const QString& text) { return text == QLatin1String("0") || text == QLatin1String("False"); }

QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col)
{
    grid->addWidget(new QLabel(caption), row, col);
    auto* l = new QLabel;
    grid->addWidget(l, row, col + 1);
    return l;
}

QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

bool futureDateMeant(const QString& date)
{
    const QString t = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return date <= t ||
           Ui::get().ask(QStringLiteral("您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？").arg(date, t));
}

void askFutureDateOnce(QDateEdit* date, QString& state, const QString& oldDate)
{
    if (state != QLatin1String("0"))
        return;
    const QString d = date->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (d <= Clock::today().toString(QStringLiteral("yyyy-MM-dd")))
        return;
    if (futureDateMeant(d)) {
        state = QStringLiteral("2");
    } else {
        state = QStringLiteral("1");
        date->setDate(QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    }
}
