#include "coreui/formats.h"

#include "core/numberinput.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "coreui/inputrules.h"
#include "platform/db/sqlnumber.h"
#include "platform/report/expression.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

namespace {

bool inRange(int d) { return figureformats::decimalsInRange(d); }

// Prints format their figures as the grids do, with the book's decimals.
[[maybe_unused]] const bool printFormatsNamed = (report::setNamedFormats(figureformats::printFormat), true);

void setSum(DataGrid* grid, const QString& field, const QString& format)
{
    grid->setSummary(field, Summary::Sum, format);
}

}  // namespace

// ------------------------------------------------------------ CurrencyEdit

namespace {

// Holds the clerk's clicks and keys to one window while the refusal of a
// number edit that lost the focus waits to be shown: a button whose press
// took the focus from the edit must not act on what was not taken.
class InputHold : public QObject {
public:
    // Made by the edit and gone with it.
    explicit InputHold(QWidget* edit) : QObject(edit), m_window(edit->window()) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != m_window)
            return false;
        e->accept();   // an accepted override keeps the key from the window's shortcuts
        return true;
    }

private:
    QWidget* m_window;
};

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

}  // namespace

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

std::optional<double> CurrencyEdit::typedValue(QString* why) const
{
    // the value shown untouched is the window's, whatever its sign
    if (text() == plainText())
        return m_value;
    // a box the clerk emptied holds 0, as the window's own checks expect;
    // the unit the box shows may be typed after the number
    QString typed = text();
    if (!m_unit.isEmpty())
        typed.remove(m_unit);
    // a typed none goes to the window that refuses it in its own words
    const bool zeroPasses = m_zeroSaidByWindow && readTyped(typed, numberinput::Sign::Any) == 0.0;
    const std::optional<double> v =
        readTyped(typed, zeroPasses ? numberinput::Sign::Any : m_sign, why, why ? fieldCaption(this) : QString());
    if (!v)
        return std::nullopt;
    if (*v > m_largest) {
        if (why)
            *why = QStringLiteral("“%1”不能大于%2").arg(text().trimmed(), sqlnum::plain(m_largest));
        return std::nullopt;
    }
    return roundTo(*v, places());
}

double CurrencyEdit::value() const
{
    if (!m_editing)
        return m_value;
    return typedValue().value_or(m_value);
}

bool CurrencyEdit::holdsNumber() const { return !m_editing || typedValue().has_value(); }

bool CurrencyEdit::refuseUnread(QWidget* window)
{
    for (CurrencyEdit* e : window->findChildren<CurrencyEdit*>()) {
        if (e->window() == window->window() && e->isVisible() && !e->holdsNumber()) {
            e->refuseTyped();
            return true;
        }
    }
    return false;
}

void CurrencyEdit::setValue(double value)
{
    const double v = roundTo(value, places());
    // NaN is unequal even to itself: two boxes that set each other would not stop
    const bool changed = v != m_value && !(std::isnan(v) && std::isnan(m_value));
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

bool CurrencyEdit::commitText()
{
    // unchanged text keeps the value's own digits (a value with more
    // decimals than typed shows rounded)
    if (text() == plainText())
        return true;
    const std::optional<double> v = typedValue();
    if (!v)
        return false;
    setValue(*v);
    return true;
}

void CurrencyEdit::refuseTyped()
{
    QString why;
    if (typedValue(&why))
        return;
    // the box takes the focus from the window for a moment; that is no leaving
    m_refusing = true;
    showMessage(why + QStringLiteral("！"));
    m_refusing = false;
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool CurrencyEdit::event(QEvent* e)
{
    // a window's key (F5 saves, F9 modifies ...) acts on what was typed:
    // shortcuts first see the override, keys of the window's own handler
    // pass through keyPressEvent. Text that is no number stops the key
    // here, as it stops Enter, which would move on to the next field.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && m_editing) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (isFunctionKey(k) || (isEnterKey(k) && e->type() == QEvent::KeyPress)) {
            if (!commitText()) {
                e->accept();
                if (e->type() == QEvent::KeyPress)
                    refuseTyped();
                return true;
            }
        }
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
    if (!commitText()) {
        // the text stays to be mended; it is refused once the focus has
        // settled, unless the window went (closed, another one active)
        if (m_refusing || e->reason() == Qt::ActiveWindowFocusReason || !window()->isVisible())
            return;
        auto* hold = new InputHold(this);
        QTimer::singleShot(0, this, [this, hold] {
            delete hold;
            if (m_editing && isVisible() && !holdsNumber())
                refuseTyped();
        });
        return;
    }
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

QString qtyText(double value)
{
    const int d = qtyDecimals;
    const QString shown = inRange(d) ? formatFloat(qtyFormat(d), value) : QString();
    if (!shown.isEmpty())
        return shown;
    // the columns' format of no decimals leaves a nought blank
    return sqlnum::plain(roundTo(value, d < 0 ? 0 : qMin(d, 15)));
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
    // a total reads by its thousands as the amounts beside it do
    if (inRange(qtyDecimals))
        setSum(grid, field, summaryFormat(qtyDecimals));
}

void setMoneyColumnBanded(DataGrid* grid, const QString& field) { setMoneyColumn(grid, field); }

void setAmountSummaryBanded(DataGrid* grid, const QString& field)
{
    if (inRange(amountDecimals))
        setSum(grid, field, summaryFormat(amountDecimals));
}

void setQtyColumnBanded(DataGrid* grid, const QString& field) { setQtyColumn(grid, field); }
void setQtySummaryBanded(DataGrid* grid, const QString& field) { setQtySummary(grid, field); }
