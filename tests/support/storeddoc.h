#pragma once
#include "core/dockinds.h"

#include <QList>
#include <QString>

// A document of any kind written straight into the book as a pending head
// with its lines, in the columns its kind row names, for the tests that walk
// every kind (approve it with postApproval when it should be approved).
// Fixed: status 0 (pending), party "100001", second warehouse "100002",
// handler "100001", entered by admin, settlement 1, discount 0.
struct StoredLine {
    QString goods;                     // "G001"
    double qty = 0, price = 0, amount = 0;
    double bookQty = 0;                // stocktakes: the book quantity counted against
};
struct StoredDoc {
    QString date;                      // "2026-03-15"
    QString note;
    double due = 0, paid = 0;          // where the head keeps them
    QList<StoredLine> lines;
    QString warehouse = QStringLiteral("100001");
};
// Values bound, as the program writes them.
void storeDocument(const DocKindDef& k, const QString& number, const StoredDoc& d);
