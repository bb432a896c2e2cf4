/*
 * Sets the query, dialogs and extra quote button that turn the shared party list into the customer
 * list.
 */
#pragma once
#include "masterdata/partylist.h"

// The customer list "客户信息", with the quotes of a customer.
class TF_Khgl : public PartyList {
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget* parent = nullptr);
    QPushButton* btnQuote;   // 报价
    void btnImportClick() override;
    void btnQuoteClick();

protected:
    QDialog* addDialog() override;
    QDialog* modiDialog() override;
    QDialog* searchDialog() override;
    QString listSql() const override
    {
        // The inner join drops customers whose kt_sn has no type row; ktname is the type's present
        // name beside a.kt_name, the customer's copy.
        return QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b "
                              "where a.kt_sn=b.kt_sn order by a.id");
    }
    QString typeField() const override { return QStringLiteral("kt_name"); }
};
