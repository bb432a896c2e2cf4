/*
 * Describes the customer return by taking the sale's whole description and overwriting what
 * differs: captions, windows, statements, datasets and columns. The order matters, because the
 * column renames and the query views edit what the sale's description has already filled in.
 * Returns are stored with negative quantities and amounts, so several statements negate them into
 * aliases and the columns are then pointed at those aliases. A change to an alias therefore has to
 * reach both the statement and the columns that read it.
 */
#include "sales/xsth.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "coreui/liststatements.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
}  // namespace

DocKind TF_Xsth::describe()
{
    // Whatever is not assigned below stays as the sale has it, so a setting added to the sale's
    // description also reaches returns unless it is overridden here.
    DocKind k = TF_Spxs::describe();
    // Comes before the extra button at the end, which reads its right from k.def; until this line
    // k.def is still the one copied from the sale.
    k.def = &dockinds::byKey(QStringLiteral("XT"));
    k.entryKey = QStringLiteral("xsth");
    k.pendingKey = QStringLiteral("xsth_wsh");
    k.caption = QStringLiteral("顾客退货");
    k.pageCaptions = {QStringLiteral("顾客退货"), QStringLiteral("退货审核")};
    k.addWindow = QStringLiteral("TF_Xsth_Add");
    k.lineWindow = QStringLiteral("TF_Xsth_Sele");
    // Cleared because the copied description would otherwise keep whatever gift and kit windows
    // the sale names.
    k.giftWindow.clear();
    k.giftAddWindow.clear();
    k.kitWindow.clear();
    k.approveWindow = QStringLiteral("TF_Xsth_Check");
    k.dateWindow = QStringLiteral("TF_ModiDateXs");
    k.returnKind = QStringLiteral("XS");
    k.documentReport = QStringLiteral("xsth");
    k.pendingReport = QStringLiteral("xsthdsh");
    k.saveStockVerb.clear();
    k.prepaymentQuestion = false;
    k.dueUnit = QStringLiteral("元");
    // Due less paid, both stored negative: a return of 100 with 60 paid back gives -100 - (-60) =
    // -40, so 40 is still owed to the customer.
    k.owedExpression = QStringLiteral("a.th_yfje-a.th_sfje");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.th_note")};
    k.chooserWords = false;
    k.documentListTitle.clear();
    k.unapprove = &unapproveCustomerReturn;
    // Takes the address of a data module member, so F_DataModule must exist before this runs and
    // must outlive the description.
    k.entryLines = &F_DataModule->Q_Xsth;
    k.headFields = {{Field::Party, QStringLiteral("客户：")},
                    {Field::Date, QStringLiteral("退货日期：")},
                    {Field::Warehouse, QStringLiteral("退货仓库：")}};
    k.pendingNote.clear();
    k.pendingPartyLabel = QStringLiteral("客户信息：");
    k.handlerOpenFrom = QStringLiteral("xt");
    k.settlementCombo = false;
    // the remainder is what the customer is owed: it goes to the receivables
    k.fixedSettlementText = QStringLiteral("余款记入应收帐款");
    k.addOldCaption = QStringLiteral("添加商品(F2)");
    k.pendingApproveCaption = QStringLiteral("审核数据");
    k.pendingDateCaption = QStringLiteral("更改");
    k.editableLineFields.clear();   // return lines change only through the line dialog
    // Both lists were copied from the sale with its ls_ names; a field ls_sl would become th_sl.
    // Columns assigned after this loop are not renamed and have to carry their final names.
    for (QList<Col>* cols : {&k.lineColumns, &k.pendingLineColumns})
        for (Col& c : *cols)
            c.field.replace(QStringLiteral("ls_"), QStringLiteral("th_"));
    // the amounts as the return's lines, its entry and its approval show
    // them, returned, positive; the head keeps them negative
    k.pendingColumns = QStringLiteral("-a.th_yfje as yfje,-a.th_sfje as sfje");
    // yfje and sfje are the aliases made by pendingColumns just above, not columns of the head
    // table.
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("退货日期"), QStringLiteral("th_xsrq"), 100},
                            {QStringLiteral("应收金额"), QStringLiteral("yfje"), 80, Col::Price},
                            {QStringLiteral("实收金额"), QStringLiteral("sfje"), 80, Col::Price},
                            {QStringLiteral("客户名称"), QStringLiteral("kh_name"), 140},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("备注"), QStringLiteral("th_note"), 100}};
    // The footers go by position: column 0 carries the caption of the count, column 1 the count
    // itself, and columns 2 and 3 the sums of the two amounts. Moving a column in the list above
    // means changing these indexes.
    k.pendingHeadColumns[0].footerCaption = QStringLiteral("记录数：");
    k.pendingHeadColumns[1].footer = Col::Count;
    k.pendingHeadColumns[2].footer = k.pendingHeadColumns[3].footer = Col::Sum;

    // A reference, so the edits below land in k itself. The sale must supply a first query page
    // with at least three views, as views 0 to 2 are changed in place and not created.
    QList<DocKind::QueryView>& views = k.queryPages[0].views;
    k.queryPages[0].caption = QStringLiteral("退货查询");
    // the amounts as stored: a return's are negative
    views[0].sql = QStringLiteral(
        "select a.*,a.gl_djh as djh,a.th_xsrq as rq,a.th_yfje as yfje,a.th_sfje as sfje,a.th_yfje-a.th_sfje as wfje,"
        "0 as yhje,'顾客退货' as fktype,a.th_note as dnote,b.kh_name,c.ck_name,d.u_name,a.th_checker as ls_checker,"
        "a.th_chkrq as ls_chkrq from jxc_xsthd a,jxc_khxx b,jxc_ckxx c,jxc_user d where a.kh_sn=b.kh_sn and "
        "a.th_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn {bind:c} and a.th_xsrq>=:d1 and a.th_xsrq<=:d2 and "
        "(b.kh_sn like :s or b.kh_jm like :s or b.kh_name like :s) order by a.th_xsrq desc,a.gl_djh desc,"
        "a.id desc");
    views[0].list = &F_DataModule->Q_Xsthd;
    views[0].detail = &F_DataModule->Q_Xsth2;
    // The negated values get names of their own beside those from the star: a line stored with
    // gl_sl -3 also comes back with sl 3.
    views[0].detailSql = QStringLiteral("select *,-gl_sl as sl,-gl_zje as zje from jxc_goodslist where gl_djh=:n order by id");
    views[0].report = QStringLiteral("xsthdjb");
    // the return's rows show as returned, positive
    for (QList<Col>* cols : {&views[0].detailColumns, &views[1].detailColumns, &views[2].columns})
        for (Col& c : *cols) {
            // The statements still return gl_sl and gl_zje with their stored sign, so a column
            // left on them would show -3 where 3 were returned.
            if (c.field == QLatin1String("gl_sl"))
                c.field = QStringLiteral("sl");
            else if (c.field == QLatin1String("gl_zje"))
                c.field = QStringLiteral("zje");
        }
    // The list statement, its totals statement and the totals' field names come from one call and
    // are assigned together, which keeps the footer in step with the list.
    const ListStatement summary = liststatements::goodsSums(
        QStringLiteral("a.id,a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz"), QStringLiteral("d"),
        QStringLiteral("jxc_xsthsp d,jxc_xsthd f,jxc_khxx e,jxc_ckxx g where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and "
                       "f.th_status=1 and f.ck_sn=g.ck_sn {bind:g} and f.th_xsrq>=:d1 and f.th_xsrq<=:d2 and "
                       "(e.kh_name like :s or e.kh_jm like :s or e.kh_sn like :s)"),
        QStringLiteral("th_sl"), QStringLiteral("th_zje"), QStringLiteral("id"), QStringLiteral("XT"));
    views[1].sql = summary.sql;
    views[1].totalsSql = summary.totals;
    views[1].totalsFields = summary.totalsFields;
    views[1].list = &F_DataModule->Q_GoodsKhHZ;
    // The ledger lines behind one goods row, :g being its g_sn. They are dated by the ledger's
    // gl_kdrq, while the summary above goes by the head's th_xsrq.
    views[1].detailSql = QStringLiteral(
        "select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_khxx b,jxc_ckxx d where "
        "a.ghs_sn=b.kh_sn and a.ck_sn=d.ck_sn and a.gl_flag='xt' and a.g_sn=:g and a.gl_kdrq>=:d1 and "
        "a.gl_kdrq<=:d2 {bind:d} and (b.kh_name like :s or b.kh_jm like :s or b.kh_sn like :s) order by a.id");
    views[1].detail = &F_DataModule->Q_GoodsList;
    views[1].report = QStringLiteral("xsthhzb");
    // In SQLite the unary plus keeps a condition from using an index on that column without
    // changing its result. The ordering is added last because it has to close the statement, after
    // the text from periodIdWalk.
    views[2].sql = QStringLiteral(
        "select a.*,a.gl_lr as lr,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_khxx c,"
        "jxc_ckxx d where a.ghs_sn=c.kh_sn and a.ck_sn=d.ck_sn and a.gl_flag='xt' and +a.gl_kdrq>=:d1 and "
        "+a.gl_kdrq<=:d2 {bind:d} and (c.kh_name like :s or c.kh_jm like :s or c.kh_sn like :s)") +
        liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id");
    // The list joins jxc_khxx, while this condition reaches the customers through a subquery, so a
    // change to the search has to be made in both. Quantity and amount are negated as in the list;
    // gl_zcb and gl_lr keep their stored sign.
    views[2].totalsSql = liststatements::keptLedgerTotals(
        QStringLiteral("d"),
        QStringLiteral("{bind:d} and a.gl_flag='xt' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and a.ghs_sn in (select c.kh_sn "
                       "from jxc_khxx c where c.kh_name like :s or c.kh_jm like :s or c.kh_sn like :s)"),
        {{QStringLiteral("-1*a.gl_sl"), QStringLiteral("sl")},
         {QStringLiteral("-1*a.gl_zje"), QStringLiteral("zje")},
         {QStringLiteral("a.gl_zcb"), QStringLiteral("gl_zcb")},
         {QStringLiteral("a.gl_lr"), QStringLiteral("gl_lr")}});
    // These are the aliases given just above; renaming one there means renaming it here.
    views[2].totalsFields = {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("gl_zcb"), QStringLiteral("gl_lr")};
    views[2].totalsCount = docfigures::rowsField();
    views[2].list = &F_DataModule->Q_GoodsXsth;
    views[2].report = QStringLiteral("xsthmxb");
    k.extraButtons = {{QStringLiteral("btn_UnChkAll"), QStringLiteral("全部取消"), DocKind::Place::Query, 0, 0,
                       k.def->unapproveRight}};
    return k;
}
