#include "sales/spxs_sele.h"

#include "coreui/basket.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "sales/spxs.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {
int amountDigits() { return isTrue(sysParams.cs_zjews) ? totalDecimals() : amountDecimals; }
}  // namespace

TF_Spxs_Sele::TF_Spxs_Sele(QWidget* parent)
    : TF_Spxs_Sele(QStringLiteral("商品信息(商品销售)"), [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); },
                   true, parent)
{
}

TF_Spxs_Sele::TF_Spxs_Sele(const QString& caption, std::function<TF_DocFrame*()> frame, bool checksStock,
                           QWidget* parent)
    : TF_LineDialog(caption, true, parent, LineHistory::sales()), m_frame(std::move(frame)), m_checksStock(checksStock)
{
    lprice->setText(QStringLiteral("参考售价："));
    lscjj->hide();
    gscjj->hide();
    auto* g = new QGridLayout;
    ldzl = new QLabel(QStringLiteral("打折率："));
    g->addWidget(ldzl, 0, 0);
    tdzl = new CurrencyEdit;
    tdzl->setObjectName(QStringLiteral("tdzl"));
    tdzl->setToolTip(QStringLiteral("1为不打折，0.8为打8折"));
    tdzl->setZeroSaidByWindow(true);   // "打折率错误" below
    // a rate has digits of its own, not the quantity's: 0.8333 of 15 × 2
    // makes the 25.00 typed as the total, 0.83 would make 24.90
    tdzl->setDecimalPlaces(4);
    tdzl->setEditMaxLength(6);
    tdzl->setDisplayFormat(QStringLiteral("0.0000;-0.0000"));
    g->addWidget(tdzl, 0, 1);
    auto* lzhjCaption = new QLabel(QStringLiteral("折后单价："));
    g->addWidget(lzhjCaption, 0, 2);
    lzhj = new QLabel;
    lzhj->setObjectName(QStringLiteral("lzhj"));
    g->addWidget(lzhj, 0, 3);
    captionFollows(lzhjCaption, lzhj);
    lcbj = new QLabel(QStringLiteral("成本价："));
    g->addWidget(lcbj, 1, 0);
    tcbj = new CurrencyEdit;
    tcbj->setObjectName(QStringLiteral("tcbj"));
    tcbj->setSign(numberinput::Sign::NotNegative);
    g->addWidget(tcbj, 1, 1);
    captionFollows(lcbj, tcbj);
    btnSpsj = new QPushButton(QStringLiteral("等级价"));
    btnSpsj->setObjectName(QStringLiteral("btnSpsj"));
    g->addWidget(btnSpsj, 1, 3, Qt::AlignRight);   // its own width, also alone in the row
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, g);
    setTabOrder(tsl, tgpjjj);
    setTabOrder(tgpjjj, tdzl);
    setTabOrder(tdzl, tzje);
    connect(tdzl, &CurrencyEdit::valueChanged, this, [this] { setLabelCaption(); });
    connect(tgpjjj, &CurrencyEdit::valueChanged, this, [this] { setLabelCaption(); });
    connect(tsl, &CurrencyEdit::valueChanged, this, [this] { setLabelCaption(); });
    connect(btnSpsj, &QPushButton::clicked, this, [this] {
        tgpjjj->setFocus();
        // the chooser writes back into the dialog of this window
        passFlag = m_frame()->kind().entryKey;
        Forms::showByClassName(QStringLiteral("TF_Price"));
        passFlag.clear();
    });
}

void TF_Spxs_Sele::setLabelCaption()
{
    if (seleLoading != QLatin1String("1"))
        recomputeAmount();
    showDiscountedPrice();
}

void TF_Spxs_Sele::showDiscountedPrice()
{
    const double qty = tsl->value();
    lzhj->setText(amountText(qty != 0 ? writtenAmount() / qty : tgpjjj->value() * tdzl->value()));
}

double TF_Spxs_Sele::amount() const
{
    // to the digits the total box shows and the line is written with: the
    // box then holds this amount, and no figure is worked back from its
    // rounding
    return roundTo(tgpjjj->value() * tdzl->value() * tsl->value(), lineAmountDecimals());
}

void TF_Spxs_Sele::workBackFrom(double total)
{
    const double price = tgpjjj->value(), qty = tsl->value(), rate = tdzl->value();
    // with line discounts the price asked stays and the total is its discount
    if (isTrue(sysParams.cs_jhzk) && price != 0 && qty != 0)
        setKeepingTotal(tdzl, total / (price * qty));
    else if (qty != 0 && rate > 0)
        setKeepingTotal(tgpjjj, total / (qty * rate));
    else
        return;
    // the total typed stays the amount: the rate (or price) is only the
    // nearest its box's digits make of it
    showDiscountedPrice();
}

void TF_Spxs_Sele::FormActivate()
{
    seleLoading = QStringLiteral("1");
    TF_DocFrame* w = m_frame();
    const bool pending = goodsAddFrom == w->kind().pendingKey;
    const DocKindDef& k = w->def();
    db::Dataset& h = F_DataModule->Q_Shdj;
    customer = pending ? h.fieldByName(k.headParty).asString() : *w->kind().partySource.current;
    warehouse = pending ? h.fieldByName(k.headWarehouse).asString() : w->warehouseKey();
    date = (pending ? h.fieldByName(k.headDate).asString() : w->docDate()).left(10);
    showGoods(curGoodsSn, warehouse, customer);
    // the total box reads a typed total to the digits it is written with
    tzje->setDecimalPlaces(lineAmountDecimals());
    // typed figures of the wrong sign are refused as a line's cells refuse them
    setQuantitySign(docs::lineFieldSign(k, docs::LineField::Qty));
    tdzl->setSign(docs::lineFieldSign(k, docs::LineField::Rate));
    lscjj->hide();   // a sale shows no last purchase price
    gscjj->hide();
    setMoneyEdit(tcbj);
    tdzl->setValue(1);
    tsl->setValue(1);
    tcbj->setValue(getCostPrice(curGoodsSn, warehouse, date));
    const QString entry = w->kind().entryKey;
    const bool costEditable = isTrue(sysParams.cs_cs002) && editSaleCostRight && !m_gift;
    // a line kept shows its own amount, which a total typed made: worked
    // again from the figures beside it, it would be another
    bool kept = false;
    auto fill = [&](db::Dataset& q, const QString& price, const QString& qty, const QString& rate, const QString& cost,
                    const QString& amount) {
        kept = true;
        tgpjjj->setValue(q.fieldByName(price).asFloat());
        tsl->setValue(q.fieldByName(qty).asFloat());
        const double r = q.fieldByName(rate).asFloat();
        tdzl->setValue(r > 0 ? r : 1);
        tnote->setText(q.fieldByName(QStringLiteral("t_ph")).asString());
        if (costEditable && !cost.isEmpty())
            tcbj->setValue(q.fieldByName(cost).asFloat());
        // last: the price and quantity set make their total on the way
        tzje->setValue(q.fieldByName(amount).asFloat());
    };
    if (editMode == entry + QStringLiteral("_add"))
        tgpjjj->setValue(m_gift ? 0 : getSalePrice(customer, curGoodsSn).toDouble());
    else if (editMode == entry + QStringLiteral("_modi"))
        fill(F_DataModule->Q_Tempspxf, QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_dzl"),
             QStringLiteral("ts_cbj"), QStringLiteral("ts_zje"));
    else if (editMode == entry)
        fill(*w->kind().entryLines, k.linePrice, k.lineQty, k.lineRate, k.lineCost, k.lineAmount);
    else if (editMode == entry + QStringLiteral("_modish"))
        fill(F_DataModule->Q_Shsp, k.linePrice, k.lineQty, k.lineRate, k.lineCost, k.lineAmount);
    // what the operator may see and change
    const bool rates = isTrue(sysParams.cs_jhzk) && showPriceRight && !m_gift;
    for (QWidget* x : std::initializer_list<QWidget*>{ldzl, tdzl, lzhj})
        x->setVisible(rates);
    tcbj->setVisible(costEditable);
    tgpjjj->setVisible(showPriceRight && !m_gift);
    btnSpsj->setVisible(showPriceRight && !m_gift);
    tgpjjj->setEnabled(isTrue(sysParams.cs_xgdj));
    btnSpsj->setEnabled(isTrue(sysParams.cs_xgdj));
    tzje->setVisible(showPriceRight && isTrue(sysParams.cs_xgdj) && !m_gift);
    seleLoading = QStringLiteral("0");
    if (kept)
        showDiscountedPrice();
    else
        setLabelCaption();
    tsl->setFocus();
}

void TF_Spxs_Sele::btnOKClick()
{
    const double rate = m_gift ? 1 : tdzl->value();
    const double qty = tsl->value();
    if (!(rate > 0)) {
        showMessage(QStringLiteral("打折率错误，重新输入！"));
        return;
    }
    // a quantity below zero would take stock back in through a sale
    if (!(qty > 0)) {
        showMessage(qty == 0 ? m_noQuantity : QStringLiteral("数量不能为0或负数，重新输入！"));
        return;
    }
    if (!m_gift && rate < TF_Spxs::minimumRate()) {
        showMessage(TF_Spxs::minimumRateMessage());
        return;
    }
    // a line the book refuses (a price below zero worked back from the
    // amount) is told before any question about it
    const double price = m_gift ? 0 : roundTo(tgpjjj->value(), amountDecimals);
    const double cost = m_gift ? getCostPrice(curGoodsSn, warehouse, date) : tcbj->value();
    if (!lineFits(m_frame()->def(), {curGoodsSn, price, qty, writtenAmount(), {}, {{m_frame()->def().lineCost, cost}}}))
        return;
    if (m_checksStock && qty > stockQty()) {
        if (m_gift) {
            if (!Ui::get().ask(QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?")))
                return;
        } else if (!TF_BasketPicker::mayGoShort(QStringLiteral("库存数量小于销售数量，不能出库！"))) {
            return;
        }
    }
    if (!m_gift && m_checksStock && roundTo(writtenAmount() / qty, amountDecimals) < roundTo(cost, amountDecimals) &&
        !Ui::get().ask(QStringLiteral("打折后售价小于进价，继续销售吗?")))
        return;
    writeLine(price, qty, rate, cost);
    F_DataModule->Q_XsLs.close();
    accept();
}

double TF_Spxs_Sele::writtenAmount() const
{
    // the total box follows every figure the clerk changes and keeps a total
    // typed: what it holds is the amount, whichever made it
    return m_gift ? 0 : roundTo(tzje->value(), lineAmountDecimals());
}

void TF_Spxs_Sele::writeLine(double price, double qty, double rate, double cost)
{
    TF_DocFrame* w = m_frame();
    const DocKindDef& k = w->def();
    const QString entry = w->kind().entryKey;
    const double amount = writtenAmount();
    const int n = amountDigits();
    const double totalCost = roundTo(cost * qty, n);
    const QString remark = sanitizeSql(tnote->text().trimmed());
    const QString gift = m_gift ? QStringLiteral("(赠品)") : QStringLiteral("");
    if (editMode == entry + QStringLiteral("_add") || editMode == entry + QStringLiteral("_modi")) {
        // the operator's basket rows are the picker's own
        const db::Params p = db::Params::of({{"g", curGoodsSn}, {"dj", price}, {"sl", qty}, {"zje", amount}, {"dzl", rate},
                                             {"cbj", cost}, {"zcb", totalCost}, {"op", curAdminName}, {"ph", remark},
                                             {"zp", gift},
                                             {"id", F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger()}});
        if (editMode == entry + QStringLiteral("_add"))
            accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_cbj,ts_zcb,a_name,"
                                            "t_ph,t_zp) values (:g,:dj,:sl,:zje,:dzl,:cbj,:zcb,:op,:ph,:zp)"),
                             p);
        else
            accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,ts_dzl=:dzl,"
                                            "ts_cbj=:cbj,ts_zcb=:zcb,t_ph=:ph,t_zp=:zp where id=:id"),
                             p);
        return;
    }
    docs::Line line{curGoodsSn, price, qty, amount, remark};
    for (const auto& [role, value] : std::initializer_list<std::pair<QString DocKindDef::*, QVariant>>{
             {&DocKindDef::lineRate, rate}, {&DocKindDef::lineCost, cost}, {&DocKindDef::lineTotalCost, totalCost},
             {&DocKindDef::lineGift, gift}})
        if (!(k.*role).isEmpty())
            line.extra.insert(k.*role, value);
    w->writeLine(editMode == entry + QStringLiteral("_modish"), line);
}
