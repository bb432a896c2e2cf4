#pragma once
#include "masterdata/partyedit.h"

// "客户查找": hands its six criteria to the customer list.
class TF_Khgl_Search : public PartySearch {
    Q_OBJECT
public:
    explicit TF_Khgl_Search(QWidget* parent = nullptr) : PartySearch(customerKind(), parent) {}

protected:
    PartyList* listWindow() override;
};
