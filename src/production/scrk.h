#pragma once
#include "production/deptdoc.h"

// The production receipt window (kind SC): finished goods a department
// delivers into a warehouse at the cost entered. Its twin TF_Sctk (kind ST)
// sends defective goods back to a department for rework; both are the
// department document frame driven by describe().
class TF_Scrk : public TF_DeptDoc {
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget* parent = nullptr);
    static DocKind describe(bool rework);   // scrk_kind.cpp
    bool isRework() const { return def().key == QLatin1String("ST"); }
    Q_INVOKABLE void FormActivate() override;
    // The document type the query views show: "入库单", "退库单".
    QVariantMap queryFilterValues() const override;

protected:
    TF_Scrk(bool rework, QWidget* parent);
    double scannedPrice(const QString& goods) const override;
};

class TF_Sctk : public TF_Scrk {
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget* parent = nullptr);
};
