/*
 * Lets the operator pick outstanding requisition lines for a return and set quantity, cost and
 * remark of one of them. The picker lists the lines and stages chosen ones in jxc_tempspxf; the
 * line dialog edits a staged row or a document line, limited by returnableQty. What ties these
 * steps together is the id of the requisition line, not the goods number, because the same goods
 * can occur on several requisitions. Returning a whole requisition skips the staging and goes
 * straight into the entry document.
 */
#include "production/bmth_dialogs.h"

#include "core/datamodule.h"
#include "core/oplog.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "production/bmth.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using Col = DocColumn;

// The window is handed over as a function, so it is looked up when needed and not while the
// options are built.
TF_BasketPicker::Options options()
{
    TF_BasketPicker::Options o = TF_BasketPicker::Options::oneByOne(
        QStringLiteral("退回商品添加"),
        QStringLiteral("把左侧选中的的商品添加到当前的退回单据上！\n快捷键 F8"),
        &F_DataModule->Q_GoodsJh, &F_DataModule->Q_Goods2, QStringLiteral("LY"), [] { return Forms::get<TF_Bmth>(); });
    o.columns.goods = {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                       {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("领用数"), QStringLiteral("ly_sl"), 60, Col::Qty},
                       {QStringLiteral("退回数"), QStringLiteral("ly_hhsl"), 60, Col::Qty},
                       {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 110},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour}};
    return o;
}

// The row of buttons that holds the widget.
QBoxLayout* rowOf(QLayout* l, QWidget* w)
{
    // The recursion below passes null for items that are widgets or spacers and not layouts; this
    // ends those branches.
    if (!l)
        return nullptr;
    // indexOf sees direct items alone, so a match means this layout itself holds the widget. If it
    // is not a box layout, the cast gives null and the search goes on elsewhere.
    if (l->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(l);
    for (int i = 0; i < l->count(); ++i)
        if (QBoxLayout* found = rowOf(l->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}
}  // namespace

TF_Bmth_Add::TF_Bmth_Add(QWidget* parent) : TF_DeptPicker(options(), parent)
{
    btnZdth = new QPushButton(QStringLiteral("整单退回"), this);
    btnZdth->setObjectName(QStringLiteral("btnZdth"));
    // The button goes directly to the right of btnSele in a left-to-right row. Without a matching
    // row it would remain a child of the dialog outside any layout.
    if (QBoxLayout* row = rowOf(btnSele->parentWidget()->layout(), btnSele))
        row->insertWidget(row->indexOf(btnSele) + 1, btnZdth);
    connect(btnZdth, &QPushButton::clicked, this, [this] { btnZdthClick(); });
}

// The condition looks at returned and released quantities but not at staged rows or unapproved
// returns. A line with 10 issued and 10 staged is thus still listed, and addWithDefaultQuantity is
// what keeps it from being staged again. The b.* matters because it brings the line's id, which
// rowKey hands on.
void TF_Bmth_Add::loadGoods()
{
    // the department's approved requisitions from the warehouse, their
    // lines with something left to return
    openGoodsList(QStringLiteral("select a.g_name,a.g_jm,a.gg_name,a.dw_name,a.g_sptm,a.color_name,d.u_name,b.* from "
                                 "jxc_goods a,jxc_bmlysp b,jxc_bmlyd c,jxc_user d where a.g_jy=0 and a.g_sn<>'00000000' and "
                                 "a.g_sn=b.g_sn and b.gl_djh=c.gl_djh and c.u_sn=d.u_sn and c.ly_status=1 and "
                                 "b.ly_sl>b.ly_hhsl+b.ly_qxsl and c.ly_flag=1 and c.ck_sn=:ck and c.de_sn=:g%1 order by "
                                 "b.gl_djh,b.g_sn")
                      .arg(classCondition(QStringLiteral("a."))));
}

// The list joins several tables and g_sn exists in more than one, so a bare field name could be
// ambiguous in the order clause. A column added from another table than jxc_goods needs its own
// case here.
QString TF_Bmth_Add::sortExpression(const QString& field) const
{
    if (field == QLatin1String("u_name"))
        return QStringLiteral("d.u_name");
    if (field.startsWith(QLatin1String("ly_")) || field == QLatin1String("gl_djh"))
        return QStringLiteral("b.") + field;
    return QStringLiteral("a.") + field;
}

// Does not check the quantity; both callers compare it with returnableQty beforehand. ghs_sn takes
// the line id as text, the form in which returnableQty looks for it, so changing one side means
// changing the other.
void TF_Bmth_Add::stage(qint64 line, const QString& goods, const QString& requisition, double price, double qty,
                        const QString& remark)
{
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,ghs_sn,t_zp) "
                                    "values (:g,:dj,:sl,:zje,1,:op,:ph,:l,:r)"),
                     db::Params::of({{"g", goods}, {"dj", price}, {"sl", qty}, {"zje", deptLineAmount(price, qty)},
                                     {"op", curAdminName}, {"ph", remark}, {"l", QString::number(line)},
                                     {"r", requisition}}));
}

// Calls returnableQty without exceptions, so rows staged earlier count as well. If 4 are left, the
// first call stages 4 and a second finds 0 and adds nothing. The price is the one the goods were
// issued at.
void TF_Bmth_Add::addWithDefaultQuantity(db::Dataset& q)
{
    const qint64 line = q.fieldByName(QStringLiteral("id")).asInteger();
    const double rest = returnableQty(line);
    if (rest <= 0)
        return;   // staged or returned already
    stage(line, q.fieldByName(QStringLiteral("g_sn")).asString(), q.fieldByName(QStringLiteral("gl_djh")).asString(),
          q.fieldByName(QStringLiteral("ly_dj")).asFloat(), rest, QString());
}

void TF_Bmth_Add::btnModiClick()
{
    if (basketEmpty())
        return;
    // The key handed over is the requisition line's id from ghs_sn, not a goods number; the dialog
    // reads it back in FormActivate. The staged row itself is found through the current record of
    // Q_Tempspxf.
    editInLineDialog(QStringLiteral("bmth_modi"), F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("ghs_sn")).asString());
}

void TF_Bmth_Add::btnZdthClick()
{
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    // Unlike the command of the outstanding page, this does not call takeHeadOf: the listed rows
    // already belong to the warehouse and department the return is for.
    TF_Bmth* w = Forms::get<TF_Bmth>();
    // always into the entry page's return, keeping its lines
    const docs::Outcome o = docs::addOutstandingLines(w->def(), w->servedDoc(false), w->docDate(),
                                                      q.fieldByName(QStringLiteral("gl_djh")).asString(), false);
    // The list is reloaded after a refusal so that the operator chooses again from current
    // figures.
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        loadGoods();
        return;
    }
    // The number is set before the grid is opened because the call may have created the document.
    w->entry->jsn->setText(o.number);
    w->openGridViewData(o.number);
    w->setButtons();
    // The dialog closes only if FormClose agrees. The qualified call goes straight to QDialog and
    // passes by any accept override.
    if (FormClose())
        QDialog::accept();
}

TF_Bmth_Sele::TF_Bmth_Sele(QWidget* parent)
    : TF_LineDialog(QStringLiteral("退回商品设置"), false, parent, LineHistory::of(dockinds::byKey(QStringLiteral("LT"))))
{
    tsl->setMaxLength(9);
    tgpjjj->setMaxLength(9);
    tnote->setMaxLength(60);
    lprice->setText(QStringLiteral("成本价："));
    tlyxx = new QLabel(this);
    tlyxx->setObjectName(QStringLiteral("tlyxx"));
    tlyxx->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The source label goes on top of the inherited fields. The stretch is inserted before the
    // last item, so in a layout of five items it takes index 4 and pushes the fifth down.
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
        l->insertWidget(0, tlyxx);
        // without a history the fields keep together above the buttons
        l->insertStretch(l->count() - 1);
    }
}

// Finds the requisition line behind the edited row, works out how much may be returned, sets that
// as the default and finally puts back the stored values when an existing row is edited.
void TF_Bmth_Sele::FormActivate()
{
    seleLoading = QStringLiteral("1");
    TF_Bmth* w = Forms::get<TF_Bmth>();
    // which return line or staged row is edited, and the requisition line it returns
    db::Dataset* source = nullptr;
    // Whichever id is set below is left out of the returnable quantity. When a new line is added
    // both stay 0, so nothing is excepted.
    qint64 stagedId = 0, lineId = 0;
    if (editMode == QLatin1String("bmth")) {
        source = &F_DataModule->Q_Bmlysp;
    } else if (editMode == QLatin1String("bmth_modish")) {
        source = &F_DataModule->Q_Shsp;
    } else if (editMode == QLatin1String("bmth_modi")) {
        stagedId = F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger();
    }
    // A document line names its requisition line in id2. In the other modes curGoodsSn carries the
    // id of the requisition line in place of a goods number.
    if (source) {
        lineId = source->fieldByName(QStringLiteral("id")).asInteger();
        requisitionLine = source->fieldByName(QStringLiteral("id2")).asInteger();
    } else {
        requisitionLine = curGoodsSn.toLongLong();
    }
    const db::Result r = accountDb().query(
        QStringLiteral("select b.g_sn,b.gl_djh,b.ly_sl,b.ly_hhsl,b.ly_dj from jxc_goods a,jxc_bmlysp b where a.g_jy=0 and "
                       "a.g_sn<>'00000000' and a.g_sn=b.g_sn and b.id=:id"),
        db::Params::of({{"id", requisitionLine}}));
    // When no row was found this is an empty list, and reading its values gives empty texts and
    // zeros, so the code below needs no separate branch.
    const QVariantList row = r.rows.value(0);
    const QString goods = row.value(0).toString();
    requisition = row.value(1).toString();
    // A pending document may belong to another warehouse than the entry page, so its own head
    // supplies the key.
    const bool pending = goodsAddFrom == w->kind().pendingKey || editMode == QLatin1String("bmth_modish");
    const QString warehouse = pending ? F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ck_sn")).asString()
                                      : w->warehouseKey();
    showGoods(goods, warehouse, QString());
    gscjj->hide();
    lscjj->hide();
    tgpjjj->setVisible(showCostRight);
    // a requisition line no longer found leaves nothing to return
    returnable = r.rows.isEmpty() ? 0 : returnableQty(requisitionLine, stagedId, lineId);
    tlyxx->setText(QStringLiteral("领用单号：%1    领用数量：%2    已退回数：%3")
                       .arg(requisition, QString::number(row.value(2).toDouble(), 'f', qtyDecimals),
                            QString::number(row.value(3).toDouble(), 'f', qtyDecimals)));
    tgpjjj->setValue(row.value(4).toDouble());
    // Proposes everything that is left, with a negative rest shown as 0. For a staged row of 4
    // where 6 are available without it, the limit is 6 and fillFrom then puts the 4 back.
    tsl->setValue(std::max(returnable, 0.0));
    tnote->clear();
    if (source)
        fillFrom(*source, QStringLiteral("ly_dj"), QStringLiteral("ly_sl"));
    else if (stagedId)
        fillFrom(F_DataModule->Q_Tempspxf, QStringLiteral("ts_dj"), QStringLiteral("ts_sl"));
    tsl->setFocus();
    seleLoading = QStringLiteral("0");
}

void TF_Bmth_Sele::btnOKClick()
{
    const double qty = tsl->value();
    if (qty <= 0) {
        showMessage(QStringLiteral("数量必须大于0，重新输入！"));
        return;
    }
    // The small tolerance absorbs binary rounding: 0.3 less 0.1 comes out slightly below 0.2, and
    // a plain comparison would refuse 0.2. The limit is the one FormActivate worked out, so that
    // has to run first.
    if (qty > returnable + 1e-9) {
        showMessage(QStringLiteral("退回数量不能大于剩余数量！"));
        return;
    }
    // Rounding comes before the amount is computed, so price, quantity and amount agree in what is
    // written.
    const double p = roundTo(tgpjjj->value(), amountDecimals);
    const double zje = deptLineAmount(p, qty);
    const QString remark = sanitizeName(tnote->text().trimmed());
    TF_Bmth* w = Forms::get<TF_Bmth>();
    const docs::Line line{gsn->text(), p, qty, zje, remark, {}};
    if (!lineFits(w->def(), line))
        return;
    // The first and last modes write to a document, the middle two to the staging table. For a new
    // row, requisitionLine and requisition are the values FormActivate kept, since the fields on
    // screen do not hold the line id.
    if (editMode == QLatin1String("bmth"))
        w->writeLine(false, line);
    else if (editMode == QLatin1String("bmth_add"))
        Forms::get<TF_Bmth_Add>()->stage(requisitionLine, gsn->text(), requisition, p, qty, remark);
    else if (editMode == QLatin1String("bmth_modi"))
        writeStagedRow(p, qty, zje, remark);
    else if (editMode == QLatin1String("bmth_modish"))
        w->writeLine(true, line);
    accept();
}
