#pragma once
#include "coreui/linedialog.h"
#include "platform/db/dataset.h"
#include "production/deptpicker.h"

class QLabel;
class QPushButton;

// The picker of department returns ("退回商品添加"): the outstanding lines
// of approved requisitions of the served warehouse and department, staged
// with what is left of each to return (ghs_sn the requisition line, t_zp its
// number).
class TF_Bmth_Add : public TF_DeptPicker {
    Q_OBJECT
public:
    explicit TF_Bmth_Add(QWidget* parent = nullptr);
    void loadGoods() override;
    void btnModiClick() override;
    QString sortExpression(const QString& field) const override;
    // Stages the requisition line of the goods list's current row with
    // what is left of it; nothing when nothing is.
    void addWithDefaultQuantity(db::Dataset& q) override;
    // Stages one requisition line.
    void stage(qint64 line, const QString& goods, const QString& requisition, double price, double qty,
               const QString& remark);
    // 整单退回: the rest of the current row's requisition into the entry
    // page's return.
    void btnZdthClick();

    QPushButton* btnZdth;

protected:
    QString addMode() const override { return QStringLiteral("bmth_add"); }
    // the requisition line's id
    QString rowKey(db::Dataset& q) const override { return q.fieldByName(QStringLiteral("id")).asString(); }
};

// The line dialog of department returns ("退回商品设置"): the quantity,
// cost and remark of one return line, at most what is left to return of its
// requisition line.
class TF_Bmth_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Bmth_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;

    QLabel* tlyxx;        // 领用单号, 领用数量, 已退回数
    qint64 requisitionLine = 0;
    QString requisition;
    double returnable = 0;
};
