#include "reports/jxchz.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/ui/progress.h"
#include "reports/movementsummary.h"

#include <QCheckBox>

namespace {
// the values of the list shown, for the list's statement to bind
QVariantMap g_values;

movementsummary::Filter filterOf(const StatFilter& f)
{
    movementsummary::Filter m;
    m.from = f.date1;
    m.to = f.date2;
    m.warehouse = f.warehouse.isEmpty() ? QStringLiteral("-1") : f.warehouse;
    m.key = f.key;
    m.classCode = f.classCode;
    m.periodOnly = f.on(QStringLiteral("chkBq"));
    m.atCost = f.on(QStringLiteral("chkCbj"));
    return m;
}
}  // namespace

StatDesc TF_Jxchz::desc()
{
    using Col = DocColumn;
    StatDesc d;
    d.caption = QStringLiteral("进销存汇总表");
    d.classPicker = true;
    d.keyLabel = QStringLiteral("商品相关信息：");
    d.keyKept = false;
    d.warehouse = true;
    d.money = StatDesc::ByKind;
    d.switches = {{QStringLiteral("chkBq"), QStringLiteral("统计本期"), true},
                  {QStringLiteral("chkCbj"), QStringLiteral("按成本价统计"), false}};
    StatView v;
    v.list = &F_DataModule->Q_Jxchz;
    v.report = QStringLiteral("jxchzb");
    v.numberField.clear();
    // where the month figures answer, the list works each goods out as it
    // reaches it; else the operator's work rows are refilled for every query
    v.sql = [](const StatFilter& f) {
        const movementsummary::Filter m = filterOf(f);
        if (f.noWarehouse)   // an operator allowed in no warehouse sees nothing
            return QStringLiteral("select * from jxc_jxchz where 1=0");
        // each goods worked out as the grid reaches it, the footer after
        g_values.clear();
        if (movementsummary::lazy(m)) {
            g_values = movementsummary::listValues(m);
            return movementsummary::lazySql(m);
        }
        // a large book takes a while: a bar shows once it takes a moment
        WorkProgress bar(QStringLiteral("正在统计，请稍候..."), 100, WorkProgress::Cancel::None);
        movementsummary::fill(m, [&bar](int percent) { bar.step(percent); });
        return movementsummary::listSql(m);
    };
    // the footer's totals worked out at once, in one row
    v.totalsSql = [](const StatFilter& f) {
        const movementsummary::Filter m = filterOf(f);
        return f.noWarehouse || !movementsummary::lazy(m) ? QString() : movementsummary::totalsSql(m);
    };
    v.totalsCount = movementsummary::countField();
    v.totalsFields = {QStringLiteral("gl_kc"), QStringLiteral("gl_kczje"), QStringLiteral("rksl"),
                      QStringLiteral("rkzje"),  QStringLiteral("cksl"),     QStringLiteral("ckzje"),
                      QStringLiteral("glkc"),   QStringLiteral("glkczje")};
    v.columns = {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90, Col::Text, Col::NoFooter, QStringLiteral("记录数：")},
                 {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140, Col::Text, Col::Count},
                 {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                 {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                 {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                 {QStringLiteral("类别名称"), QStringLiteral("gc_name"), 80},
                 {QStringLiteral("上期数量"), QStringLiteral("gl_kc"), 70, Col::Qty, Col::Sum},
                 {QStringLiteral("上期金额"), QStringLiteral("gl_kczje"), 80, Col::Money, Col::Sum},
                 {QStringLiteral("入库数量"), QStringLiteral("rksl"), 70, Col::Qty, Col::Sum},
                 {QStringLiteral("入库金额"), QStringLiteral("rkzje"), 80, Col::Money, Col::Sum},
                 {QStringLiteral("出库数量"), QStringLiteral("cksl"), 70, Col::Qty, Col::Sum},
                 {QStringLiteral("出库金额"), QStringLiteral("ckzje"), 80, Col::Price, Col::Sum},
                 {QStringLiteral("期末数量"), QStringLiteral("glkc"), 70, Col::Qty, Col::Sum},
                 {QStringLiteral("期末金额"), QStringLiteral("glkczje"), 80, Col::Money, Col::Sum}};
    d.views = {v};
    d.values = [] { return g_values; };
    d.activated = [](StatPanel& p) {
        if (QCheckBox* c = p.switchBoxes.value(QStringLiteral("chkCbj")))
            c->setVisible(showCostRight);
    };
    return d;
}

TF_Jxchz::TF_Jxchz(QWidget* parent) : TF_StatWindow(desc(), parent) {}
