#pragma once
#include "production/deptpicker.h"

// The goods picker of requisitions ("领用商品添加"): the goods with a stock
// row in the served warehouse, at their cost.
class TF_Bmly_Add : public TF_DeptPicker {
    Q_OBJECT
public:
    explicit TF_Bmly_Add(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void loadGoods() override;
    QString sortExpression(const QString& field) const override;
    // Adds one goods with quantity 1 at its cost; stock is its row's kc_sl.
    void AddGoods(const QString& goods, double stock);
    // The date the served document's cost is read at.
    QString servedDate() const;

    QString shortageAnswer;

protected:
    void addWithDefaultQuantity(db::Dataset& q) override;
    QString addMode() const override { return QStringLiteral("bmly_add"); }
    void beginPick() override { shortageAnswer.clear(); }
};
