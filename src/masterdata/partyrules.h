#pragma once
#include "core/partykinds.h"

#include <QString>

// What the supplier and customer windows share: the add and modify
// writes, the business test before a delete. The party kinds themselves and
// the ledger writes that go with a party are core's (core/partykinds.h,
// core/masterledger.h).

// The fields of the add and modify dialogs as typed.
struct PartyInput {
    QString name;
    QString contact;
    QString tele;
    QString address;
    QString note;
    QString zone;
    QString typeName;      // as the type combo shows it
    QString typeSn;        // customers: the type code
    double amount = 0;     // opening payable or receivable
    bool isDefault = false;
    bool forbid = false;
};

// The columns the add and modify dialogs and the import write, cleaned as
// stored, so a party typed and the same party imported carry one name.
struct PartyCleaned {
    QString name, jm, contact, tele, address, note, zone, typeName;
};
PartyCleaned cleanParty(const PartyKind& kind, const PartyInput& in);
// The first field longer than is stored of it ("备注超过64个字符"), empty
// when all fit: an import refuses such a row rather than cut it.
QString partyTooLong(const PartyKind& kind, const PartyInput& in);

// Why the book cannot keep the opening balance (no number, or beyond what
// the book keeps), named as the dialogs name it; empty when it can. A
// balance owed the other way is below zero.
QString openingBalanceRefusal(const PartyKind& kind, double amount);
// Stores a new party with its opening balance (when the amount is not 0)
// in one transaction and sets code to its code. Answers the refusal,
// empty when stored; refused, nothing is written.
QString addParty(const PartyKind& kind, const PartyInput& in, QString* code = nullptr);
// Stores the changes of the party with that code in one transaction. With
// amountEditable the opening rows take the amount and the balances are
// chained again; a changed name is carried into the party's own ledger
// rows. Answers the refusal as addParty does.
QString modifyParty(const PartyKind& kind, const QString& code, const PartyInput& in, bool amountEditable);

// Why the party cannot be deleted: the first document or ledger row other
// than its opening balance that names it ("采购进货单 CJ..." style), empty
// when there is none.
QString partyBusiness(const PartyKind& kind, const QString& code);
// Deletes the party with its balance register and ledger rows, in one transaction.
void deleteParty(const PartyKind& kind, const QString& code);

// The latest ledger text of the party (k_djtxt of its newest row).
QString latestLedgerText(const PartyKind& kind, const QString& code);
