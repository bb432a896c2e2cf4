#pragma once
#include "shell/admin_add.h"

// 修改操作员: edits the current row of Q_Admin.
class TF_Admin_Modi : public OperatorDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Modi(QWidget* parent = nullptr);

    QCheckBox* chkJy;
    QString rowId;

public slots:
    void FormActivate();
    void btnOKClick() override;
};
