#include "finance/registerwindow.h"

#include <stdexcept>

namespace {

QList<DocColumn> columnsOf(bool receipt, const QString& partyName, const QString& partyWord, const QString& amountWord,
                           const QString& payWord)
{
    using C = DocColumn;
    QList<C> cols{{QStringLiteral("单据编号"), QStringLiteral("gl_djh"), 120, C::Text, C::Count},
                  {QStringLiteral("开单日期"), QStringLiteral("k_rq"), 90},
                  {partyWord + QStringLiteral("名称"), partyName, 160}};
    if (receipt)
        cols << C{amountWord, QStringLiteral("k_sfje"), 90, C::Money, C::Sum}
             << C{QStringLiteral("抹零金额"), QStringLiteral("k_mlje"), 80, C::Money, C::Sum}
             << C{payWord, QStringLiteral("k_fkfs"), 80};
    else
        cols << C{amountWord, QStringLiteral("k_yfje"), 90, C::Money, C::Sum};
    cols << C{QStringLiteral("审核"), QStringLiteral("k_check"), 45} << C{QStringLiteral("经办人"), QStringLiteral("u_name"), 70}
         << C{QStringLiteral("操作员"), QStringLiteral("a_name"), 70} << C{QStringLiteral("备注"), QStringLiteral("k_note"), 200};
    return cols;
}

QList<RegisterWindowKind> build()
{
    RegisterWindowKind ys{.key = QStringLiteral("YS"),
                          .caption = QStringLiteral("应收款登记"),
                          .windowName = QStringLiteral("TF_Yskdj"),
                          .party = PartyType::Customer,
                          .approveRight = 7,
                          .columns = columnsOf(false, QStringLiteral("kh_name"), QStringLiteral("客户"),
                                               QStringLiteral("应收金额"), {}),
                          .listTemplate = QStringLiteral("yskdjb"),
                          .listDataset = QStringLiteral("yskdj"),
                          .docTemplate = QStringLiteral("ysyfysk"),
                          .addCaption = QStringLiteral("增加应收款"),
                          .modifyCaption = QStringLiteral("修改应收款"),
                          .amountLabel = QStringLiteral("应收金额："),
                          .balanceLabel = QStringLiteral("应收金额："),
                          .printAddsPending = true};
    RegisterWindowKind yf = ys;
    yf.key = QStringLiteral("YF");
    yf.caption = QStringLiteral("应付款登记");
    yf.windowName = QStringLiteral("TF_Yfkdj");
    yf.party = PartyType::Supplier;
    yf.approveRight = 9;
    yf.columns = columnsOf(false, QStringLiteral("ghs_name"), QStringLiteral("供货商"), QStringLiteral("应付金额"), {});
    yf.listTemplate = QStringLiteral("yfkdjb");
    yf.listDataset = QStringLiteral("yfkdj");
    yf.docTemplate = QStringLiteral("ysyfyfk");
    yf.addCaption = QStringLiteral("增加应付款");
    yf.modifyCaption = QStringLiteral("修改应付款");
    yf.amountLabel = yf.balanceLabel = QStringLiteral("应付金额：");

    RegisterWindowKind sk = ys;
    sk.key = QStringLiteral("SK");
    sk.caption = QStringLiteral("收款登记");
    sk.windowName = QStringLiteral("TF_Ysksk");
    sk.approveRight = 8;
    sk.columns = columnsOf(true, QStringLiteral("kh_name"), QStringLiteral("客户"), QStringLiteral("收款金额"),
                           QStringLiteral("收款方式"));
    sk.keepsKeyOnOpening = true;
    sk.listTemplate = QStringLiteral("ysksk");
    sk.listDataset = QStringLiteral("ysksk");
    sk.docTemplate = QStringLiteral("ysyfskd");
    sk.addCaption = QStringLiteral("增加收款");
    sk.modifyCaption = QStringLiteral("修改收款");
    sk.amountLabel = QStringLiteral("收款金额：");
    sk.printAddsPending = false;

    RegisterWindowKind fk = yf;
    fk.key = QStringLiteral("FK");
    fk.caption = QStringLiteral("付款登记");
    fk.windowName = QStringLiteral("TF_Yfkfk");
    fk.approveRight = 10;
    fk.columns = columnsOf(true, QStringLiteral("ghs_name"), QStringLiteral("供货商"), QStringLiteral("付款金额"),
                           QStringLiteral("付款方式"));
    fk.listTemplate = QStringLiteral("fkdjb");
    fk.listDataset = QStringLiteral("yfkfk");
    fk.docTemplate = QStringLiteral("ysyffkd");
    fk.addCaption = QStringLiteral("增加付款");
    fk.modifyCaption = QStringLiteral("修改付款");
    fk.amountLabel = QStringLiteral("付款金额：");
    fk.printAddsPending = false;
    return {ys, sk, yf, fk};
}

}  // namespace

const RegisterWindowKind& RegisterWindowKind::of(const QString& key)
{
    static const QList<RegisterWindowKind> kinds = build();
    for (const RegisterWindowKind& k : kinds)
        if (k.key == key)
            return k;
    throw std::out_of_range("no register window " + key.toStdString());
}
