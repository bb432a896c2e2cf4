#include "coreui/formats.h"

#include "core/loginstate.h"
#include "core/rounding.h"
#include "platform/db/sqlnumber.h"
#include "platform/ui/datagrid.h"

#include <QFocusEvent>

namespace {

bool inRange(int d) { return d >= 0 && d <= 6; }

QString zeros(int d) { return d == 0 ? QString() : QStringLiteral(".") + QString(d, u'0'); }

void setSum(DataGrid* grid, const QString& field, const QString& format)
{
    grid->setSummary(field, Summary::Sum, format);
}

}  // namespace

QString moneyFormat(int d, const QString& symbol)
{
    if (!inRange(d))
        return {};
    const QString s = symbol.isEmpty() ? QStringLiteral("#") : symbol;
    return s + QStringLiteral(",0") + zeros(d) + QStringLiteral(";-") + s + QStringLiteral(",0") + zeros(d);
}

QString qtyFormat(int d)
{
    if (!inRange(d))
        return {};
    if (d == 0)
        return QStringLiteral("#;-#");
    return QStringLiteral("#0") + zeros(d) + QStringLiteral(";-#") + zeros(d);
}

QString summaryFormat(int d)
{
    if (!inRange(d))
        return {};
    return QStringLiteral("#,0") + zeros(d) + QStringLiteral(";-#,0") + zeros(d);
}

// ------------------------------------------------------------ CurrencyEdit

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (m_editing)
            commitText();
    });
    showValue();
}

void CurrencyEdit::setValue(double value)
{
    const double v = roundTo(value, m_decimals < 0 ? 0 : qMin(m_decimals, 15));
    const bool changed = v != m_value;
    m_value = v;
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void CurrencyEdit::setDecimalPlaces(int decimals)
{
    m_decimals = decimals;
    setValue(m_value);
}

void CurrencyEdit::setDisplayFormat(const QString& format)
{
    m_format = format;
    showValue();
}

void CurrencyEdit::setEditMaxLength(int length)
{
    m_maxLength = length;
    if (m_editing)
        setMaxLength(length);
}

QString CurrencyEdit::plainText() const
{
    const int d = m_decimals < 0 ? 0 : qMin(m_decimals, 15);
    return QString::number(m_value, 'f', d);
}

void CurrencyEdit::showValue()
{
    if (m_editing) {
        setText(plainText());
        return;
    }
    // The formatted text may be longer than what may be typed.
    setMaxLength(32767);
    setText(m_format.isEmpty() ? plainText() : formatFloat(m_format, m_value));
}

void CurrencyEdit::commitText()
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    setValue(ok ? v : 0);
}

void CurrencyEdit::focusInEvent(QFocusEvent* e)
{
    m_editing = true;
    setMaxLength(m_maxLength);
    setText(plainText().left(m_maxLength));
    QLineEdit::focusInEvent(e);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    commitText();
    m_editing = false;
    showValue();
}

// ------------------------------------------------------------ setters

void setMoneyEdit(CurrencyEdit* edit)
{
    const int d = amountDecimals;
    edit->setDecimalPlaces(d);
    edit->setEditMaxLength(d + 13);
    if (inRange(d))
        edit->setDisplayFormat(moneyFormat(d, sysParams.cs_hbfh));
}

void setQtyEdit(CurrencyEdit* edit)
{
    const int d = qtyDecimals;
    edit->setDecimalPlaces(d);
    edit->setEditMaxLength(d + 13);
    if (inRange(d))
        edit->setDisplayFormat(qtyFormat(d));
}

void setMoneyColumn(DataGrid* grid, const QString& field)
{
    if (inRange(amountDecimals))
        grid->setDisplayFormat(field, moneyFormat(amountDecimals, sysParams.cs_hbfh));
}

void setAmountSummary(DataGrid* grid, const QString& field)
{
    if (!inRange(amountDecimals))
        return;
    bool ok = false;
    const int d = sysParams.cs_jews.toInt(&ok);
    // The loader keeps cs_jews within 0..6; anything else leaves the footer as it was.
    if (ok && inRange(d))
        setSum(grid, field, summaryFormat(d));
}

void setQtyColumn(DataGrid* grid, const QString& field)
{
    if (inRange(qtyDecimals))
        grid->setDisplayFormat(field, qtyFormat(qtyDecimals));
}

void setQtySummary(DataGrid* grid, const QString& field)
{
    if (inRange(qtyDecimals))
        setSum(grid, field, qtyFormat(qtyDecimals));
}

void setMoneyColumnBanded(DataGrid* grid, const QString& field) { setMoneyColumn(grid, field); }

void setAmountSummaryBanded(DataGrid* grid, const QString& field)
{
    if (inRange(amountDecimals))
        setSum(grid, field, summaryFormat(amountDecimals));
}

void setQtyColumnBanded(DataGrid* grid, const QString& field) { setQtyColumn(grid, field); }
void setQtySummaryBanded(DataGrid* grid, const QString& field) { setQtySummary(grid, field); }
