/*
 * Holds what the production receipt and its rework twin add to the department document frame:
 * texts, the document type for query views and the cost proposed for a scanned goods. The rework
 * flag picks descriptor and texts at construction; later isRework() reads the answer from the
 * kind's key, so no separate flag is kept.
 */
#include "production/scrk.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/rounding.h"

namespace {
DeptTexts productionTexts(bool rework)
{
    DeptTexts t;
    t.noDepartment = QStringLiteral("请选择生产部门！");
    t.askApprove = rework ? QStringLiteral("单据保存后将直接审核，是否确认保存？")
                          : QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产入库查询”中取消审核！");
    t.documentTemplate = rework ? &sctkTemplate : &scrkTemplate;
    // the receipt's warehouse may change while it has lines; the rework's
    // lines were picked from its warehouse's stock
    t.warehouseFixedWithLines = rework;
    t.paidIsDue = true;
    return t;
}
}  // namespace

TF_Scrk::TF_Scrk(QWidget* parent) : TF_Scrk(false, parent) {}

TF_Scrk::TF_Scrk(bool rework, QWidget* parent) : TF_DeptDoc(describe(rework), productionTexts(rework), parent)
{
    setObjectName(rework ? QStringLiteral("F_Sctk") : QStringLiteral("F_Scrk"));
}

TF_Sctk::TF_Sctk(QWidget* parent) : TF_Scrk(true, parent) {}

QVariantMap TF_Scrk::queryFilterValues() const
{
    return {{QStringLiteral("scnote"), isRework() ? QStringLiteral("退库单") : QStringLiteral("入库单")}};
}

void TF_Scrk::FormActivate()
{
    // Read before the base call, so nothing the base does to the flag can change the answer.
    const bool fresh = keepEntryOnActivate != QLatin1String("1");
    TF_DeptDoc::FormActivate();
    if (fresh)
        selectFlag = isRework() ? QStringLiteral("sctk") : QStringLiteral("scrk");
}

// the goods' average cost, as the line dialog proposes it
double TF_Scrk::scannedPrice(const QString& goods) const
{
    const db::Result r = accountDb().query(QStringLiteral("select g_pjjj from jxc_goods where g_sn=:g"),
                                           db::Params::of({{"g", goods}}));
    // A goods without a row falls through the defaulting value() calls to a price of 0.
    return roundTo(r.rows.value(0).value(0).toDouble(), amountDecimals);
}
