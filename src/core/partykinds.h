#pragma once
#include "core/dockinds.h"

#include <QString>
#include <QStringList>

// The counter-parties of documents as master data keeps them: their table
// and columns, their balance ledger type and the ledger kinds they appear
// in. One row per PartyType other than None.
struct PartyKind {
    PartyType party;
    QString type;          // k_type of the balance ledger: "ghs" / "kh"; empty: no balances
    QString table;         // "jxc_ghsxx" / "jxc_khxx" / "jxc_dept"
    QString prefix;        // column prefix "ghs_" / "kh_" / "de_"
    QString noun;          // "供货商" / "客户" / "部门"
    QString docKind;       // "YF" / "YS"
    QString openingText;   // "期初应付款" / "期初应收款"
    QStringList ledgerFlags;   // stock-ledger kinds whose counter-party is this kind
    QStringList docTables;     // document heads naming the party by code
    int noteLimit = 0;         // characters of the note that are stored
    QString col(const char* name) const { return prefix + QLatin1String(name); }
    bool customer() const { return party == PartyType::Customer; }
    // ledgerFlags as the list of an "in (...)" condition: 'cj','ct'
    QString ledgerFlagsSql() const;
};
const PartyKind& supplierKind();
const PartyKind& customerKind();
const PartyKind& departmentKind();
// The kind of a document's counter-party; nullptr for PartyType::None.
const PartyKind* partyKindOf(PartyType party);
