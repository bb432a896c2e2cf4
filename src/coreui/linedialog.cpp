/*
 * Forms the common part of the dialogs that enter one document line: goods details, quantity,
 * price, an optional total and a list of earlier lines. LineHistory describes that list for a
 * kind, its query, its columns and what a double click takes from it. showGoods fills the dialog
 * for one goods item, and showServedGoods calls it with the party and warehouse of the pending
 * document or of the open window. Price, quantity and total are tied by their change signals: the
 * first two recompute the total, and a typed total works back to the price. F5 and the button both
 * go through confirm.
 */
#include "coreui/linedialog.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/db/sqlnumber.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Date, number, price, quantity and amount of the kind's earlier lines.
QList<DocColumn> historyColumns(const DocKindDef& k, const char* dateCaption, const char* priceCaption,
                                DocColumn::Kind money, DocColumn::Kind qty, DocColumn::Footer qtyFooter)
{
    // The date has to stay first, as the constructor widens the first column to fit its text. Each
    // field named here must be delivered by the history's select.
    return {{QString::fromUtf8(dateCaption), k.headDate, 90},
            {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
            {QString::fromUtf8(priceCaption), k.linePrice, 70, money},
            {QStringLiteral("数量"), k.lineQty, 60, qty, qtyFooter},
            {QStringLiteral("总金额"), k.lineAmount, 80, money}};
}

}  // namespace

LineHistory LineHistory::purchases()
{
    const DocKindDef& k = dockinds::byKey(QStringLiteral("CJ"));
    // The %1 in the query takes either the supplier condition or nothing; showGoods decides at
    // each showing. The initialisers stand in the order of the struct's members.
    return {historyColumns(k, "供货日期", "采购单价", DocColumn::Money, DocColumn::Qty, DocColumn::NoFooter),
            QStringLiteral("select top 10 b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where b.j_status=1 and "
                           "a.gl_djh=b.gl_djh and a.g_sn=:g%1 order by a.gl_djh desc,a.id desc"),
            QStringLiteral(" and b.ghs_sn=:s"),
            [] { return isTrue(sysParams.cs_employ); },
            &F_DataModule->Q_JhLs,
            Takes::PriceAndQty,
            k.linePrice,
            k.lineQty};
}

LineHistory LineHistory::sales()
{
    const DocKindDef& k = dockinds::byKey(QStringLiteral("XS"));
    // Joining the customer table leaves out sales whose customer has no record there.
    return {historyColumns(k, "销售日期", "销售单价", DocColumn::Price, DocColumn::Qty, DocColumn::Sum),
            QStringLiteral("select top 20 b.ls_xsrq,a.*,c.kh_name from jxc_lsxssp a,jxc_lsxsd b,jxc_khxx c where "
                           "b.ls_status=1 and a.gl_djh=b.gl_djh and b.kh_sn=c.kh_sn and a.g_sn=:g%1 order by "
                           "a.gl_djh desc,a.id desc"),
            QStringLiteral(" and b.kh_sn=:s"),
            [] { return !settingOff(sysParams.cs_activate); },
            &F_DataModule->Q_XsLs,
            Takes::Price,
            k.linePrice,
            {}};
}

LineHistory LineHistory::of(const DocKindDef& k)
{
    if (k.key == QLatin1String("CJ"))
        return purchases();
    if (k.key == QLatin1String("CT")) {
        // a return takes the price the clerk agrees with the supplier
        LineHistory h = purchases();
        // The list still shows the purchases, but a double click on it does nothing.
        h.takes = Takes::Nothing;
        return h;
    }
    if (k.key == QLatin1String("XS"))
        return sales();
    // An empty history has no columns and no list; the constructor then hides the grid and keeps
    // the dialog low.
    return {};
}

// tzje is made only with amountEdit, which is why the other methods test it before use. The
// signals that recompute the total are connected last, after the starting quantity of 1 is set.
TF_LineDialog::TF_LineDialog(const QString& caption, bool amountEdit, QWidget* parent, const LineHistory& history)
    : QDialog(parent), m_history(history)
{
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->setVerticalSpacing(10);
    g->setHorizontalSpacing(10);
    auto label = [&](const QString& cap, int r, int c) { return addValueLabel(g, cap, r, c); };
    gsn = label(QStringLiteral("商品编号："), 0, 0);
    gname = label(QStringLiteral("商品名称："), 0, 2);
    ggname = label(QStringLiteral("规格型号："), 1, 0);
    dwname = label(QStringLiteral("单位："), 1, 2);
    colorname = label(QStringLiteral("颜色："), 2, 0);
    // addValueLabel answers the value label, so the caption is fetched from its cell. The cast
    // relies on addCaptioned putting a QLabel there; the row and column must match the line that
    // added it.
    lcolor = static_cast<QLabel*>(g->itemAtPosition(2, 0)->widget());
    gbz = label(QStringLiteral("商品备注："), 2, 2);   // the line has a 备注 of its own
    gsccs = label(QStringLiteral("生产厂商："), 3, 0);
    gkc = label(QStringLiteral("当前库存："), 3, 2);
    gscjj = label(QStringLiteral("上次进价："), 4, 0);
    lscjj = static_cast<QLabel*>(g->itemAtPosition(4, 0)->widget());
    // the form's order, which Enter follows: quantity (where the dialog
    // opens), price, amount, remark
    g->addWidget(new QLabel(QStringLiteral("数量：")), 5, 0);
    tsl = new CurrencyEdit;
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setValue(1);
    // every line dialog says in its own words why a quantity may not be none
    tsl->setZeroSaidByWindow(true);
    g->addWidget(tsl, 5, 1);
    lprice = new QLabel(QStringLiteral("参考进价："));
    g->addWidget(lprice, 5, 2);
    tgpjjj = new CurrencyEdit;
    tgpjjj->setObjectName(QStringLiteral("tgpjjj"));
    tgpjjj->setSign(numberinput::Sign::NotNegative);
    g->addWidget(tgpjjj, 5, 3);
    captionFollows(lprice, tgpjjj);
    if (amountEdit) {
        auto* lzje = new QLabel(QStringLiteral("总金额："));
        g->addWidget(lzje, 6, 0);
        tzje = new CurrencyEdit;
        tzje->setObjectName(QStringLiteral("tzje"));
        g->addWidget(tzje, 6, 1);
        captionFollows(lzje, tzje);
        // recomputeAmount also sets this box, so a total equal to amount() is taken as its echo
        // and ignored, which ends the circle. With price 2.5 and quantity 4 the total is 10;
        // typing 12 makes the price 3, and the 12 that comes back matches. While seleLoading is
        // "1" nothing is worked back.
        connect(tzje, &CurrencyEdit::valueChanged, this, [this](double v) {
            if (seleLoading == QLatin1String("1") || std::abs(v - amount()) <= 1e-9)
                return;
            // a price taken from an earlier line stays: the total shows what it makes
            if (m_historyTaken)
                recomputeAmount();
            else
                workBackFrom(v);
        });
    }
    lnote = new QLabel(QStringLiteral("备注："));
    g->addWidget(lnote, 6, 2);
    tnote = new QLineEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(64);
    g->addWidget(tnote, 6, 3);
    // values take the room; a long name wraps instead of pushing the right
    // column past the border
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    for (QLabel* l : {gsn, gname, ggname, dwname, colorname, gbz, gsccs, gkc, gscjj}) {
        l->setWordWrap(true);
        l->setMinimumWidth(150);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    v->addLayout(g);
    cxGridView = new DataGrid;
    addColumns(cxGridView, history.columns);
    // a date stored with its time of day shows whole, as the lists show it
    if (!history.columns.isEmpty())
        cxGridView->setColumnFitsText(history.columns.first().field);
    for (const DocColumn& c : history.columns)
        if (c.footer == DocColumn::Sum)
            setQtySummary(cxGridView, c.field);
    cxGridView->setDataset(history.list);
    // Without a list the grid stays as a hidden widget, so the code that formats it needs no test.
    cxGridView->setVisible(history.list != nullptr);
    connect(cxGridView->view(), &QAbstractItemView::doubleClicked, this, [this] {
        db::Dataset* h = m_history.list;
        // a price the clerk may not type is not taken either
        if (m_history.takes == LineHistory::Takes::Nothing || !h || h->isEmpty() || !tgpjjj->isEnabled() ||
            tgpjjj->isHidden())
            return;
        // Raised before the values are set: should the new total come back different from
        // amount(), it is recomputed and the price just taken is not worked back. showGoods lowers
        // it for the next goods.
        m_historyTaken = true;
        tgpjjj->setValue(h->fieldByName(m_history.priceField).asFloat());
        // The price is already in, so this second change leaves the total at the earlier line's
        // price times its quantity.
        if (m_history.takes == LineHistory::Takes::PriceAndQty)
            tsl->setValue(h->fieldByName(m_history.qtyField).asFloat());
    });
    v->addWidget(cxGridView, 1);
    if (history.list) {
        resize(660, 480);
    } else {
        // no history: the rows it shows, close together, and no more
        v->addStretch();
        setMinimumWidth(560);
    }
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    v->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(tgpjjj, &CurrencyEdit::valueChanged, this, [this] { recomputeAmount(); });
    connect(tsl, &CurrencyEdit::valueChanged, this, [this] { recomputeAmount(); });
    // Enter goes from field to field; only F5 or a click confirms
    windowkeys::enterMovesFocus(this);
}

// Worked out from the two boxes at each call and stored nowhere, so it cannot lag behind them.
double TF_LineDialog::amount() const
{
    return lineAmount(tgpjjj->value(), tsl->value());
}

void TF_LineDialog::workBackFrom(double total)
{
    // No price can be worked back from a quantity of 0; the division is skipped and the price
    // stays.
    if (tsl->value() == 0)
        return;
    // the price rounded to its box makes another total: where the total is
    // what the line is written with, the one typed stays
    if (m_writesTypedTotal)
        setKeepingTotal(tgpjjj, total / tsl->value());
    else
        tgpjjj->setValue(total / tsl->value());
}

void TF_LineDialog::setKeepingTotal(CurrencyEdit* box, double value)
{
    // setValue fires valueChanged before it returns, so the flag is up exactly while
    // recomputeAmount would overwrite the total.
    m_keepTotal = true;
    box->setValue(value);
    m_keepTotal = false;
}

// Each of the two values recomputes the total, which ends as the price times the quantity of the
// row, not as an amount read from it. An empty remark name leaves the note alone.
void TF_LineDialog::fillFrom(db::Dataset& q, const QString& price, const QString& qty, const QString& remark)
{
    tgpjjj->setValue(q.fieldByName(price).asFloat());
    tsl->setValue(q.fieldByName(qty).asFloat());
    if (!remark.isEmpty())
        tnote->setText(q.fieldByName(remark).asString());
}

void TF_LineDialog::recomputeAmount()
{
    if (tzje && !m_keepTotal)
        tzje->setValue(amount());
}

void TF_LineDialog::showGoods(const QString& goods, const QString& warehouse, const QString& party)
{
    seleCkSn = warehouse;
    // A new item starts without a taken price, so a typed total may work back to the price again.
    m_historyTaken = false;
    const db::Result r = accountDb().query(
        QStringLiteral("select g_sn,g_name,gg_name,dw_name,color_name,g_bz,g_sccs,g_scjj from jxc_goods where g_sn=:g"),
        db::Params::of({{"g", goods}}));
    if (!r.rows.isEmpty()) {
        // The indexes follow the order of the select list, from v[0] for g_sn to v[7] for g_scjj;
        // a column put in between shifts those after it.
        const auto& v = r.rows[0];
        gsn->setText(v[0].toString());
        gname->setText(v[1].toString());
        ggname->setText(v[2].toString());
        dwname->setText(v[3].toString());
        colorname->setText(v[4].toString());
        gbz->setText(v[5].toString());
        gsccs->setText(v[6].toString());
        gscjj->setText(amountText(v[7].toDouble()));
    }
    m_stockQty = getStockQty(warehouse, goods).toDouble();
    gkc->setText(qtyText(m_stockQty));
    tnote->clear();
    if (db::Dataset* h = m_history.list) {
        // Narrowed to the party only if the history has a test, the test says yes and there is a
        // condition to add.
        const bool byParty = m_history.byParty && m_history.byParty() && !m_history.partyCondition.isEmpty();
        h->setSql(m_history.sql.arg(byParty ? m_history.partyCondition : QString()));
        // :s is bound only when the condition that uses it is in the query, so the parameters and
        // the text must change together.
        h->params() = byParty ? db::Params::of({{"g", goods}, {"s", party}}) : db::Params::of({{"g", goods}});
        h->open();
    }
    setMoneyEdit(tgpjjj);
    setQtyEdit(tsl);
    if (tzje)
        setMoneyEdit(tzje);
    gscjj->setVisible(showCostRight);
    // Hiding the price also stops a double click in the history from taking one, as that handler
    // tests isHidden. The captions follow their fields.
    tgpjjj->setVisible(showCostRight);
    if (tzje)
        tzje->setVisible(showCostRight);
    // money, quantities and their rights as every grid shows them
    applyColumnFormats(cxGridView, m_history.columns);
    colorname->setVisible(isTrue(sysParams.cs_ys));
    lcolor->setVisible(isTrue(sysParams.cs_ys));
    // lnote was added without captionFollows, so it is switched by hand. An empty setting leaves
    // the remark visible, since settingOff knows only "0" and "False".
    tnote->setVisible(!settingOff(sysParams.cs_possk));
    lnote->setVisible(!settingOff(sysParams.cs_possk));
}

void TF_LineDialog::showServedGoods(TF_DocFrame* frame)
{
    // For a pending document, party and warehouse come from the row Q_Shdj stands on; otherwise
    // from the window. A kind without a party column or a current party gives an empty party.
    const bool pending = goodsAddFrom == frame->kind().pendingKey;
    db::Dataset& h = F_DataModule->Q_Shdj;
    const QString& partyColumn = frame->def().headParty;
    const QString* current = frame->kind().partySource.current;
    const QString party = pending ? (partyColumn.isEmpty() ? QString() : h.fieldByName(partyColumn).asString())
                                  : (current ? *current : QString());
    const QString warehouse = pending ? h.fieldByName(frame->def().headWarehouse).asString() : frame->warehouseKey();
    showGoods(curGoodsSn, warehouse, party);
    // a typed quantity of the wrong sign is refused as a line's cell refuses it
    setQuantitySign(docs::lineFieldSign(frame->def(), docs::LineField::Qty));
}

void TF_LineDialog::setQuantitySign(numberinput::Sign qty)
{
    // The price is never negative, so the total takes the sign of the quantity. Even a quantity
    // that must be positive allows a total of 0, as 2 at a price of 0 makes 0. For other signs the
    // total may be anything.
    tsl->setSign(qty);
    if (tzje)
        tzje->setSign(qty == numberinput::Sign::Positive || qty == numberinput::Sign::NotNegative
                          ? numberinput::Sign::NotNegative
                          : numberinput::Sign::Any);
}

void TF_LineDialog::confirm()
{
    // Both ways of confirming come here, so refuseUnread has its say before btnOKClick reads any
    // box.
    if (!CurrencyEdit::refuseUnread(this))
        btnOKClick();
}

bool TF_LineDialog::lineFits(const DocKindDef& k, const docs::Line& line)
{
    // An empty reason means the line fits. The message is shown here, so a caller has only to stop
    // on false.
    const QString why = docs::lineRefusal(k, line);
    if (!why.isEmpty())
        showMessage(why);
    return why.isEmpty();
}

void TF_LineDialog::keyPressEvent(QKeyEvent* e)
{
    // Goes through confirm and not straight to btnOKClick, so the key is checked like the button.
    if (e->key() == Qt::Key_F5) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(e);
}
