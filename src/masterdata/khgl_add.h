#pragma once
#include "masterdata/partyedit.h"

// "增加客户": a new customer with its opening receivable.
class TF_Khgl_Add : public PartyEdit {
    Q_OBJECT
public:
    explicit TF_Khgl_Add(QWidget* parent = nullptr) : PartyEdit(customerKind(), false, parent) {}
};
