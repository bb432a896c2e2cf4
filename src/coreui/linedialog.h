#pragma once
#include "core/dockinds.h"
#include "core/docservice.h"
#include "coreui/gridtools.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class CurrencyEdit;
class DataGrid;
class TF_DocFrame;
namespace db { class Dataset; }

// The earlier lines of a goods a line dialog shows: columns, the statement
// (:g the goods; %1 takes partyCondition, with :s the party, when byParty
// answers true) and the dataset.
struct LineHistory {
    QList<DocColumn> columns;
    QString sql;
    QString partyCondition;
    bool (*byParty)() = nullptr;
    db::Dataset* list = nullptr;   // none: the dialog shows no history
    // What a double-click on an earlier line copies into the dialog: its
    // price, or its price and quantity.
    enum class Takes { Nothing, Price, PriceAndQty } takes = Takes::Nothing;
    QString priceField, qtyField;
    // The last ten approved purchases (of the supplier with cs_employ on).
    static LineHistory purchases();
    // The last twenty approved sales (of the customer unless cs_activate is off).
    static LineHistory sales();
    // The kind's: purchases for receipts and returns, sales for sales;
    // none for the others (stocktakes and transfers show no history).
    static LineHistory of(const DocKindDef& k);
};

// The one-line dialog: one goods with its data, price, quantity, amount,
// remark and its history of the kind.
class TF_LineDialog : public QDialog {
    Q_OBJECT
public:
    TF_LineDialog(const QString& caption, bool amountEdit, QWidget* parent = nullptr,
                  const LineHistory& history = LineHistory::purchases());

    QLabel *gsn, *gname, *ggname, *dwname, *colorname, *gbz, *gsccs, *gkc, *gscjj;
    QLabel *lcolor, *lscjj, *lprice, *lnote;   // captions the kinds change or hide
    CurrencyEdit* tgpjjj;
    CurrencyEdit* tsl;
    CurrencyEdit* tzje = nullptr;
    QLineEdit* tnote;
    DataGrid* cxGridView;
    QPushButton *btnOK, *btnCancel;
    QString seleLoading = QStringLiteral("0");
    QString seleCkSn;

    // Fills the goods labels, stock in the warehouse and the history (of
    // the party when cs_employ is on).
    void showGoods(const QString& goods, const QString& warehouse, const QString& party);
    // The goods' stock in the warehouse as showGoods read it (gkc shows it
    // formatted).
    double stockQty() const { return m_stockQty; }
    // showGoods for curGoodsSn in the warehouse and of the party of the
    // document the frame serves (its pending head's on the pending page);
    // the quantity box reads with the kind's sign from then on.
    void showServedGoods(TF_DocFrame* frame);
    // The sign a typed quantity keeps, and with it the total's: a price is
    // never below zero, so a total is not either while the quantity is not.
    void setQuantitySign(numberinput::Sign qty);
    // The amount the price and quantity (and the kind's rate) make.
    virtual double amount() const;
    void recomputeAmount();
    // The price, quantity and remark (none for an empty name) of the line
    // or staged row the dialog edits, the dataset at its row.
    void fillFrom(db::Dataset& q, const QString& price, const QString& qty,
                  const QString& remark = QStringLiteral("t_ph"));

    Q_INVOKABLE virtual void FormActivate() = 0;
    virtual void btnOKClick() = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // A total the clerk typed moves the price: total ÷ quantity.
    virtual void workBackFrom(double total);
    // Sets a box from a typed total, which stays as typed where the dialog
    // writes the total as its amount (a price or rate rounded to its box
    // would otherwise make another total).
    void setKeepingTotal(CurrencyEdit* box, double value);
    // The dialog writes the total box as the line's amount: a total typed
    // moves the price and stays as typed. Otherwise (receipts) the price
    // moved makes the total.
    bool m_writesTypedTotal = false;
    // Once an earlier line's price is taken, a typed total no longer moves
    // it, until the dialog opens again.
    bool historyTaken() const { return m_historyTaken; }
    // Whether the book can keep the line (docs::lineRefusal: a typed figure
    // or the amount they make beyond its range); shows why when not. The
    // dialogs check their line with it before they write or stage it.
    bool lineFits(const DocKindDef& k, const docs::Line& line);

private:
    // F5 and 确定: nothing is taken while a number edit holds a text that
    // is no number.
    void confirm();

    LineHistory m_history;
    double m_stockQty = 0;
    bool m_historyTaken = false;
    bool m_keepTotal = false;
};
