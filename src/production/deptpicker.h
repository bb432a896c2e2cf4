#pragma once
#include "coreui/basket.h"

class GoodsClassTree;

// The goods pickers of the department documents: the whole list or the
// goods of a class, "记录数：" and the count under the first columns; picked
// rows are staged at once when several are selected (or on a double-click
// with cs_tmzdsc), else through the line dialog in the kind's mode.
class TF_DeptPicker : public TF_BasketPicker {
    Q_OBJECT
public:
    explicit TF_DeptPicker(const Options& o, QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void showGoodsCount() override;
    void btnSeleClick() override;
    void AutoSelect() override;

    GoodsClassTree* DBTreeView;

protected:
    // A kind stages a row at once in addWithDefaultQuantity.
    // The line dialog's mode and the key it is handed (curGoodsSn) for the row.
    virtual QString addMode() const = 0;
    virtual QString rowKey(db::Dataset& q) const;
    // The line dialog for the row the pick stands on, under the kind's key.
    void pickOne(const QString& goods) override;
};
