/*
 * Declares the supplier version of PartyList, which supplies the query, the type field and the
 * dialogs through overrides, while the common list behaviour stays in the base.
 */
#pragma once
#include "masterdata/partylist.h"

// The supplier list "供货商信息".
class TF_Ghsgl : public PartyList {
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget* parent = nullptr);
    void btnImportClick() override;

protected:
    QDialog* addDialog() override;
    QDialog* modiDialog() override;
    QDialog* searchDialog() override;
    QString listSql() const override { return QStringLiteral("select * from jxc_ghsxx order by id"); }
    QString typeField() const override { return QStringLiteral("gt_name"); }
};
