#pragma once
#include "coreui/dockind.h"

// What every department document's descriptor holds alike: the kind, its
// keys and windows, the department as the party, a single total, the
// pending page's captions and the menus of the pending and query pages.
DocKind departmentKind(const QString& key, const QString& entryKey, const QString& pendingKey);

// The query views requisitions and department returns share (one table,
// told apart by ly_flag): 单据表 with its lines, 汇总表 per department and
// goods with the lines summed, 明细表 of the ledger rows.
QList<DocKind::QueryView> requisitionViews(bool returns);
