/*
 * Defines the three kinds of counter-party as constant records and finds the record for a
 * PartyType. Master data code takes table names, column prefixes and balance types from these
 * records. The ledger kinds are collected from the document kinds, then quoted by ledgerFlagsSql
 * for use in a condition.
 */
#include "core/partykinds.h"

namespace {

// The ledger kinds come from the table of document kinds, so a kind added
// there is renamed and guarded with its party without a second list.
QStringList flagsOf(PartyType party)
{
    QStringList out;
    for (const DocKindDef* k : dockinds::all())
        if (k->party == party)
            out << k->flag;
    return out;
}

}  // namespace

// The quotes are added without escaping, so a flag must not contain one itself. No flags give an
// empty text.
QString PartyKind::ledgerFlagsSql() const
{
    QStringList out;
    for (const QString& f : ledgerFlags)
        out << QLatin1Char('\'') + f + QLatin1Char('\'');
    return out.join(QLatin1Char(','));
}

const PartyKind& supplierKind()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The values are positional and must follow the order of the members in PartyKind.
    static const PartyKind k{PartyType::Supplier,
                             QStringLiteral("ghs"),
                             QStringLiteral("jxc_ghsxx"),
                             QStringLiteral("ghs_"),
                             QStringLiteral("供货商"),
                             QStringLiteral("YF"),
                             QStringLiteral("期初应付款"),
                             flagsOf(PartyType::Supplier),
                             {QStringLiteral("jxc_jhd"), QStringLiteral("jxc_thd"), QStringLiteral("jxc_scrkd")},
                             64};
    return k;
}

const PartyKind& customerKind()
{
    static const PartyKind k{PartyType::Customer,
                             QStringLiteral("kh"),
                             QStringLiteral("jxc_khxx"),
                             QStringLiteral("kh_"),
                             QStringLiteral("客户"),
                             QStringLiteral("YS"),
                             QStringLiteral("期初应收款"),
                             flagsOf(PartyType::Customer),
                             {QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_plan")},
                             200};
    return k;
}

const PartyKind& departmentKind()
{
    // Departments have no balances, so type, document kind and opening text are empty; the balance
    // routines have nothing to match for them.
    static const PartyKind k{PartyType::Department,
                             QString(),
                             QStringLiteral("jxc_dept"),
                             QStringLiteral("de_"),
                             QStringLiteral("部门"),
                             QString(),
                             QString(),
                             flagsOf(PartyType::Department),
                             {QStringLiteral("jxc_bmlyd"), QStringLiteral("jxc_scrkd")},
                             0};
    return k;
}

const PartyKind* partyKindOf(PartyType party)
{
    // There is no default branch, so a compiler can warn when a new PartyType is not handled here.
    switch (party) {
    case PartyType::Supplier:
        return &supplierKind();
    case PartyType::Customer:
        return &customerKind();
    case PartyType::Department:
        return &departmentKind();
    case PartyType::None:
        break;
    }
    return nullptr;
}
