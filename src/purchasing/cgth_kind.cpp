/*
 * Describes the purchase return as data for the common document frame: captions, menus,
 * statements, columns and reports. It starts from the receipt's description and replaces what
 * differs, so the order of steps matters: fields are renamed before columns are copied, and
 * footers are set once the columns are in place. The query page gets three views, the documents,
 * the sums per goods and the single ledger lines, each with its own statement.
 */
#include "purchasing/cgth.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "coreui/liststatements.h"
#include "coreui/unapprove.h"
#include "purchasing/cgjh.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
}  // namespace

DocKind TF_Cgth::describe()
{
    // What is not set below stays as the receipt has it, so a change to TF_Cgjh::describe can also
    // change this window. The clear() calls and false values are needed to drop receipt settings
    // that must not carry over.
    DocKind k = TF_Cgjh::describe();
    k.def = &dockinds::byKey(QStringLiteral("CT"));
    k.entryKey = QStringLiteral("cgth");
    k.pendingKey = QStringLiteral("cgth_wsh");
    k.caption = QStringLiteral("采购退货");
    k.pageCaptions = {QStringLiteral("采购退货"), QStringLiteral("退货审核")};
    k.addWindow = QStringLiteral("TF_Cgth_Add");
    k.lineWindow = QStringLiteral("TF_Cgth_Sele");
    k.documentReport = QStringLiteral("cgth");
    k.pendingReport = QStringLiteral("cgthdsh");
    k.basketSkipsHeldGoods = true;
    // Payable less paid: with 500 due and 300 paid, 200 is still open. The document view computes
    // its wfje the same way.
    k.owedExpression = QStringLiteral("a.th_yfje-a.th_sfje");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.th_note")};
    k.chooserWords = false;
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&V)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&W)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&X)"), DocCommand::DeleteLine}};
    k.pendingHeadMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewPending},
                         {QStringLiteral("btnRChk"), QStringLiteral("审核单据(&Z)"), DocCommand::ApproveSelected}};
    k.pendingLineMenu.clear();
    k.queryMenu = {{QStringLiteral("btnRChaKan2"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    k.editableLineFields.clear();   // return lines change only through the line dialog
    k.queryPages[0].caption = QStringLiteral("退货查询");
    k.queryPages[0].keyLabel = QStringLiteral("供货商/单据号：");
    // A reference into k.queryPages, so no page may be added or removed while it is in use. The
    // receipt's description must already hold three views, as they are reached by index and not
    // created here.
    QList<DocKind::QueryView>& views = k.queryPages[0].views;
    // Lists approved returns only (th_status=1). The amounts get the neutral names yfje, sfje and
    // wfje, which the columns and footer sums below look for. The bind mark names the alias of the
    // warehouse table, here c; its replacement must end so that the "and" directly behind it
    // remains a separate word.
    views[0].sql = QStringLiteral("select a.*,a.th_yfje-a.th_sfje as wfje,a.th_yfje as yfje,a.th_sfje as sfje,b.ghs_name,"
                                  "b.ghs_jm,'采购退货' as gtype,0 as yhje,c.ck_name,d.u_name from jxc_thd a,jxc_ghsxx b,"
                                  "jxc_ckxx c,jxc_user d where a.ghs_sn=b.ghs_sn and a.th_status=1 and a.ck_sn=c.ck_sn and "
                                  "a.u_sn=d.u_sn {bind:c}and (a.gl_djh like :k or b.ghs_name like :k or b.ghs_jm like :k) "
                                  "and a.th_thrq>=:d1 and a.th_thrq<=:d2 order by a.gl_djh desc");
    views[0].list = &F_DataModule->Q_Thd;
    views[0].dayEnd = false;
    views[0].countField.clear();
    views[0].numberField = QStringLiteral("gl_djh");
    views[0].detailSql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from "
                                        "jxc_thsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id ");
    // A dataset apart from Q_Thsp, which holds the lines of the entry page, so looking at a saved
    // return does not replace the lines being entered.
    views[0].detail = &F_DataModule->Q_Thsp2;
    views[0].detailCaption = QStringLiteral("单据的详细信息：");
    views[0].detailLabel = QStringLiteral("{gl_djh}  {ghs_name}");
    views[0].report = QStringLiteral("cgthdjb");
    const ListStatement summary = liststatements::goodsSums(
        QStringLiteral("a.id,a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz"), QStringLiteral("c"),
        QStringLiteral("jxc_thsp c,jxc_thd d,jxc_ghsxx e,jxc_ckxx f where c.gl_djh=d.gl_djh and d.ghs_sn=e.ghs_sn and "
                       "d.th_status=1 and d.ck_sn=f.ck_sn {bind:f}and d.th_thrq>=:d1 and d.th_thrq<=:d2 and "
                       "(d.gl_djh like :k or e.ghs_name like :k or e.ghs_jm like :k)"),
        QStringLiteral("th_sl"), QStringLiteral("th_zje"), QStringLiteral("id"), QStringLiteral("CT"),
        QStringLiteral("k"));
    // List, totals and field names come from one ListStatement, so the footer covers the rows that
    // the list shows. Replacing only one of them would break that match.
    views[1].sql = summary.sql;
    views[1].totalsSql = summary.totals;
    views[1].totalsFields = summary.totalsFields;
    views[1].dayEnd = false;
    views[1].countField.clear();
    // The ledger books returns with a minus sign, so a quantity of -3 is shown as 3. The rows are
    // narrowed to one goods by :g, while period and key limit them as in the summary above.
    views[1].detailSql = QStringLiteral("select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_ckxx b "
                                        "where a.gl_flag='ct' and a.ck_sn=b.ck_sn and (a.gl_djh like :k or a.ghs_name like "
                                        ":k) and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and a.g_sn=:g {bind:b} order by a.id");
    views[1].detail = &F_DataModule->Q_GoodsListTh;
    views[1].detailFollows = true;
    views[1].detailCaption = QStringLiteral("商品退货明细：");
    views[1].report = QStringLiteral("cgthhzb");
    // The plus before gl_kdrq leaves the compared value alone but makes it an expression, which
    // keeps the date index from being chosen for it. Without it the list could walk the period's
    // rows of every kind and not just the returns.
    views[2].sql = QStringLiteral("select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_ckxx b "
                                  "where a.gl_flag='ct' and a.ck_sn=b.ck_sn and (a.gl_djh like :k or a.ghs_name like :k) "
                                  "and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2 {bind:b}") +
                   liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id");
    // a dataset of its own: the receipt lines' dataset also serves other
    // windows' grids, whose sums its footer then adds up too, and no
    // statement of kept figures has them all
    views[2].list = &F_DataModule->Q_GoodsThMx;
    // the footer from the ledger's kept per-document figures while the key
    // box is empty (a row with neither number nor supplier name is not
    // listed even so); a key typed is looked for in the return rows' own
    // index, which the list walks too, rather than among the period's rows
    // of every kind down the date index
    views[2].totalsSql = liststatements::keyedLedgerTotals(
        QStringLiteral("b"), QStringLiteral("{bind:b} and a.gl_flag='ct' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2"),
        QStringLiteral("k"), QStringLiteral("a.gl_djh like :k or a.ghs_name like :k"), QStringLiteral("a.gl_djh is null"),
        {{QStringLiteral("-1*a.gl_sl"), QStringLiteral("sl")}, {QStringLiteral("-1*a.gl_zje"), QStringLiteral("zje")}},
        QStringLiteral("{bind:b} and a.gl_flag='ct' and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2"));
    // These names must match the aliases in the totals statement and the field names given to
    // ledgerColumns below, or the sums have no column to stand under.
    views[2].totalsFields = {QStringLiteral("sl"), QStringLiteral("zje")};
    views[2].totalsCount = docfigures::rowsField();
    views[2].countField.clear();
    views[2].report = QStringLiteral("cgthmxb");
    k.documentListTitle.clear();
    // Only a row of the document view stands for one whole return; the other views list goods or
    // single lines.
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    k.unapprove = &unapprovePurchaseReturn;
    k.entryLines = &F_DataModule->Q_Thsp;
    k.headFields = {{Field::Party, QStringLiteral("供货商：")},
                    {Field::Date, QStringLiteral("退货日期：")},
                    {Field::Warehouse, QStringLiteral("出货仓库：")}};
    k.partyAddButton = false;
    k.handlerOpenFrom = QStringLiteral("th");
    // On the entry page the money comes back from the supplier, so the labels speak of amounts due
    // and received. The list columns below keep the payable and paid headings for th_yfje and
    // th_sfje.
    k.payableLabel = QStringLiteral("应收金额：");
    k.paidLabel = QStringLiteral("实收金额：");
    k.settlementCombo = false;
    // This text states the settlement that TF_Cgth::btnOKClick saves as 1. With no choice offered
    // on the page, the two have to be changed together.
    k.fixedSettlementText = QStringLiteral("余款记入应付帐款");
    k.barcodePanel = false;
    // The receipt's line columns are reused with the field prefix changed, so jh_sl would become
    // th_sl; fields without jh_ stay as they are. This has to run before pendingLineColumns is
    // copied into the document view's details, or the copy would keep the receipt's names.
    for (QList<Col>* cols : {&k.lineColumns, &k.pendingLineColumns})
        for (Col& c : *cols)
            c.field.replace(QStringLiteral("jh_"), QStringLiteral("th_"));
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("开单日期"), QStringLiteral("th_thrq"), 80},
                            {QStringLiteral("应付金额"), QStringLiteral("th_yfje"), 80, Col::Money},
                            {QStringLiteral("实付金额"), QStringLiteral("th_sfje"), 80, Col::Money},
                            {QStringLiteral("未付金额"), QStringLiteral("wfje"), 80, Col::Money},
                            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("备注"), QStringLiteral("th_note"), 100}};
    views[0].columns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                         {QStringLiteral("开单日期"), QStringLiteral("th_thrq"), 80},
                         {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                         {QStringLiteral("应付金额"), QStringLiteral("yfje"), 80, Col::Money},
                         {QStringLiteral("实付金额"), QStringLiteral("sfje"), 80, Col::Money},
                         {QStringLiteral("欠款金额"), QStringLiteral("wfje"), 80, Col::Money},
                         {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                         {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                         {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                         {QStringLiteral("备注"), QStringLiteral("th_note"), 100},
                         {QStringLiteral("审核人"), QStringLiteral("th_checker"), 60},
                         {QStringLiteral("审核日期"), QStringLiteral("th_chkrq"), 80}};
    views[0].detailColumns = k.pendingLineColumns;
    k.extraButtons.clear();
    k.addOldCaption = QStringLiteral("添加商品(F2)");
    k.pendingApproveCaption = QStringLiteral("审核数据");
    k.pendingDateCaption = QStringLiteral("更改");
    k.pendingPartyLabel = QStringLiteral("供货商信息：");
    // Puts a caption under one column and the row count under another. Columns are given by
    // position, so both must exist, and the lists must already be filled: assigning a list later
    // would lose the marks.
    auto count = [](QList<Col>& cols, const QString& caption, int captionCol, int countCol) {
        cols[captionCol].footerCaption = caption;
        cols[countCol].footer = Col::Count;
    };
    // Marks columns by field name, so their order does not matter here. A name that matches no
    // column is passed over silently and leaves that footer without a sum.
    auto sums = [](QList<Col>& cols, const QStringList& fields) {
        for (Col& c : cols)
            if (fields.contains(c.field))
                c.footer = Col::Sum;
    };
    count(k.pendingHeadColumns, QStringLiteral("记录数："), 0, 1);
    sums(k.pendingHeadColumns, {QStringLiteral("th_yfje"), QStringLiteral("th_sfje"), QStringLiteral("wfje")});
    count(views[0].columns, QStringLiteral("单据合计："), 0, 1);
    sums(views[0].columns, {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")});
    // The summary's columns are not assigned here but come from the receipt's description, so the
    // first two positions and the three field names depend on it.
    count(views[1].columns, QStringLiteral("品种合计："), 0, 1);
    sums(views[1].columns, {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("g_kc")});
    // the ledger views show return rows positive
    QList<Col> ledger = TF_Cgjh::ledgerColumns(QStringLiteral("sl"), QStringLiteral("zje"));
    // Chosen by position: if TF_Cgjh::ledgerColumns changes its order, these sums move to other
    // columns. They are set before the copies below, so both ledger lists get them.
    ledger[5].footer = Col::Sum;
    ledger[6].footer = Col::Sum;
    views[2].columns = ledger;
    count(views[2].columns, QStringLiteral("记录数："), 0, 1);
    views[1].detailColumns = ledger;
    // The count set on views[2] went to that view's own copy, so the details of the summary need
    // their caption and count set again.
    views[1].detailColumns[0].footerCaption = QStringLiteral("记录数：");
    views[1].detailColumns[1].footer = Col::Count;
    return k;
}

