/*
 * Works out the description of each of the four register windows and hands it out by key. build()
 * joins a row of kRows, which holds the window's own texts, names and right, with the
 * registers::Kind of the same key, which gives the side, its words and whether it is a receipt.
 * columnsOf() turns the same pair into the list's columns. RegisterWindowKind::of() keeps the
 * results, and an unknown key throws std::out_of_range.
 */
#include "finance/registerwindow.h"

#include "core/partykinds.h"

#include <stdexcept>

namespace {

// What differs between the register windows; the rest follows from the
// register kind (its side, its words, whether it is a receipt).
struct Row {
    const char* key;
    const char* caption;
    const char* windowName;
    int approveRight;
    const char* amountWord;      // "应收金额": the amount column and label
    // Empty for YS and YF; columnsOf() reads it in its receipt branch alone.
    const char* payWord;         // "收款方式": receipts' settlement column
    const char* listTemplate;
    const char* listDataset;
    const char* docTemplate;
    bool keepsKeyOnOpening;
};
const Row kRows[] = {
    {.key = "YS", .caption = "应收款登记", .windowName = "TF_Yskdj", .approveRight = 7, .amountWord = "应收金额",
     .payWord = "", .listTemplate = "yskdjb", .listDataset = "yskdj", .docTemplate = "ysyfysk", .keepsKeyOnOpening = false},
    {.key = "SK", .caption = "收款登记", .windowName = "TF_Ysksk", .approveRight = 8, .amountWord = "收款金额",
     .payWord = "收款方式", .listTemplate = "ysksk", .listDataset = "ysksk", .docTemplate = "ysyfskd", .keepsKeyOnOpening = true},
    {.key = "YF", .caption = "应付款登记", .windowName = "TF_Yfkdj", .approveRight = 9, .amountWord = "应付金额",
     .payWord = "", .listTemplate = "yfkdjb", .listDataset = "yfkdj", .docTemplate = "ysyfyfk", .keepsKeyOnOpening = false},
    {.key = "FK", .caption = "付款登记", .windowName = "TF_Yfkfk", .approveRight = 10, .amountWord = "付款金额",
     .payWord = "付款方式", .listTemplate = "fkdjb", .listDataset = "yfkfk", .docTemplate = "ysyffkd", .keepsKeyOnOpening = false},
};

// The reference points into the static table, so it stays valid for the whole run.
const Row& rowOf(const QString& key)
{
    for (const Row& r : kRows)
        if (key == QLatin1String(r.key))
            return r;
    throw std::out_of_range("no register window " + key.toStdString());
}

QList<DocColumn> columnsOf(const registers::Kind& k, const Row& r)
{
    using C = DocColumn;
    const QString amountWord = QString::fromUtf8(r.amountWord);
    QList<C> cols{{QStringLiteral("单据编号"), QStringLiteral("gl_djh"), 120, C::Text, C::Count},
                  {QStringLiteral("开单日期"), QStringLiteral("k_rq"), 90},
                  {k.partyWord + QStringLiteral("名称"), k.partyName, 160}};
    // A receipt has three columns here where the others have one: 3 + 3 + 4 = 10 in all against 3
    // + 1 + 4 = 8. The amount also comes from another field, k_sfje instead of k_yfje.
    if (k.receipt)
        cols << C{amountWord, QStringLiteral("k_sfje"), 90, C::Money, C::Sum}
             << C{QStringLiteral("抹零金额"), QStringLiteral("k_mlje"), 80, C::Money, C::Sum}
             << C{QString::fromUtf8(r.payWord), QStringLiteral("k_fkfs"), 80};
    else
        cols << C{amountWord, QStringLiteral("k_yfje"), 90, C::Money, C::Sum};
    cols << C{QStringLiteral("审核"), QStringLiteral("k_check"), 45} << C{QStringLiteral("经办人"), QStringLiteral("u_name"), 70}
         << C{QStringLiteral("操作员"), QStringLiteral("a_name"), 70} << C{QStringLiteral("备注"), QStringLiteral("k_note"), 200};
    return cols;
}

RegisterWindowKind build(const QString& key)
{
    const Row& r = rowOf(key);
    const registers::Kind& k = registers::kind(key);
    // Any type other than "ghs" counts as the customer side.
    const PartyType party = k.type == QLatin1String("ghs") ? PartyType::Supplier : PartyType::Customer;
    // receipts show the balance in the words of their side's registrations
    const Row& owed = rowOf(partyKindOf(party)->docKind);
    // The initializers have to follow the order in which the fields are declared. The amount and
    // balance labels can differ: SK has 收款金额： as its amount label, while a side whose docKind is
    // YS gets 应收金额： for the balance.
    return {.key = key,
            .caption = QString::fromUtf8(r.caption),
            .windowName = QString::fromUtf8(r.windowName),
            .party = party,
            .approveRight = r.approveRight,
            .columns = columnsOf(k, r),
            .keepsKeyOnOpening = r.keepsKeyOnOpening,
            .listTemplate = QString::fromUtf8(r.listTemplate),
            .listDataset = QString::fromUtf8(r.listDataset),
            .docTemplate = QString::fromUtf8(r.docTemplate),
            .addCaption = QStringLiteral("增加") + k.amountWord,
            .modifyCaption = QStringLiteral("修改") + k.amountWord,
            .amountLabel = QString::fromUtf8(r.amountWord) + QStringLiteral("："),
            .balanceLabel = QString::fromUtf8(owed.amountWord) + QStringLiteral("："),
            .printAddsPending = !k.receipt};
}

}  // namespace

const RegisterWindowKind& RegisterWindowKind::of(const QString& key)
{
    // Built at the first call and kept for the run, so callers may hold the returned reference. A
    // row added to kRows alone is not found here; its key has to be listed too.
    static const QList<RegisterWindowKind> kinds = {build(QStringLiteral("YS")), build(QStringLiteral("SK")),
                                                     build(QStringLiteral("YF")), build(QStringLiteral("FK"))};
    for (const RegisterWindowKind& k : kinds)
        if (k.key == key)
            return k;
    throw std::out_of_range("no register window " + key.toStdString());
}
