/*
 * Adds a key search to the inherited list window and overrides its save and delete.
 */
#pragma once
#include "masterdata/partytypes.h"

// Regions ("所属地区设置").
class TF_Zone : public TypeListWindow {
    Q_OBJECT
public:
    explicit TF_Zone(QWidget* parent = nullptr);
    QLineEdit* tkey;
    void FormActivate();
    void btnOKClick() override;
    void btnDelClick() override;
    void searchKeys();
};
