#pragma once
#include "masterdata/namelist.h"

// "客户类型修改": renames the type on which Q_Khtype stands.
class TF_Khgl_Type_Sele : public NameAddBase {
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget* parent = nullptr);
    void FormActivate();
    void btnSaveClick() override;

private:
    QString m_oldName;
};
