/*
 * Binds the shared party import dialog to the customer kind.
 */
#pragma once
#include "masterdata/partyimport.h"

// "导入客户数据".
class TF_Khgl_Import : public PartyImport {
    Q_OBJECT
public:
    explicit TF_Khgl_Import(QWidget* parent = nullptr) : PartyImport(customerKind(), parent) {}
};
