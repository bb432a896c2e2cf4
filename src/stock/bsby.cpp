/*
 * Handles loss and overflow documents in one window on top of TF_StockDoc, which works on one
 * document kind at a time. serveKind switches that kind, and def() then gives its tables and
 * columns, so each path has to serve the right kind before it calls the base class. The entry page
 * takes the kind from its type box, the pending list from the prefix of the selected number, and
 * the query page from a type box of its own. The query conditions are kept in queryCk, queryUSn
 * and queryPd until resetQuery clears them.
 */
#include "stock/bsby.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/reportvars.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "platform/os/clock.h"
#include "coreui/unapprove.h"
#include "platform/ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "coreui/querypage.h"
#include "coreui/statframe.h"
#include "platform/ui/forms.h"

namespace {
StockTexts lossTexts()
{
    StockTexts t;
    t.noLines = QStringLiteral("请选择商品！");
    t.noWarehouse = QStringLiteral("请选择仓库！");
    t.askApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以取消审核！");
    t.askPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的报损报溢单，可以在“待审核报损\r\n\r\n"
                                  "报溢单”面板中，进行修改及审核操作！");
    return t;
}
}  // namespace

// Numbers starting with BY are overflow documents; any other number is treated as a loss.
bool unapproveLossOrOverflow(const QString& number)
{
    return number.startsWith(QLatin1String("BY")) ? unapproveOverflow(number) : unapproveLoss(number);
}

// Only the amount is rounded, price and quantity stay as given: 3 pieces at 3.333 make 9.999,
// stored as 10.00 when totalDecimals() is 2. The note goes under the column name the kind uses for
// it.
docs::Line TF_Bsby::line(const DocKindDef& k, const QString& goods, double qty, double cost, const QString& note)
{
    docs::Line l;
    l.goods = goods;
    l.price = cost;
    l.qty = qty;
    l.amount = roundTo(cost * qty, totalDecimals());
    l.extra = {{k.lineNote, note}};
    return l;
}

const DocKindDef& TF_Bsby::loss() { return dockinds::byKey(QStringLiteral("BS")); }
const DocKindDef& TF_Bsby::overflow() { return dockinds::byKey(QStringLiteral("BY")); }

TF_Bsby::TF_Bsby(QWidget* parent) : TF_StockDoc(describe(), lossTexts(), parent)
{
    setObjectName(QStringLiteral("F_Bsby"));
    // FormActivate blocks this signal while it resets the box, as comTypeChange would fetch a new
    // document number.
    connect(entry->comType, &QComboBox::currentIndexChanged, this, [this] { comTypeChange(); });
    // the entry page serves the kind of its type again when it shows; the
    // query page is left fresh for its next entering
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            serveKind(entryKind());
        if (i < 2)
            resetQuery();
    });
    auto* typeLabel = new QLabel(QStringLiteral("单据类型："));
    comType3 = new QComboBox;
    comType3->setObjectName(QStringLiteral("comType3"));
    comType3->addItems({QStringLiteral("商品报损"), QStringLiteral("商品报溢")});
    QHBoxLayout* row = query->searchRow;
    // Both widgets are inserted at the same index, so the label put in last pushes the box to the
    // right. With the button at 3, the label ends at 3, the box at 4 and the button at 5.
    const int at = row->indexOf(query->btnSearch3);
    row->insertWidget(at, comType3);
    row->insertWidget(at, typeLabel);
    connect(comType3, &QComboBox::currentIndexChanged, this, [this] {
        // Pages 0 and 1 are not the query page, so a change of type there starts no search.
        if (cxPage->currentIndex() >= 2)
            searchQuery();
    });
    actions->onTrigger(actions->named(QStringLiteral("btn_Cx")), [this] { btn_CxClick(); });
}

const DocKindDef& TF_Bsby::queryKind() const { return comType3->currentIndex() == 1 ? overflow() : loss(); }

// Signals are blocked so that setting the type back does not start a search. An empty warehouse or
// handler means no restriction, and "0" turns the stocktaking condition off.
void TF_Bsby::resetQuery()
{
    comType3->blockSignals(true);
    comType3->setCurrentIndex(0);
    comType3->blockSignals(false);
    queryCk.clear();
    queryUSn.clear();
    queryPd = QStringLiteral("0");
}

// The result grids serve both kinds, so their captions are set to the current kind before the base
// class runs the search. Null entries in the grid list are skipped.
void TF_Bsby::searchQuery()
{
    const bool found = comType3->currentIndex() == 1;
    const QString word = found ? QStringLiteral("报溢") : QStringLiteral("报损");
    const QMap<QString, QString> captions{{QStringLiteral("gl_djh"), word + QStringLiteral("单号")},
                                          {QStringLiteral("rq"), word + QStringLiteral("日期")},
                                          {QStringLiteral("sl"), word + QStringLiteral("数量")}};
    QList<DataGrid*> grids = query->queryGrids;
    // the document's own lines keep "数量"
    grids << query->queryDetailGrids.mid(1);
    for (DataGrid* g : grids)
        for (auto it = captions.begin(); g && it != captions.end(); ++it)
            g->setColumnCaption(it.key(), it.value());
    TF_StockDoc::searchQuery();
}

// A condition is added only for a value that was chosen. The names :qck and :qusn must match the
// keys in queryFilterValues, which supplies all its values whether or not they are used here.
QString TF_Bsby::queryFilter(const QString& alias) const
{
    QString s;
    if (!queryCk.isEmpty())
        s += QStringLiteral(" and %1.ck_sn=:qck").arg(alias);
    if (!queryUSn.isEmpty())
        s += QStringLiteral(" and %1.u_sn=:qusn").arg(alias);
    return s;
}

QVariantMap TF_Bsby::queryFilterValues() const
{
    return {{QStringLiteral("qkind"), queryKind().key},
            {QStringLiteral("qck"), queryCk},
            {QStringLiteral("qusn"), queryUSn},
            {QStringLiteral("qpd"), queryPd}};
}

QString TF_Bsby::queryListTitle(int view) const
{
    static const char* const lists[] = {"单据表", "汇总表", "明细表"};
    // The view number is held within 0 to 2, so a 5 gives the title of the detail list and a -1
    // that of the document list.
    return reportText(queryKind().text.left(4) + QString::fromUtf8(lists[qBound(0, view, 2)]));
}

void TF_Bsby::btn_CxClick()
{
    // Cleared first so that a "1" left by an earlier dialog is not taken for a confirmation;
    // anything but "1" afterwards leaves the old conditions and results alone.
    selectFlag.clear();
    auto* d = Forms::get<TF_Bsby_Cx>();
    // The choices are read from d after the dialog closes, so showByClassName has to show this
    // same object.
    d->setKind(comType3->currentIndex() == 1);
    Forms::showByClassName(QStringLiteral("TF_Bsby_Cx"));
    if (selectFlag != QLatin1String("1"))
        return;
    selectFlag.clear();
    queryCk = TF_StockQueryDialog::chosenKey(d->comCk);
    queryUSn = TF_StockQueryDialog::chosenKey(d->comUser);
    queryPd = d->chkPd->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    searchQuery();
}

TF_Bsby_Cx::TF_Bsby_Cx(QWidget* parent) : TF_StockQueryDialog(QStringLiteral("库存报损查询"), parent)
{
    comCk = addCombo(QStringLiteral("报损仓库："), QStringLiteral("comCk"));
    // setKind writes to this label, so addCombo must have created it under this name.
    ckname = findChild<QLabel*>(QStringLiteral("comCkLabel"));
    comUser = addCombo(QStringLiteral("经 办 人："), QStringLiteral("comUser"));
    chkPd = new QCheckBox(QStringLiteral("只查询盘点报损商品"));
    chkPd->setObjectName(QStringLiteral("chkPd"));
    rows->addWidget(chkPd, rows->rowCount(), 1);
}

// The dialog is built with the loss texts and reused for both kinds, so the caller sets the kind
// before each showing.
void TF_Bsby_Cx::setKind(bool overflow)
{
    const QString word = overflow ? QStringLiteral("报溢") : QStringLiteral("报损");
    setWindowTitle(QStringLiteral("库存") + word + QStringLiteral("查询"));
    ckname->setText(word + QStringLiteral("仓库："));
    chkPd->setText(QStringLiteral("只查询盘点") + word + QStringLiteral("商品"));
}

void TF_Bsby_Cx::FormActivate()
{
    fillOperatorWarehouses(comCk, true);
    fillHandlers(comUser);
}

const DocKindDef& TF_Bsby::entryKind() const { return entry->comType->currentIndex() == 1 ? overflow() : loss(); }

const DocKindDef& TF_Bsby::kindOfNumber(const QString& number) const
{
    return number.startsWith(QLatin1String("BY")) ? overflow() : loss();
}

// With keepEntryOnActivate at "1" the type, the served kind and the query conditions stay as they
// were. Otherwise the window starts as a loss document, and that kind is served before the base
// class activates.
void TF_Bsby::FormActivate()
{
    if (keepEntryOnActivate == QLatin1String("1")) {
        TF_StockDoc::FormActivate();
        return;
    }
    entry->comType->blockSignals(true);
    entry->comType->setCurrentIndex(0);
    entry->comType->blockSignals(false);
    serveKind(loss());
    resetQuery();
    TF_StockDoc::FormActivate();
}

// The type can be changed only while the warehouse can. This follows the base call so that it sees
// the warehouse box in its updated state.
void TF_Bsby::setButtons()
{
    TF_StockDoc::setButtons();
    entry->comType->setEnabled(entry->comCk->isEnabled());
}

// The kind is served first because def() below supplies the table and key for the new number. The
// date goes back to today without raising its change signal, and the grid is then opened for the
// new number.
void TF_Bsby::comTypeChange()
{
    serveKind(entryKind());
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDate(Clock::today());
    entry->dateCg->blockSignals(false);
    entry->jsn->setText(getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, docDate()));
    openGridViewData(entry->jsn->text());
    setButtons();
}

void TF_Bsby::searchPending()
{
    // An empty search text becomes "%%", which matches every document number.
    const QString key = QStringLiteral("%") + sanitizeSql(pending->tchkKey->text().trimmed()) + QStringLiteral("%");
    // both date columns name the date, whichever kind a row is
    // type: the parameter naming the row's kind
    auto part = [&](const DocKindDef& k, const QString& type) {
        // Builds the select for one kind; both must return the same columns in the same order for
        // the union. Only rows whose status column is 0 are listed, those still waiting for
        // approval.
        return QStringLiteral("select a.id,a.gl_djh,a.%1 as rq,a.%1 as bs_bsrq,a.%1 as by_byrq,a.%2 as dnote,a.a_name,"
                              "a.u_sn,a.ck_sn,b.ck_name,c.u_name,:%3 as djlx from %4 a,jxc_ckxx b,jxc_user c where "
                              "a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.%5=0 ")
                   .arg(k.headDate, k.headNote, type, k.headTable, k.headStatus) +
               StatFilter::restriction(QStringLiteral("b")) +
               QStringLiteral(" and (a.gl_djh like :k or a.%1 like :k)").arg(k.headNote);
    };
    db::Dataset& q = F_DataModule->Q_Shdj;
    // A union is sorted by column position here: 2 is the document number.
    q.setSql(part(loss(), QStringLiteral("lossType")) + QStringLiteral(" union all ") +
             part(overflow(), QStringLiteral("overflowType")) + QStringLiteral(" order by 2"));
    q.params() = db::Params::of(
        {{"k", key}, {"lossType", QStringLiteral("商品报损")}, {"overflowType", QStringLiteral("商品报溢")},
         {"opwh", StatFilter::operatorWarehouses()}});
    q.open();
    setShspList();
}

// The list mixes both kinds, so the selected row's kind is served before the base class loads its
// lines. With nothing selected the served kind stays.
void TF_Bsby::setShspList()
{
    const QString n = selectedPendingNumber();
    if (!n.isEmpty())
        serveKind(kindOfNumber(n));
    TF_StockDoc::setShspList();
}

QString TF_Bsby::documentTemplate() const
{
    return showCostRight ? QStringLiteral("bsby.fr3") : QStringLiteral("bsby2.fr3");
}

// Printing may need another kind than the one being served. Flag "1" takes the entry page's type,
// any other flag goes by the number. The former kind is served again afterwards, whether or not
// the document was loaded, so the page on screen goes on with its own tables.
bool TF_Bsby::setPrinPara(const QString& number, const QString& flag)
{
    const DocKindDef& served = def();
    serveKind(flag == QLatin1String("1") ? entryKind() : kindOfNumber(number));
    const bool loaded = TF_StockDoc::setPrinPara(number, flag);
    serveKind(served);
    return loaded;
}
