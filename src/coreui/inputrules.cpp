#include "coreui/inputrules.h"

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
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return v;
}

bool isTypedNumber(const QString& text)
{
    bool ok = text.trimmed().isEmpty();
    if (!ok)
        text.trimmed().toDouble(&ok);
    return ok;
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
