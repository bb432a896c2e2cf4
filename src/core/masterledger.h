#pragma once
#include "core/partykinds.h"

#include <QString>

// What master data carries into the stock ledger, the stock rows and the
// balance ledger: opening stock and balances, the rows that go with a
// deleted goods or party, and new names and codes. Each routine runs in one
// transaction (joining the caller's when one is open).

// --- balances

// Replaces the party's balance rows by an opening register row approved at
// once and its copy in the ledger, and chains the balance again.
// employeeSn goes to u_sn, note to k_note.
void writeOpeningBalance(const PartyKind& kind, const QString& code, double amount, const QString& employeeSn,
                         const QString& note);
// Gives the party's opening rows a new amount and chains every later
// balance again.
void setOpeningBalance(const PartyKind& kind, const QString& code, double amount);
// Deletes every register and ledger row of the party.
void deletePartyBalances(const PartyKind& kind, const QString& code);

// --- stock

// First of January five years before the current year ("2021-01-01" in
// 2026); after a period closing on or after it, the day after the closing.
QString openingStockDate();
// The goods' stock row in the warehouse (kc_sl = g_kc, kc_cbj = g_jj) and its
// opening-stock ledger row (kind qc, no document number, dated
// openingStockDate(), cost g_pjjj, value rounded to the total decimals).
// Both are written also for a quantity of 0.
void writeOpeningStock(const QString& goods, const QString& warehouseSn, const QString& warehouseName,
                       const QString& handler);
// Deletes the goods' ledger and stock rows.
void deleteGoodsStock(const QString& goods);

// Opening stock entered for a warehouse (the opening stock window). Each
// answers a refusal text, empty when done (a cost below zero is refused);
// each is one transaction that reads again what the window showed.
// The goods' stock row in the warehouse at qty and cost, its opening
// ledger row, and the goods' total stock raised and its prices set to the
// cost. Refused when the goods has a stock row there already.
QString openWarehouseStock(const QString& goods, const QString& warehouseSn, double qty, double cost);
// A new opening quantity and cost of the goods in the warehouse: the stock
// row, the opening ledger row, the goods' total and prices, the running
// figures of the later rows. Refused when it has no opening there, or
// when its opening lies in a closed period (a closing's carry-forward).
QString changeWarehouseOpening(const QString& goods, const QString& warehouseSn, double qty, double cost);
// The opening stock of each goods without a stock row in the warehouse
// (of the class, or all goods when classSn is empty) at qty and its preset
// purchase price (0 when it has none), all or nothing. Answers the number
// of goods opened.
int openWarehouseStockBatch(const QString& warehouseSn, const QString& classSn, double qty);
// Removes the goods' opening stock from the warehouse and logs it.
// Answers why it is kept, to follow the goods' name in a sentence ending
// "不能删除！": a document of the goods there (receipts and sales, saved or
// approved, and any posted row) by its number, or a stock a period closing
// carried forward; empty when removed.
QString deleteWarehouseOpening(const QString& goods, const QString& warehouseSn);

// --- names and codes the ledger copies

// The party's new name on the ledger rows whose counter-party it is:
// matched by code and by the kinds of document it can be the counter-party
// of, never by name alone.
void renamePartyInLedger(const PartyKind& kind, const QString& code, const QString& newName);
void renameWarehouseInLedger(const QString& code, const QString& newName);
// The texts of a goods its ledger rows copy.
struct GoodsTexts {
    QString name, unit, spec, colour;
};
// Each changed text replaces the old one on the goods' ledger rows (rows
// that carry another text keep it).
void renameGoodsInLedger(const QString& goods, const GoodsTexts& before, const GoodsTexts& now);
// A changed goods code on its ledger and stock rows.
void recodeGoodsInLedger(const QString& oldCode, const QString& newCode);
