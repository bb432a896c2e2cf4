#pragma once
#include "coreui/dockind.h"

// What every department document's descriptor holds alike: the kind, its
// keys and windows, the department as the party, a single total, the
// pending page's captions and the menus of the pending and query pages.
DocKind departmentKind(const QString& key, const QString& entryKey, const QString& pendingKey);

namespace db { class Dataset; }

// The entry page's menu of the kinds with a barcode panel: goods added,
// changed, deleted, the panel shown.
QList<DocKind::MenuItem> departmentEntryMenu();

// What a requisition and a department return describe alike (one table,
// told apart by ly_flag): keys, windows, reports, head fields, line and
// pending columns; the kind adds its own captions, hooks and query pages.
DocKind requisitionKind(bool returns);

// 单据表 of a department kind: the heads by the statement given, the
// lines of the selected one below.
DocKind::QueryView departmentDocuments(const DocKindDef& k, const QString& sql, const QList<DocKind::Column>& columns,
                                       const QList<DocKind::Column>& lineColumns, db::Dataset* list,
                                       db::Dataset* detail, const QString& report);

// 汇总表 of a department kind: quantity and amount per department and
// goods of its approved documents (signed: "m.sc_flag*" or empty), with
// the lines summed below the selected row (detailExtra: further values of
// those lines, over the line alias a).
DocKind::QueryView departmentSummary(const DocKindDef& k, const QString& sign, const QList<DocKind::Column>& columns,
                                     const QList<DocKind::Column>& detailColumns, const QString& detailExtra,
                                     db::Dataset* list, db::Dataset* detail, const QString& report);
// 明细表 of a department kind: its ledger rows (extra: further values).
DocKind::QueryView departmentLedger(const DocKindDef& k, const QList<DocKind::Column>& columns, const QString& extra,
                                    db::Dataset* list, const QString& report);

// The query views requisitions and department returns share (one table,
// told apart by ly_flag): 单据表 with its lines, 汇总表 per department and
// goods with the lines summed, 明细表 of the ledger rows.
QList<DocKind::QueryView> requisitionViews(bool returns);
