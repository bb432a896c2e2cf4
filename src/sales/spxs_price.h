#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class CurrencyEdit;
class TF_Spxs_Sele;

// The grade-price chooser ("商品售价选择"): the goods' preset sale price and
// its five wholesale prices; the one chosen becomes the price of the line
// dialog that opened it (passFlag "spxs" the sales line dialog, otherwise
// the customer-return one).
class TF_Price : public QDialog {
    Q_OBJECT
public:
    explicit TF_Price(QWidget* parent = nullptr);
    QLabel *gsn, *gname;
    CurrencyEdit* prices[6];   // tspsj, tspsj1 .. tspsj5
    QPushButton* choose[6];    // btnSpsj, btnSpsj1 .. btnSpsj5
    QPushButton* btnExit;
    Q_INVOKABLE void FormActivate();
    // Puts price i into the opener's price and closes.
    void btnSpsjClick(int i);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TF_Spxs_Sele* opener() const;
};
