#pragma once
#include "stock/stockdoc.h"

// The stocktake window (kind PD): the counted quantities of a warehouse
// replace its book stock at approval; the ledger keeps the difference.
class TF_Kcpd : public TF_StockDoc {
    Q_OBJECT
public:
    explicit TF_Kcpd(QWidget* parent = nullptr);
    static DocKind describe();   // kcpd_kind.cpp

    void updateBottomJe() override;
    void btnDelClick() override;
    void btnInOutClick();
    // Why the stocktake of the warehouse on the date is void: goods it
    // counts moved after that day (opening rows aside); empty when not.
    static QString voidReason(const QString& number, const QString& date, const QString& warehouse);
    // The book quantity and cost a count of the goods starts from: its stock
    // row in the warehouse, else nothing at the cost looked up for it on the
    // date (getCostPrice: its cost elsewhere), as approval prices it.
    static QPair<double, double> bookAndCost(const QString& goods, const QString& warehouse, const QString& date);
    // The line of the goods counted at counted against the book quantity
    // at its cost: the difference's amount (rounded with cs_zjews), the
    // book kept beside the count.
    static docs::Line countedLine(const QString& goods, double counted, double book, double cost);
    QString approvalRefusal(const QString& number, const QString& date) override;
    // Un-approves every business document dated after the latest approved
    // stocktake, newest first.
    void btnUnChkAllClick();

protected:
    // Not before a later stocktake of the warehouse, nor when goods it
    // counts moved after its date.
    QString saveRefusal() const override;
    QString goodsOfCode(const QString& code) const override;
    bool mayTakeOneMore(const QString& goods) override;
    // A line of the goods counted at its book quantity.
    docs::Outcome addScanned(const QString& goods) override;
    void headExtras(docs::Head& h) const override;
};
