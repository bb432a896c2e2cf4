#include "stock/bsby.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/os/clock.h"
#include "coreui/unapprove.h"
#include "platform/ui/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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

void unapproveLossOrOverflow(const QString& number)
{
    if (number.startsWith(QLatin1String("BY")))
        unapproveOverflow(number);
    else
        unapproveLoss(number);
}

const DocKindDef& TF_Bsby::loss() { return dockinds::byKey(QStringLiteral("BS")); }
const DocKindDef& TF_Bsby::overflow() { return dockinds::byKey(QStringLiteral("BY")); }

TF_Bsby::TF_Bsby(QWidget* parent) : TF_StockDoc(describe(), lossTexts(), parent)
{
    setObjectName(QStringLiteral("F_Bsby"));
    connect(comType, &QComboBox::currentIndexChanged, this, [this] { comTypeChange(); });
    // the entry page serves the kind of its type again when it shows
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            serveKind(entryKind());
    });
}

const DocKindDef& TF_Bsby::entryKind() const { return comType->currentIndex() == 1 ? overflow() : loss(); }

const DocKindDef& TF_Bsby::kindOfNumber(const QString& number) const
{
    return number.startsWith(QLatin1String("BY")) ? overflow() : loss();
}

void TF_Bsby::FormActivate()
{
    if (keepEntryOnActivate == QLatin1String("1")) {
        TF_StockDoc::FormActivate();
        return;
    }
    comType->blockSignals(true);
    comType->setCurrentIndex(0);
    comType->blockSignals(false);
    serveKind(loss());
    TF_StockDoc::FormActivate();
}

void TF_Bsby::setButtons()
{
    TF_StockDoc::setButtons();
    comType->setEnabled(comCk->isEnabled());
}

void TF_Bsby::comTypeChange()
{
    serveKind(entryKind());
    dateCg->blockSignals(true);
    dateCg->setDate(Clock::today());
    dateCg->blockSignals(false);
    jsn->setText(getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, docDate()));
    openGridViewData(jsn->text());
    setButtons();
}

void TF_Bsby::searchPending()
{
    const QString key = QStringLiteral("%") + sanitizeSql(tchkKey->text().trimmed()) + QStringLiteral("%");
    // both date columns name the date, whichever kind a row is
    auto part = [&](const DocKindDef& k, const QString& type) {
        return QStringLiteral("select a.id,a.gl_djh,a.%1 as rq,a.%1 as bs_bsrq,a.%1 as by_byrq,a.%2 as dnote,a.a_name,"
                              "a.u_sn,a.ck_sn,b.ck_name,c.u_name,'%3' as djlx from %4 a,jxc_ckxx b,jxc_user c where "
                              "a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.%5=0 ")
                   .arg(k.headDate, k.headNote, type, k.headTable, k.headStatus) +
               warehouseBinding(QStringLiteral("b")) +
               QStringLiteral(" and (a.gl_djh like :k or a.%1 like :k)").arg(k.headNote);
    };
    db::Dataset& q = F_DataModule->Q_Shdj;
    q.setSql(part(loss(), QStringLiteral("商品报损")) + QStringLiteral(" union all ") +
             part(overflow(), QStringLiteral("商品报溢")) + QStringLiteral(" order by 2"));
    q.params() = db::Params::of({{"k", key}});
    q.open();
    setShspList();
}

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

bool TF_Bsby::setPrinPara(const QString& number, const QString& flag)
{
    const DocKindDef& served = def();
    serveKind(flag == QLatin1String("1") ? entryKind() : kindOfNumber(number));
    const bool loaded = TF_StockDoc::setPrinPara(number, flag);
    serveKind(served);
    return loaded;
}
