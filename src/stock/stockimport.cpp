#include "stock/stockimport.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "coreui/docframe.h"
#include "coreui/inputrules.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

namespace {
const QString kLegend = QStringLiteral("✔ 表示数据正确    ⚠ 表示数据存在问题，但可导入    ✘ 表示不可导入    "
                                       "“提示信息”列有详细说明");
}  // namespace

TF_StockImport::TF_StockImport(const SheetImportText& text, QVector<ImportColumn> columns, QWidget* parent)
    : SheetImportWizard(text, parent), cxGridView(stagedGrid()), m_columns(std::move(columns))
{
    addStagedLineColumns(cxGridView);
}

void TF_StockImport::FormActivate()
{
    rowsRead = rowsRefused = rowsSkipped = 0;
    SheetImportWizard::FormActivate();
}

bool TF_StockImport::readQuantity(const QString& text, double& qty, QString& verdict)
{
    if (text.isEmpty()) {
        verdict = QStringLiteral("数量不能为空");
        return false;
    }
    try {
        qty = parseTypedNumber(text);
    } catch (const std::invalid_argument&) {
        verdict = QStringLiteral("数量不是有效的数字");
        return false;
    }
    return true;
}

void TF_StockImport::stage(const QString& goods, double price, double qty, double amount, int verdict,
                           const QString& note, const QVariantMap& more)
{
    QString cols = QStringLiteral("g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,a_name");
    QString marks = QStringLiteral(":sn,:dj,:sl,:zje,:dzl,:note,:op");
    db::Params p = db::Params::of({{"sn", goods}, {"dj", price}, {"sl", qty}, {"zje", amount}, {"dzl", verdict},
                                   {"note", note}, {"op", curAdminName}});
    for (auto it = more.begin(); it != more.end(); ++it) {
        cols += QLatin1Char(',') + it.key();
        marks += QStringLiteral(",:") + it.key();
        p.named.insert(it.key(), it.value());
    }
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (%1) values (%2)").arg(cols, marks), p);
}

bool TF_StockImport::readFile(const QString& path)
{
    ImportSheet sheet(m_columns);
    if (!sheet.read(path))
        return false;
    int read = 0, refused = 0, skipped = 0;
    {
        db::Transaction t(accountDb());
        accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"), db::Params::of({{"op", curAdminName}}));
        for (int r = 1; r < sheet.rowCount(); ++r) {
            ++read;
            // codes and names as the sheet shows them, the quantity as its value
            QStringList cells;
            for (int i = 0; i < m_columns.size(); ++i)
                cells << sheet.cell(r, i);
            if (!stageRow(cells))
                ++skipped;
        }
        refused = accountDb()
                      .query(QStringLiteral("select count(*) from jxc_tempspxf where a_name=:op and ts_dzl=2"),
                             db::Params::of({{"op", curAdminName}}))
                      .rows.value(0)
                      .value(0)
                      .toInt();
        t.commit();
    }
    rowsRead = read;
    rowsRefused = refused;
    rowsSkipped = skipped;
    btnNext3->setEnabled(true);
    return true;
}

void TF_StockImport::openStaged()
{
    openStagedLines();
}

QString TF_StockImport::importSummary() const
{
    QString s = QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
                    .arg(rowsRead)
                    .arg(rowsRead - rowsRefused - rowsSkipped)
                    .arg(rowsRefused);
    if (rowsSkipped > 0)
        s += QStringLiteral("\r\n\r\n跳过%1条").arg(rowsSkipped);
    return s;
}

void TF_StockImport::btnImportClick()
{
    if (rowsRead == 0) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    TF_DocFrame* w = frame();
    docs::BasketCopy how;
    how.importVerdicts = true;
    const docs::Outcome o = docs::addBasketLines(w->def(), w->servedDoc(false), w->docDate(), how);
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended; the rows stay staged
        return;
    }
    w->jsn->setText(o.number);
    showMessage(importSummary());
    w->openGridViewData(o.number);
    F_DataModule->Q_JhImport.close();
    accept();
    rowsRead = rowsRefused = rowsSkipped = 0;
}

// --- stocktake counts

TF_Kcpd_Import::TF_Kcpd_Import(QWidget* parent)
    : TF_StockImport({QStringLiteral("盘点数据导入"), 760,
                      QStringLiteral("请按模板的格式准备要导入的盘点数据：第一列盘点数量，第二列商品编号；第一行为标题行。"),
                      kLegend, QStringLiteral("模板文件/库存盘点模板.xlsx"), QStringLiteral("打开")},
                     {{{QStringLiteral("盘点数量"), QStringLiteral("数量")}, true, true}, {{QStringLiteral("商品编号")}, true}},
                     parent)
{
}

TF_DocFrame* TF_Kcpd_Import::frame() const { return Forms::get<TF_Kcpd>(); }

bool TF_Kcpd_Import::stageRow(const QStringList& cells)
{
    const QString goods = cells.value(1);
    if (goods.isEmpty() && cells.value(0).isEmpty())
        return false;
    TF_DocFrame* w = frame();
    const QString warehouse = w->warehouseKey();
    double qty = 0;
    QString note = QStringLiteral("可顺利导入");
    int verdict = 0;
    const db::Result stock = accountDb().query(
        QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn=:g and ck_sn=:w order by id limit 1"),
        db::Params::of({{"g", goods}, {"w", warehouse}}));
    const double book = stock.rows.isEmpty() ? 0 : stock.rows[0][0].toDouble();
    const double cost = stock.rows.isEmpty() ? 0 : stock.rows[0][1].toDouble();
    auto refuse = [&](const QString& text) {
        verdict = 2;
        note = text;
    };
    if (!readQuantity(cells.value(0), qty, note))
        verdict = 2;
    else if (qty < 0)
        refuse(QStringLiteral("数量不能为负数"));
    if (readValue(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}})).isEmpty())
        refuse(QStringLiteral("商品编号不正确"));
    else if (stock.rows.isEmpty())
        refuse(QStringLiteral("当前仓库中不存在该商品"));
    // each goods is counted once: not again beside the document's line or
    // an earlier row of the sheet
    else if (!readValue(QStringLiteral("select id from jxc_kcpdsp where gl_djh=:n and g_sn=:g limit 1"),
                        db::Params::of({{"n", w->jsn->text()}, {"g", goods}}))
                  .isEmpty() ||
             !readValue(QStringLiteral("select id from jxc_tempspxf where a_name=:op and g_sn=:g and ts_dzl<>2 limit 1"),
                        db::Params::of({{"op", curAdminName}, {"g", goods}}))
                  .isEmpty())
        refuse(QStringLiteral("该商品已添加，不能重复添加"));
    double amount = (qty - book) * cost;
    if (isTrue(sysParams.cs_zjews))
        amount = roundTo(amount, totalDecimals());
    stage(goods, cost, qty, amount, verdict, note, {{QStringLiteral("ts_je"), book}});
    return true;
}

// --- transfer lines

TF_Kcdb_Import::TF_Kcdb_Import(QWidget* parent)
    : TF_StockImport({QStringLiteral("库存调拨单导入"), 760,
                      QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单位，第四列规格型号，"
                                     "第六列数量；第一行为标题行。模板中标题为红色的列,要求必须输入！"),
                      kLegend, QStringLiteral("模板文件/库存调拨单模板.xlsx"), QStringLiteral("打开")},
                     {{{QStringLiteral("商品编号")}, true},
                      {{QStringLiteral("商品名称")}, true},
                      {{QStringLiteral("单位")}},
                      {{QStringLiteral("规格型号")}},
                      {{QStringLiteral("颜色")}},
                      {{QStringLiteral("数量")}, true, true}},
                     parent)
{
}

TF_DocFrame* TF_Kcdb_Import::frame() const { return Forms::get<TF_Kcdb>(); }

bool TF_Kcdb_Import::stageRow(const QStringList& cells)
{
    const QString goods = cells.value(0);
    if (goods.isEmpty() || cells.value(1).isEmpty())
        return false;
    TF_DocFrame* w = frame();
    int verdict = 0;
    QString note = QStringLiteral("可顺利导入");
    auto mark = [&](int code, const QString& text) {
        verdict = qMax(verdict, code);
        note = text;
    };
    const db::Result g = accountDb().query(
        QStringLiteral("select g_name,dw_name,gg_name,g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", goods}}));
    if (!g.rows.isEmpty()) {
        if (g.rows[0][1].toString() != cells.value(2))
            mark(1, QStringLiteral("单位不一致"));
        if (g.rows[0][2].toString() != cells.value(3))
            mark(1, QStringLiteral("规格型号位不一致"));
    }
    if (g.rows.isEmpty() || g.rows[0][0].toString() != cells.value(1))
        mark(1, QStringLiteral("商品名称和编号不一致"));
    if (g.rows.isEmpty())
        mark(2, QStringLiteral("商品不存在"));
    double qty = 0;
    QString bad;
    if (!readQuantity(cells.value(5), qty, bad))
        mark(2, bad);
    else if (qty <= 0)
        mark(2, QStringLiteral("数量不能为零或负数"));
    // the source gives what the document and the sheet's rows take together
    const QString warehouse = w->warehouseKey();
    if (verdict < 2 && settingOff(sysParams.cs_kc)) {
        const double staged =
            readValue(QStringLiteral("select coalesce(sum(ts_sl),0) from jxc_tempspxf where a_name=:op and g_sn=:g and "
                                     "ts_dzl<>2"),
                      db::Params::of({{"op", curAdminName}, {"g", goods}}))
                .toDouble();
        if (TF_Kcdb::quantityOnLines(w->jsn->text(), goods, true) + staged + qty >
            getStockQty(warehouse, goods).toDouble() + 1e-9)
            mark(2, QStringLiteral("库存数量不足"));
    }
    // priced as a picked line is
    const double price = g.rows.isEmpty() ? 0 : TF_Kcdb::transferPrice(goods, warehouse, w->docDate());
    const double sale = g.rows.isEmpty() ? 0 : g.rows[0][3].toDouble();
    double amount = (sysParams.cs_dbdj == QLatin1String("1") ? sale : price) * qty;
    if (isTrue(sysParams.cs_zjews))
        amount = roundTo(amount, totalDecimals());
    stage(goods, price, qty, amount, verdict, note, {{QStringLiteral("ts_lsj"), sale}});
    return true;
}
