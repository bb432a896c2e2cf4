/*
 * Works out how much of a requisition line can still be returned and runs the two commands of the
 * outstanding page. Both commands start from the requisition number selected there and leave the
 * change of documents to the docs functions, whose refusal text is shown on failure. Returning
 * whole then loads the resulting document into the entry page, while releasing refreshes the
 * outstanding list. The dialogs for return lines use the same quantity calculation as their limit.
 */
#include "production/bmth.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/combos.h"
#include "coreui/inputrules.h"
#include "coreui/querypage.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {
DeptTexts returnTexts()
{
    DeptTexts t;
    t.noDepartment = QStringLiteral("请选择领用部门！");
    t.askApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门退回查询”中取消审核！");
    t.documentTemplate = &bmthTemplate;
    // The lines of a return point at requisitions of one department, so changing the department
    // under them would break that tie.
    t.departmentFixedWithLines = true;
    return t;
}
}  // namespace

// With 10 issued, 3 taken back by approved returns, 2 staged by this operator and 1 on an
// unapproved return, 4 are left. A caller editing an existing row passes its id, otherwise the
// row's own quantity would count against itself; 0 excepts nothing.
double returnableQty(qint64 requisitionLine, qint64 exceptStaged, qint64 exceptLine)
{
    // Lines of approved returns are left out of the second sum because ly_hhsl already contains
    // them. The coalesce calls are needed since a sum over no rows is null and would turn the
    // whole difference into null. Staged rows keep the line id as text in ghs_sn, hence the cast.
    const db::Result r = accountDb().query(
        QStringLiteral("select r.ly_sl-r.ly_hhsl-coalesce((select sum(ts_sl) from jxc_tempspxf where a_name=:op and "
                       "ghs_sn=cast(r.id as text) and id<>:st),0)-coalesce((select sum(x.ly_sl) from jxc_bmlysp x where "
                       "x.id2=r.id and x.ly_flag=-1 and x.id<>:ln and not exists (select 1 from jxc_bmlyd h where "
                       "h.gl_djh=x.gl_djh and h.ly_status=1 and h.ly_flag=-1)),0) from jxc_bmlysp r where r.id=:id"),
        db::Params::of({{"op", curAdminName}, {"st", exceptStaged}, {"ln", exceptLine}, {"id", requisitionLine}}));
    // A requisition line that does not exist counts as having nothing left.
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble();
}

TF_Bmth::TF_Bmth(QWidget* parent) : TF_DeptDoc(describe(), returnTexts(), parent)
{
    setObjectName(QStringLiteral("F_Bmth"));
    // The names must match those given to the extra buttons in describe().
    actions->onTrigger(actions->named(QStringLiteral("btn_Zdrk4")), [this] { btn_Zdrk4Click(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_Qxck")), [this] { btn_QxckClick(); });
    // the outstanding page's own commands stay on it; it un-approves nothing
    for (const char* name : {"btn_Zdrk4", "btn_Qxck"})
        for (QPushButton* b : query->findChildren<QPushButton*>(QString::fromLatin1(name)))
            b->hide();
    outstandingPage()->btn_UnChk->hide();
    outstandingPage()->btn_Chakan3->hide();
    outstandingPage()->btn_Prin3->hide();
}

void TF_Bmth::takeHeadOf(const QString& requisition)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select a.de_sn,c.de_name,e.ck_name,f.u_name from jxc_bmlyd a,jxc_dept c,jxc_ckxx e,jxc_user f where "
                       "a.de_sn=c.de_sn and a.ck_sn=e.ck_sn and a.u_sn=f.u_sn and a.gl_djh=:r and a.ly_flag=1"),
        db::Params::of({{"r", requisition}}));
    // If the requisition or a record joined to it is not found, the head of the return stays as it
    // was.
    if (r.rows.isEmpty())
        return;
    setDepartment(r.rows[0][0].toString(), r.rows[0][1].toString());
    // The combos are matched by their shown text; a name missing from the list gives index -1,
    // which leaves nothing selected.
    entry->comCk->setCurrentIndex(entry->comCk->findText(r.rows[0][2].toString()));
    entry->comUser->setCurrentIndex(entry->comUser->findText(r.rows[0][3].toString()));
}

void TF_Bmth::btn_Zdrk4Click()
{
    const QString requisition = outstandingPage()->selectedNumber();
    if (requisition.isEmpty())
        return;
    // The last argument is true here, so the requisition's rest replaces the lines of the entry
    // document; the picker passes false to keep them.
    const docs::Outcome o = docs::addOutstandingLines(def(), servedDoc(false), docDate(), requisition, true);
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        outstandingPage()->search();
        return;
    }
    // The outcome's number goes into the entry field first, since the document may have been
    // created by the call above.
    entry->jsn->setText(o.number);
    takeHeadOf(requisition);
    openGridViewData(o.number);
    setButtons();
    cxPage->setCurrentIndex(0);
}

void TF_Bmth::btn_QxckClick()
{
    const QString requisition = outstandingPage()->selectedNumber();
    if (requisition.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，\r\n\r\n"
                                      "无需退回，确认吗？")))
        return;
    // The released quantity is kept on the requisition's lines, so this passes the requisition
    // kind LY and not the window's own def().
    const docs::Outcome o = docs::releaseOutstanding(dockinds::byKey(QStringLiteral("LY")), requisition);
    if (!o.ok())
        showMessage(o.refusal);
    // Runs after a refusal too, so the list shows the present state either way.
    outstandingPage()->search();
}
