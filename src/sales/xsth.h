#pragma once
#include "sales/spxs.h"

// The customer return window (kind XT, "顾客退货"): goods a customer brings
// back, entered like a sale (barcode at the customer's price, the sales
// picker and line dialog without their stock checks), saved pending or
// approved at once, the amounts owed to the customer recorded on the
// account. A sale chosen on the sales window's query page (zdthDocNo) is
// copied whole, discount line included.
class TF_Xsth : public TF_Spxs {
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget* parent = nullptr);
    static DocKind describe();   // xsth_kind.cpp

    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void setButtons() override;
    bool checkDj(const QString& number) override;
    void setShspList() override;
    bool setPrinPara(const QString& number, const QString& flag) override;
    // Starts the return as a copy of the sale; false when it is not found
    // or the operator does not return it again.
    bool copySale(const QString& sale);

    QString returnedSale;   // the sale copied whole into this return
};
