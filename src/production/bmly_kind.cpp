/*
 * Builds the description that makes the shared department document window serve requisitions. It
 * starts from requisitionKind(false), replaces captions, labels and the un-approval routine, then
 * adds query pages and entry buttons. A query view ties an SQL text to a column list and a dataset
 * of F_DataModule, so a column's field name has to match a name its select returns. Nothing is
 * queried here: the SQL still holds the parameters :d1, :d2 and :s and a {bind:...} marker that
 * must be replaced before the database can read it.
 */
#include "production/bmly.h"

#include "core/datamodule.h"
#include "coreui/unapprove.h"
#include "production/deptcolumns.h"
#include "production/deptviews.h"

namespace {
using Col = DocKind::Column;
using deptcols::footers;
}  // namespace

// Fields not assigned here keep what requisitionKind(false) put in them. The return window starts
// from the same function with true, so a change made there reaches both kinds, while one made here
// stays with requisitions.
DocKind TF_Bmly::describe()
{
    DocKind k = requisitionKind(false);
    k.pageCaptions = {QStringLiteral("部门领用"), QStringLiteral("待审核领用单")};
    k.unapprove = &unapproveRequisition;
    k.payableLabel = QStringLiteral("总金额：");
    k.barcodePanel = true;
    k.kitWindow = QStringLiteral("TF_Spxs_Clsele");
    k.kitNote = QStringLiteral("  配料领用出库。");

    QList<Col> depts{{QStringLiteral("领用单位"), QStringLiteral("de_name"), 160},
                     {QStringLiteral("总数量"), QStringLiteral("zsl"), 80, Col::Qty},
                     {QStringLiteral("总成本"), QStringLiteral("zje"), 90, Col::Money}};
    // The footers have to be in place before depts goes into the view below, because the view gets
    // its own copy of the list.
    footers(depts, {QStringLiteral("zsl"), QStringLiteral("zje")});
    // The inner select adds up approved requisition lines per department and the outer one adds
    // the name, so two requisitions of one department with 5 and 7 pieces give a single row with
    // zsl 12. A department without approved lines in the date range gets no row. jxc_ckxx supplies
    // no column here; it is joined so that the condition put in for {bind:p} can refer to its
    // alias p. The search text is matched against the department name alone.
    DocKind::QueryView byDept{
        .caption = QStringLiteral("部门表"),
        .sql = QStringLiteral("select c.de_name,b.de_sn,b.zsl,b.zje from (select n.de_sn,sum(m.ly_sl) as zsl,sum(m.ly_zje) "
                              "as zje from jxc_bmlysp m,jxc_bmlyd n,jxc_ckxx p where m.gl_djh=n.gl_djh and "
                              "n.ck_sn=p.ck_sn and n.ly_flag=1 and n.ly_status=1 {bind:p} and n.ly_rq>=:d1 and "
                              "n.ly_rq<=:d2 group by n.de_sn) b,jxc_dept c where b.de_sn=c.de_sn and c.de_name like :s "
                              "order by b.de_sn"),
        .columns = depts,
        .list = &F_DataModule->Q_GhsDjFk,
        .dayEnd = true,
        .report = QStringLiteral("bmlyhzbbm")};
    // every approved requisition line with what came back of it and what
    // was released as consumed
    QList<Col> combined{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                        {QStringLiteral("领用日期"), QStringLiteral("ly_rq"), 80},
                        {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                        {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                        {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                        {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                        {QStringLiteral("领用数量"), QStringLiteral("ly_sl"), 60, Col::Qty},
                        {QStringLiteral("退回数量"), QStringLiteral("ly_hhsl"), 60, Col::Qty},
                        {QStringLiteral("消耗数量"), QStringLiteral("ly_qxsl"), 60, Col::Qty},
                        {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                        {QStringLiteral("领用部门"), QStringLiteral("de_name"), 120},
                        {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                        {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                        {QStringLiteral("说明"), QStringLiteral("t_ph"), 100, Col::Remark},
                        {QStringLiteral("领用单号"), QStringLiteral("gl_djh2"), 120},
                        {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                        {QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60},
                        {QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80},
                        {QStringLiteral("单据备注"), QStringLiteral("ly_note"), 100}};
    // These are the three quantities that settle a line: issued, returned and released as
    // consumed. With 10 issued, 3 returned and 7 released, nothing is outstanding any more.
    footers(combined, {QStringLiteral("ly_sl"), QStringLiteral("ly_hhsl"), QStringLiteral("ly_qxsl")});
    // Gives one row per requisition line with the head's fields repeated on it; id is the line's
    // key and rid the head's. The brackets around the like conditions matter: without them the or
    // branches would escape the date and approval conditions. The joins are inner, so a line whose
    // goods, department, warehouse or handler record is gone drops out of the list.
    DocKind::QueryView all{
        .caption = QStringLiteral("综合表"),
        .sql = QStringLiteral("select a.ly_rq,a.ly_checker,a.ly_chkrq,a.ly_note,c.de_name,e.ck_name,f.u_name,b.gl_djh,b.g_sn,"
                              "b.ly_sl,b.ly_hhsl,b.ly_qxsl,b.ly_dj,b.ly_zje,b.gl_djh2,b.a_name,b.t_ph,b.id,a.id as rid,"
                              "d.g_name,d.dw_name,d.color_name,d.gg_name from jxc_bmlyd a,jxc_bmlysp b,jxc_dept c,jxc_goods d,"
                              "jxc_ckxx e,jxc_user f where a.de_sn=c.de_sn and a.gl_djh=b.gl_djh and a.ck_sn=e.ck_sn and "
                              "a.u_sn=f.u_sn and b.g_sn=d.g_sn and a.ly_flag=1 and a.ly_status=1 and a.ly_rq>=:d1 and "
                              "a.ly_rq<=:d2 and (a.gl_djh like :s or a.ly_note like :s or d.g_sn like :s or d.g_jm like :s "
                              "or d.g_name like :s or c.de_name like :s) {bind:e} order by a.ly_rq desc,b.gl_djh desc,b.id"),
        .columns = combined,
        .list = &F_DataModule->Q_Bmlycx2,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("bmlyzhb"),
        .menuGrids = {0}};
    // The department totals are appended behind the views shared with the return window, so those
    // keep their positions on the first page. The second page has the combined view alone.
    k.queryPages = {{QStringLiteral("部门领用查询"), QStringLiteral("部门/单号信息："), requisitionViews(false) << byDept},
                    {QStringLiteral("综合查询"), QStringLiteral("单据号/商品信息/备注："), {all}}};

    k.entryMenu = departmentEntryMenu();
    k.extraButtons = {{QStringLiteral("btnAddNew"), QStringLiteral("材料套料领用(F3)"), DocKind::Place::EntryAfterAdd,
                       Qt::Key_F3},
                      {QStringLiteral("btnImport"), QStringLiteral("导入商品"), DocKind::Place::EntryAfterAdd}};
    return k;
}
