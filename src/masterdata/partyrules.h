#pragma once
#include <QString>
#include <QStringList>

// What suppliers and customers share: their table and columns, the opening
// payable or receivable, the business test before a delete, and the
// carrying of a new name into the stock ledger.
struct PartyKind {
    QString type;          // k_type of the ledger: "ghs" / "kh"
    QString table;         // "jxc_ghsxx" / "jxc_khxx"
    QString prefix;        // column prefix "ghs_" / "kh_"
    QString noun;          // "供货商" / "客户"
    QString docKind;       // "YF" / "YS"
    QString openingText;   // "期初应付款" / "期初应收款"
    QStringList ledgerFlags;   // stock-ledger kinds whose counter-party is this kind
    QStringList docTables;     // document heads naming the party by code
    int noteLimit;             // characters of the note that are stored
    QString col(const char* name) const { return prefix + QLatin1String(name); }
    bool customer() const { return type == QLatin1String("kh"); }
};
const PartyKind& supplierKind();
const PartyKind& customerKind();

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

// Stores a new party with its opening balance (when the amount is not 0)
// in one transaction and answers its code.
QString addParty(const PartyKind& kind, const PartyInput& in);
// Stores the changes of the party with that code in one transaction. With
// amountEditable the opening rows take the amount and the balances are
// chained again; a changed name is carried into the party's own ledger rows.
void modifyParty(const PartyKind& kind, const QString& code, const PartyInput& in, bool amountEditable);

// Replaces the party's opening rows by a register row approved at once and
// its copy in the ledger, and chains the balance again. employeeSn goes to
// u_sn, note to k_note.
void writeOpeningBalance(const PartyKind& kind, const QString& code, double amount,
                         const QString& employeeSn, const QString& note);

// Why the party cannot be deleted: the first document or ledger row other
// than its opening balance that names it ("采购进货单 CJ..." style), empty
// when there is none.
QString partyBusiness(const PartyKind& kind, const QString& code);
// Deletes the party with its opening register and ledger rows.
void deleteParty(const PartyKind& kind, const QString& code);

// Carries a new name into the stock-ledger rows whose counter-party is that
// party: matched by code and by the kinds of document it can be the
// counter-party of, never by name alone.
void renamePartyInLedger(const PartyKind& kind, const QString& code, const QString& newName);
// The latest ledger text of the party (k_djtxt of its newest row).
QString latestLedgerText(const PartyKind& kind, const QString& code);
