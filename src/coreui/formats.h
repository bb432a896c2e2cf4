#pragma once
#include "core/figureformats.h"
#include "core/numberinput.h"

#include <QLineEdit>
#include <QString>
#include <optional>

class DataGrid;

// Display formats of money and quantities, read from the login state
// (amountDecimals, qtyDecimals, sysParams.cs_jews, sysParams.cs_hbfh) at
// the moment of the call: windows call the setters from their activation
// handler, so a changed setting shows the next time a window is activated.

// The format texts for d decimals: core/figureformats.h (moneyFormat,
// qtyFormat, summaryFormat), shared with the prints.

// A money or quantity edit: the value typed in plain digits while it has
// the focus, shown in its display format otherwise. The maximum length
// limits what is typed, not the formatted text.
// value() is what the edit shows: while it has the focus, the typed text
// (rounded to the decimal places; an empty text reads 0). The typed text is
// taken (valueChanged) when the edit is left, on Enter and on a function
// key before the window acts on it (F5 saves what was typed). Entering the
// edit selects its text, by key or by click, so typing replaces it.
// A text that is no number the book can keep ("abc", "1e20") is never read
// as one: value() stays the value last taken, and where the text would be
// taken the reason is shown, the text kept and selected and the focus kept
// in the edit. Enter and the function key go no further (F5 saves
// nothing); a click that left the edit is held until the reason is shown.
// A window whose edits are left by other means (deactivated, an action
// without the focus) asks refuseUnread before it acts.
// The sign (setSign) is the figure's own: a price, cost or amount paid is
// never below zero, and a typed "-3" is refused so, with its reason, as a
// text that is no number. What the window sets keeps its sign. A window
// that says in its own words why a figure may not be none (a line dialog's
// quantity) takes a typed 0 from the box (setZeroSaidByWindow) and refuses
// it itself; the box still refuses the wrong sign.
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    // When an edit of the window holds a text it cannot read, shows why in
    // it as above and answers true: the window must not act.
    static bool refuseUnread(QWidget* window);

    double value() const;
    // Whether the text shown reads as a number (always, while not typing).
    bool holdsNumber() const;
    void setValue(double value);
    int decimalPlaces() const { return m_decimals; }
    void setDecimalPlaces(int decimals);
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format);
    int editMaxLength() const { return m_maxLength; }
    void setEditMaxLength(int length);
    numberinput::Sign sign() const { return m_sign; }
    void setSign(numberinput::Sign sign) { m_sign = sign; }
    void setZeroSaidByWindow(bool windowSays) { m_zeroSaidByWindow = windowSays; }
    // A figure with a bound of its own below the book's (a percentage)
    // refuses a typed number above it as one of the wrong sign.
    void setLargest(double largest) { m_largest = largest; }
    // The unit the display format shows after the number ("%"): typed with
    // it, the number is read without it.
    void setUnit(const QString& unit) { m_unit = unit; }

signals:
    void valueChanged(double value);

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool commitText();
    void refuseTyped();
    void showValue();
    QString plainText() const;
    std::optional<double> typedValue(QString* why = nullptr) const;
    int places() const;

    double m_value = 0;
    int m_decimals = 2;
    int m_maxLength = 15;
    numberinput::Sign m_sign = numberinput::Sign::Any;
    bool m_zeroSaidByWindow = false;
    double m_largest = numberinput::kLargest;
    QString m_unit;
    QString m_format;
    bool m_editing = false;
    bool m_selectOnRelease = false;
    bool m_refusing = false;
};

// Edits: decimal places and maximum length (d + 13) always, the display
// format only when d is 0..6.
void setMoneyEdit(CurrencyEdit* edit);
void setQtyEdit(CurrencyEdit* edit);

// An amount for a label ("应付金额：" beside it): the money edits' format
// of the moment (amountDecimals, cs_hbfh), e.g. "￥1,288.60"; plain digits
// rounded to amountDecimals when those are outside 0..6.
QString amountText(double value);
// The same without the currency sign ("1,288.60"), for a label that names
// its unit after the amount.
QString plainAmountText(double value);
// A quantity for a label ("当前库存：" beside it) as the quantity columns
// show it (qtyDecimals), e.g. "10.00"; none is "0", never blank.
QString qtyText(double value);

// Grid columns (by field). A format is set only when the decimals are
// 0..6; otherwise the column keeps what it had. The summary setters put a
// sum under the column in the summary format.
void setMoneyColumn(DataGrid* grid, const QString& field);
void setAmountSummary(DataGrid* grid, const QString& field);     // decimals of cs_jews
void setQtyColumn(DataGrid* grid, const QString& field);
void setQtySummary(DataGrid* grid, const QString& field);
// The banded grids of the original; here the same grid. The banded amount
// summary takes amountDecimals, not cs_jews.
void setMoneyColumnBanded(DataGrid* grid, const QString& field);
void setAmountSummaryBanded(DataGrid* grid, const QString& field);
void setQtyColumnBanded(DataGrid* grid, const QString& field);
void setQtySummaryBanded(DataGrid* grid, const QString& field);
