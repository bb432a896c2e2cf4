/*
 * Ties the inherited import dialog to the supplier kind.
 */
#pragma once
#include "masterdata/partyimport.h"

// "导入供货商信息".
class TF_Ghsgl_Import : public PartyImport {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Import(QWidget* parent = nullptr) : PartyImport(supplierKind(), parent) {}
};
