/*
 * Builds the descriptor that drives both the production receipt and the rework window. It starts
 * from the common department kind, then sets captions, reports, head fields and line columns, and
 * last builds three query views and joins them into one query page. Columns and statements meet by
 * field name, so a name changed in one must be changed in the other. Both kinds run through the
 * same code, and the rework flag chooses captions, keys, sign and reports.
 */
#include "production/scrk.h"

#include "core/datamodule.h"
#include "coreui/unapprove.h"
#include "production/deptcolumns.h"
#include "production/deptviews.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
using deptcols::footers;
}  // namespace

// Static because the constructor passes its result to the base class, before the window itself is
// built. F_DataModule must exist by then, since addresses of its datasets go into the descriptor.
DocKind TF_Scrk::describe(bool rework)
{
    // rework documents are the receipts' twins, signed negative in the views
    const QString doing = rework ? QStringLiteral("返工") : QStringLiteral("生产");
    const QString entry = rework ? QStringLiteral("sctk") : QStringLiteral("scrk");
    // Gives SC with "scrk" and "scrk_wsh", or ST with "sctk" and "sctk_wsh". Other code leans on
    // these texts: isRework() compares the key with ST, and servedProductionWindow() tests the
    // "scrk" and "sctk" prefixes.
    DocKind k = departmentKind(rework ? QStringLiteral("ST") : QStringLiteral("SC"), entry, entry + QStringLiteral("_wsh"));
    k.caption = rework ? QStringLiteral("次品返工") : QStringLiteral("生产入库");
    k.pageCaptions = rework ? QStringList{QStringLiteral("次品返工"), QStringLiteral("待审核单据")}
                            : QStringList{QStringLiteral("生产入库单"), QStringLiteral("待审核入库单")};
    // Both kinds name the same two windows, which find out at run time whether they serve a
    // receipt or rework. The names must match those given to Forms::registerClass.
    k.addWindow = QStringLiteral("TF_Scrk_Add");
    k.lineWindow = QStringLiteral("TF_Scrk_Sele");
    k.documentReport = rework ? QStringLiteral("sctkd") : QStringLiteral("scrkd");
    k.pendingReport = rework ? QStringLiteral("sctkdsh") : QStringLiteral("scrkdsh");
    k.entryLines = &F_DataModule->Q_Scrksp;
    k.unapprove = rework ? &unapproveRework : &unapproveProductionReceipt;
    k.headFields = {{Field::Party, rework ? QStringLiteral("返工部门：") : QStringLiteral("生产部门：")},
                    {Field::Date, QStringLiteral("开单日期：")},
                    {Field::Warehouse, rework ? QStringLiteral("退货仓库：") : QStringLiteral("收货仓库：")}};
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0");
    k.handlerOpenFrom = k.entryKey;
    k.payableLabel = QStringLiteral("总金额：");
    k.barcodePanel = !rework;
    k.addOldCaption = QStringLiteral("产品添加(F2)");
    // Relies on departmentKind() having filled this menu with at least two entries, the second
    // being the approval; a change of order there would rename the wrong one.
    k.pendingHeadMenu[1].caption = QStringLiteral("审核单据(&Z)");

    // the pending page names the quantity by what the kind does
    const auto lineColumns = [](const QString& qtyCaption) {
        // Each call builds a fresh list, so the entry and pending pages differ in the quantity
        // caption alone: 数量 on the first, 生产数量 or 返工数量 on the second.
        QList<Col> cols = deptcols::goods();
        cols << Col{QStringLiteral("单价"), QStringLiteral("sc_dj"), 70, Col::Money}
             << Col{qtyCaption, QStringLiteral("sc_sl"), 60, Col::Qty}
             << Col{QStringLiteral("总成本"), QStringLiteral("sc_zje"), 80, Col::Money}
             << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
        // Quantity and total cost are named for the footer; the unit price is left out, as a sum
        // of prices has no meaning.
        footers(cols, {QStringLiteral("sc_sl"), QStringLiteral("sc_zje")});
        return cols;
    };
    k.lineColumns = lineColumns(QStringLiteral("数量"));
    k.pendingLineColumns = lineColumns(doing + QStringLiteral("数量"));
    k.pendingHeadColumns = deptcols::pendingHeads(*k.def, doing + QStringLiteral("日期"), QStringLiteral("生产成本"),
                                                  doing + QStringLiteral("部门"));

    // query views: approved documents of the kind; quantities and amounts
    // from the lines (signed by the kind), :s the department or key text
    const QString flag = rework ? QStringLiteral("-1") : QStringLiteral("1");
    // the document type the views show (:scnote) is bound by the window
    const QString prefix = rework ? QStringLiteral("sctk") : QStringLiteral("scrk");
    // zsl and zje are the sums from the subquery of the statement below; the department, warehouse
    // and handler names come from its joins and the remaining fields from the document head.
    QList<Col> heads{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                     {doing + QStringLiteral("日期"), QStringLiteral("sc_rq"), 80},
                     {doing + QStringLiteral("数量"), QStringLiteral("zsl"), 70, Col::Qty},
                     {QStringLiteral("生产成本"), QStringLiteral("zje"), 80, Col::Money},
                     {doing + QStringLiteral("部门"), QStringLiteral("de_name"), 120},
                     {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                     {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                     {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                     {QStringLiteral("备注"), QStringLiteral("sc_note"), 100},
                     {QStringLiteral("审核人"), QStringLiteral("sc_checker"), 60},
                     {QStringLiteral("审核日期"), QStringLiteral("sc_chkrq"), 80}};
    // Goes in right after the document number. The statement selects scnote for receipts too, but
    // they show no column for it.
    if (rework)
        heads.insert(1, Col{QStringLiteral("单据类型"), QStringLiteral("scnote"), 60});
    footers(heads, {QStringLiteral("zsl"), QStringLiteral("zje")});
    QList<Col> docLines = deptcols::goods();
    docLines << Col{QStringLiteral("单价"), QStringLiteral("sc_dj"), 70, Col::Money}
             << Col{doing + QStringLiteral("数量"), QStringLiteral("sc_sl"), 60, Col::Qty}
             << Col{doing + QStringLiteral("成本"), QStringLiteral("sc_zje"), 80, Col::Money}
             << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(docLines, {QStringLiteral("sc_sl"), QStringLiteral("sc_zje")});
    // The subquery adds up the lines per document with their sign, so a line of 5 with sc_flag -1
    // counts as -5. sc_status=1 keeps approved documents and %1 becomes 1 or -1 to pick the kind.
    // The joins are inner: a document without lines, or whose department, warehouse or handler has
    // no row, does not appear. The text :s is matched against document number and department name.
    const DocKind::QueryView list = departmentDocuments(
        *k.def,
        QStringLiteral("select a.*,c.de_name,e.zsl,e.zje,:scnote as scnote,b.ck_name,d.u_name from jxc_scrkd a,jxc_dept c,"
                       "jxc_ckxx b,jxc_user d,(select gl_djh,total(sc_flag*sc_sl) as zsl,total(sc_flag*sc_zje) as zje "
                       "from jxc_scrksp group by gl_djh) e where a.de_sn=c.de_sn and a.sc_status=1 and "
                       "a.gl_djh=e.gl_djh and a.sc_flag=%1 and a.ck_sn=b.ck_sn and a.u_sn=d.u_sn {bind:b} and "
                       "a.sc_rq>=:d1 and a.sc_rq<=:d2 and (a.gl_djh like :s or c.de_name like :s) order by "
                       "a.gl_djh desc")
            .arg(flag),
        heads, docLines, &F_DataModule->Q_Scrk11, &F_DataModule->Q_Scrk12, prefix + QStringLiteral("djb"));
    // One row per department and goods, so the department column stands before the goods columns.
    QList<Col> summary = QList<Col>{{QStringLiteral("生产部门"), QStringLiteral("de_name"), 120}} + deptcols::goods();
    summary << Col{doing + QStringLiteral("数量"), QStringLiteral("zsl"), 60, Col::Qty}
            << Col{QStringLiteral("总成本"), QStringLiteral("zje"), 80, Col::Money};
    footers(summary, {QStringLiteral("zsl"), QStringLiteral("zje")});
    // scsl and sczje are the signed values that the summary's extra select text adds; the plain
    // sc_sl and sc_zje would show rework as positive.
    QList<Col> summaryLines{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {doing + QStringLiteral("日期"), QStringLiteral("sc_rq"), 80},
                            {QStringLiteral("单价"), QStringLiteral("sc_dj"), 70, Col::Money},
                            {doing + QStringLiteral("数量"), QStringLiteral("scsl"), 60, Col::Qty},
                            {QStringLiteral("生产成本"), QStringLiteral("sczje"), 80, Col::Money},
                            {QStringLiteral("部门名称"), QStringLiteral("de_name"), 120},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("审核人"), QStringLiteral("sc_checker"), 60},
                            {QStringLiteral("审核日期"), QStringLiteral("sc_chkrq"), 80},
                            {QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark}};
    footers(summaryLines, {QStringLiteral("scsl"), QStringLiteral("sczje")});
    // The sign text multiplies quantity and amount by the head's sc_flag through the alias m,
    // while the extra values use the line alias a. Both aliases belong to the statement
    // departmentSummary() builds, so they can't be renamed here alone.
    const DocKind::QueryView sums =
        departmentSummary(*k.def, QStringLiteral("m.sc_flag*"), summary, summaryLines,
                          QStringLiteral(",a.sc_flag*a.sc_sl as scsl,a.sc_flag*a.sc_zje as sczje"), &F_DataModule->Q_Scrk21,
                          &F_DataModule->Q_Scrk22, prefix + QStringLiteral("hzb"));
    const QList<Col> ledger =
        deptcols::ledger(QStringLiteral("开单日期"), doing + QStringLiteral("部门"), QStringLiteral("仓库名称"));
    // Adds the document type to each ledger row; its value comes from
    // TF_Scrk::queryFilterValues(), 入库单 for a receipt and 退库单 for rework.
    const DocKind::QueryView lines = departmentLedger(*k.def, ledger, QStringLiteral(",:scnote as scnote"),
                                                      &F_DataModule->Q_Scrk3, prefix + QStringLiteral("mxb"));
    // The page offers documents, sums and ledger in this order. Their reports are the prefix plus
    // djb, hzb and mxb, so rework sums print with "sctkhzb".
    k.queryPages = {{rework ? QStringLiteral("次品返工查询") : QStringLiteral("生产入库查询"),
                     QStringLiteral("部门/单号信息："),
                     {list, sums, lines}}};

    // That menu is meant for kinds with a barcode panel, so this condition has to agree with
    // barcodePanel above.
    if (!rework)
        k.entryMenu = departmentEntryMenu();
    return k;
}
