#include "coreui/formats.h"

#include "core/numberinput.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "platform/db/sqlnumber.h"
#include "platform/ui/datagrid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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

int CurrencyEdit::places() const { return m_decimals < 0 ? 0 : qMin(m_decimals, 15); }

double CurrencyEdit::typedValue() const
{
    const std::optional<double> v = numberinput::read(text());
    return v ? roundTo(*v, places()) : 0;
}

double CurrencyEdit::value() const { return m_editing ? typedValue() : m_value; }

void CurrencyEdit::setValue(double value)
{
    const double v = roundTo(value, places());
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

QString CurrencyEdit::plainText() const { return QString::number(m_value, 'f', places()); }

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
    // unchanged text keeps the value's own digits (a value with more
    // decimals than typed shows rounded)
    if (text() == plainText())
        return;
    setValue(typedValue());
}

bool CurrencyEdit::event(QEvent* e)
{
    // a window's key (F5 saves, F9 modifies ...) acts on what was typed:
    // shortcuts first see the override, keys of the window's own handler
    // pass through keyPressEvent
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && m_editing) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
            commitText();
    }
    return QLineEdit::event(e);
}

void CurrencyEdit::focusInEvent(QFocusEvent* e)
{
    const bool was = m_editing;
    m_editing = true;
    setMaxLength(m_maxLength);
    if (!was)
        setText(plainText().left(m_maxLength));
    QLineEdit::focusInEvent(e);
    // typing replaces what the edit showed; a click selects once released
    // (the press has placed the cursor)
    if (e->reason() == Qt::MouseFocusReason)
        m_selectOnRelease = true;
    else if (e->reason() != Qt::PopupFocusReason)
        selectAll();
}

void CurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    m_selectOnRelease = false;
    // a context menu or a combo's list keeps the edit in typing
    if (e->reason() == Qt::PopupFocusReason)
        return;
    commitText();
    m_editing = false;
    showValue();
}

void CurrencyEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (m_selectOnRelease && !hasSelectedText())
        selectAll();
    m_selectOnRelease = false;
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

QString amountText(double value)
{
    const int d = amountDecimals;
    if (!inRange(d))
        return sqlnum::plain(roundTo(value, d < 0 ? 0 : qMin(d, 15)));
    return formatFloat(moneyFormat(d, sysParams.cs_hbfh), value);
}

QString plainAmountText(double value)
{
    const int d = amountDecimals;
    if (!inRange(d))
        return sqlnum::plain(roundTo(value, d < 0 ? 0 : qMin(d, 15)));
    return formatFloat(moneyFormat(d, QString()), value);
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
