#pragma once
#include "platform/ui/keyedcombo.h"

#include <QComboBox>
#include <QString>

// Fill routines for combo boxes from a table. Every one clears the combo
// first. Keyed items carry a TMyObject with the record's code (see
// platform/ui/keyedcombo.h); "-1" marks the extra "all" item. Table,
// columns, order and filter are spliced into the statement unchanged:
// callers pass fixed names, never typed text. Database errors propagate.
// (The list combo box and the grid suite's combo box of the original are
// both QComboBox here; the two families of routines are kept by name.)

// Unkeyed, trimmed display texts; an empty item first when blankFlag is
// "1", then a caption item when a caption is given.
void fillCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
               const QString& orderColumn, const QString& blankFlag, const QString& caption);
void fillCxCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                 const QString& orderColumn, const QString& blankFlag, const QString& caption);

// On the account-set catalogue: the sets not forbidden, default first.
void fillAccountSetCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                         const QString& keyColumn, const QString& orderColumn);

// Caption item (key "-1") first when a caption is given.
void fillKeyedCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                    const QString& keyColumn, const QString& orderColumn, const QString& caption);
// filter carries its own keyword ("where u_jy=0"). Caption item (key "-1")
// last, and only when both the caption and the filter are not empty.
void fillKeyedComboWhere(QComboBox* combo, const QString& table, const QString& displayColumn,
                         const QString& keyColumn, const QString& orderColumn,
                         const QString& filter, const QString& caption);
// As fillKeyedComboWhere with the caption item first whenever a caption is given.
void fillKeyedComboWhereFirst(QComboBox* combo, const QString& table, const QString& displayColumn,
                              const QString& keyColumn, const QString& orderColumn,
                              const QString& filter, const QString& caption);
void fillKeyedStdCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                       const QString& keyColumn, const QString& orderColumn);
// The item 所有仓库 (key "-1") first only when the caption is exactly "所有仓库".
void fillWarehouseCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                        const QString& keyColumn, const QString& orderColumn,
                        const QString& filter, const QString& caption);

// The settlement choices of purchase ("cg") and sales ("xs") documents:
// index 0 "按实付款结算" (key "1"), index 1 the remainder to the account
// (key "2"). Heads store the index.
void fillSettlementCombo(QComboBox* combo, const QString& kind);

// The key of the item at index (callers pass the current index). An index
// outside the list throws std::out_of_range; an unkeyed item answers "".
QString getComboKey(const QComboBox* combo, int index);
QString getCxComboKey(const QComboBox* combo, int index);
