#pragma once
#include "coreui/linedialog.h"
#include "platform/db/dataset.h"
#include "production/deptpicker.h"

class TF_Scrk;

// The production window served now: the rework window while it or its
// pending page has the pickers, else the receipt window.
TF_Scrk* servedProductionWindow();

// The goods picker of production receipts and rework ("添加商品"): every
// goods at its average cost for a receipt; for rework the goods an approved
// receipt brought into the served warehouse that still has a stock row.
class TF_Scrk_Add : public TF_DeptPicker {
    Q_OBJECT
public:
    explicit TF_Scrk_Add(QWidget* parent = nullptr);
    void loadGoods() override;
    QString sortExpression(const QString& field) const override;
    // Stages one goods: quantity 1 at its average cost.
    void AddGoods(const QString& goods);

protected:
    void addWithDefaultQuantity(db::Dataset& q) override { AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString()); }
    QString addMode() const override { return QStringLiteral("scrk_add"); }
};

// The line dialog ("生产入库商品设置" / "生产退库商品设置"): cost, quantity,
// amount and remark of one goods.
class TF_Scrk_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
