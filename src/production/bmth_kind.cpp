/*
 * Builds the description that makes the shared department document window serve returns. It starts
 * from requisitionKind(true), changes captions and un-approval, and adds a second query page
 * listing approved requisitions with goods still to come back. That page shows documents above and
 * the open lines of the selected one below, and carries the two commands TF_Bmth handles. The
 * order of the pages and the button names are relied on by TF_Bmth, so they have to change
 * together.
 */
#include "production/bmth.h"

#include "core/datamodule.h"
#include "coreui/unapprove.h"
#include "production/deptcolumns.h"
#include "production/deptviews.h"

namespace {
using Col = DocKind::Column;
using deptcols::footers;
}  // namespace

DocKind TF_Bmth::describe()
{
    DocKind k = requisitionKind(true);
    k.pageCaptions = {QStringLiteral("部门退回单"), QStringLiteral("待审核退回单")};
    k.unapprove = &unapproveDeptReturn;
    k.payableLabel = QStringLiteral("总成本：");

    // the approved requisitions with goods still to come back
    QList<Col> open{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                    {QStringLiteral("领用日期"), QStringLiteral("ly_rq"), 80},
                    {QStringLiteral("领用数量"), QStringLiteral("zsl"), 70, Col::Qty},
                    {QStringLiteral("已退回数量"), QStringLiteral("hhsl"), 70, Col::Qty},
                    {QStringLiteral("剩余数量"), QStringLiteral("dtsl"), 70, Col::Qty},
                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                    {QStringLiteral("部门名称"), QStringLiteral("de_name"), 120},
                    {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                    {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                    {QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60},
                    {QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80},
                    {QStringLiteral("备注"), QStringLiteral("ly_note"), 100}};
    // Set before the list is copied into the view below; later changes to open would not reach it.
    footers(open, {QStringLiteral("zsl"), QStringLiteral("hhsl"), QStringLiteral("dtsl")});
    // Puts the document number in front of the shared goods columns; the quantities and amounts
    // follow behind them.
    QList<Col> openLines = QList<Col>{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120}} + deptcols::goods();
    openLines << Col{QStringLiteral("领用数量"), QStringLiteral("ly_sl"), 60, Col::Qty}
              << Col{QStringLiteral("退回数量"), QStringLiteral("ly_hhsl"), 60, Col::Qty}
              << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money}
              << Col{QStringLiteral("总金额"), QStringLiteral("ly_zje"), 80, Col::Money}
              << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(openLines, {QStringLiteral("ly_sl"), QStringLiteral("ly_hhsl"), QStringLiteral("ly_zje")});
    // The inner select adds up the open lines of a requisition and leaves settled ones out. With
    // one line of 10 issued and 3 returned and another of 5 issued and 5 returned, the row shows
    // 10, 3 and 7, not 15 and 8. A requisition without open lines has no row in d and so
    // disappears from the list. The detail query repeats the same open-line condition; keep both
    // alike, or the totals above will not match the lines below.
    DocKind::QueryView outstanding{
        .caption = QStringLiteral("待退回单据"),
        .sql = QStringLiteral("select a.*,c.de_name,d.zsl,d.hhsl,d.zsl-d.hhsl as dtsl,a.ly_zje as zje,e.ck_name,f.u_name from "
                              "jxc_bmlyd a,jxc_dept c,jxc_ckxx e,jxc_user f,(select n.gl_djh,sum(m.ly_sl) as zsl,"
                              "sum(m.ly_hhsl) as hhsl from jxc_bmlysp m,jxc_bmlyd n where m.gl_djh=n.gl_djh and "
                              "n.ly_status=1 and n.ly_flag=1 and m.ly_sl>m.ly_hhsl+m.ly_qxsl group by n.gl_djh) d where "
                              "a.de_sn=c.de_sn and a.gl_djh=d.gl_djh and a.ly_flag=1 and a.ck_sn=e.ck_sn and a.u_sn=f.u_sn "
                              "and a.ly_rq>=:d1 and a.ly_rq<=:d2 and (a.gl_djh like :s or a.ly_note like :s or c.de_name "
                              "like :s) {bind:e} order by a.id desc"),
        .columns = open,
        .list = &F_DataModule->Q_Bmlycx1,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_bmlysp a,jxc_goods b "
                                    "where a.g_sn=b.g_sn and a.ly_sl>a.ly_hhsl+a.ly_qxsl and a.gl_djh=:n order by a.id"),
        .detailColumns = openLines,
        .detail = &F_DataModule->Q_Bmlycx2,
        .detailCaption = QStringLiteral("单据的详细信息："),
        .detailLabel = QStringLiteral("{gl_djh}  {de_name}")};
    // The outstanding page must stay second, because outstandingPage() fetches it by index 1.
    k.queryPages = {{QStringLiteral("部门退回查询"), QStringLiteral("部门/单号信息："), requisitionViews(true)},
                    {QStringLiteral("待退回单据查询"), QStringLiteral("单据号/单据备注查询："), {outstanding}}};

    // TF_Bmth finds these buttons by name to attach its handlers, and it hides them on the first
    // query page, where no outstanding requisition can be selected.
    k.extraButtons = {{QStringLiteral("btn_Zdrk4"), QStringLiteral("整单退回"), DocKind::Place::Query},
                      {QStringLiteral("btn_Qxck"), QStringLiteral("取消退回"), DocKind::Place::Query}};
    return k;
}
