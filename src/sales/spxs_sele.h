#pragma once
#include "coreui/linedialog.h"

#include <functional>

class QLabel;
class QPushButton;

// The line dialog of sale lines ("商品信息(商品销售)") and, for another
// window, of customer-return lines: the price proposed for the customer,
// quantity, discount rate, remark and cost; refuses a quantity not above
// zero, a rate not above zero or below the minimum discount, asks about
// short stock and a discounted price below cost. editMode says which line
// it serves: <entry>_add a new basket row, <entry>_modi a basket row,
// <entry> an entry line, <entry>_modish a line of the pending document.
class TF_Spxs_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele(QWidget* parent = nullptr);
    TF_Spxs_Sele(const QString& caption, std::function<TF_DocFrame*()> frame, bool checksStock, QWidget* parent);
    CurrencyEdit* tdzl;   // discount rate
    CurrencyEdit* tcbj;   // cost
    QLabel* lzhj;         // discounted price
    QLabel *ldzl, *lcbj;
    QPushButton* btnSpsj;   // grade prices
    QString customer, warehouse, date;   // of the served document

    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
    // the amount from price × rate × quantity, and the discounted price
    void setLabelCaption();
    // the discounted price: the amount over the quantity, in money
    void showDiscountedPrice();
    double amount() const override;

protected:
    std::function<TF_DocFrame*()> m_frame;
    bool m_checksStock = true;
    bool m_gift = false;   // gift dialogs: price 0, the gift marker
    // why a quantity of none is refused, in the dialog's own words
    QString m_noQuantity = QStringLiteral("数量不能为0，重新输入！");
    void writeLine(double price, double qty, double rate, double cost);
    // The amount the line is written with: the total box's, a total typed
    // as typed (price × quantity × rate then agrees with it within the
    // rounding of the rate, or of the price, worked back from it).
    double writtenAmount() const;
    // A typed total moves the rate where line discounts are on, else the
    // price; the total stays the amount.
    void workBackFrom(double total) override;
};
