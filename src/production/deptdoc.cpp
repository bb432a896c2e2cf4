/*
 * Runs the entry window that the department documents share, from drawing a number to saving,
 * approving and printing. FormActivate() puts the drawn number into entry->jsn; the lines under
 * that number are what the grid shows, what entryTotal() sums and what btnOKClick() saves. After
 * lines are added or deleted, openGridViewData() has to run before setButtons(), because
 * setButtons() reads the reloaded dataset to lock the warehouse and department. Line changes go
 * through the docs functions, whose refusals are shown to the operator.
 */
#include "production/deptdoc.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/oplog.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

double deptLineAmount(double price, double qty)
{
    // With cs_zjews off the amount keeps the decimals lineAmount() gave it. With it on, and
    // totalDecimals() returning 1, an amount of 12.34 becomes 12.3.
    const double a = lineAmount(price, qty);
    return isTrue(sysParams.cs_zjews) ? roundTo(a, totalDecimals()) : a;
}

void writeStagedRow(double price, double qty, double amount, const QString& remark)
{
    // The row is found by the id where Q_Tempspxf stands, so the cursor must stay on the edited
    // row until this runs. The update goes to the table; nothing here reloads the dataset.
    accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,t_ph=:ph where id=:id"),
                     db::Params::of({{"dj", price}, {"sl", qty}, {"zje", amount}, {"ph", remark},
                                     {"id", F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger()}}));
}

TF_DeptDoc::TF_DeptDoc(const DocKind& kind, const DeptTexts& texts, QWidget* parent)
    : TF_DocFrame(kind, parent), m_texts(texts)
{
    // A kind may have no barcode box. tSptmKeyDown() reads the box directly and relies on being
    // connected just where one exists.
    if (entry->tSptm)
        connect(entry->tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
}

QString TF_DeptDoc::servedDate() const
{
    // goodsAddFrom tells which document is being served: the pending one, whose date is read from
    // the current row of Q_Shdj, or the new entry.
    if (goodsAddFrom == kind().pendingKey)
        return F_DataModule->Q_Shdj.fieldByName(def().headDate).asString();
    return docDate();
}

void TF_DeptDoc::tSptmKeyDown()
{
    QString code = entry->tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    // what follows a full-width comma is not the code
    code = code.section(QStringLiteral("，"), 0, 0);
    // The shortened code goes back into the box, so the operator sees what is looked up: "A100，5"
    // becomes "A100", and a code without the comma stays whole.
    entry->tSptm->setText(code);
    // mayTakeOneMore() is called after the goods are found, and does its own asking or refusing,
    // so a false answer ends the scan without another message.
    const QString goods = goodsOfBarcode(code);
    if (goods.isEmpty() || !mayTakeOneMore(goods))
        return;
    const docs::Outcome o = docs::addOneOfGoods(def(), entry->jsn->text(), docDate(), goods, scannedPrice(goods));
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        return;
    }
    showScannedLine(o.number);
    setButtons();
}

void TF_DeptDoc::FormActivate()
{
    // When the entry is kept, nothing below may run: it would replace the number, the date, the
    // note and the department.
    if (keepsEntry())
        return;
    futureDateAnswer = QStringLiteral("0");
    selectFlag.clear();
    goodsAddFrom = kind().entryKey;
    resetEntryParty();
    showOwnDepartment();
    entry->tnote->clear();
    // Signals are blocked here and at the date box so that setting the start values does not run
    // the handlers for a change by the operator.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    applyRights();
    const QDate t = Clock::today();
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDate(t);
    entry->dateCg->blockSignals(false);
    // The number is drawn for the document's date, so today has to be set before this line.
    entry->jsn->setText(getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, docDate()));
    for (DocQueryPage* p : queryPages) {
        // The query pages start with the current month so far: on 17 March, from 1 March to 17
        // March.
        p->tdate1->setDate(QDate(t.year(), t.month(), 1));
        p->tdate2->setDate(t);
    }
    selectView(0);
    setGhsList(QStringLiteral("0"));
    fillHandlers();
    fillWarehouses();
    openGridViewData(entry->jsn->text());
    applyFormats();
    // lines left under the drawn number show with their total at once
    setButtons();
    // The barcode panel follows the add button's state, so this comes after the rights and buttons
    // have been set.
    if (entry->RzPanel_Tm) {
        entry->RzPanel_Tm->hide();
        if (entry->btnAddOld->isEnabled()) {
            entry->RzPanel_Tm->show();
            entry->RzPanel_Tm->raise();
            entry->tSptm->setFocus();
        }
    }
    FormResize();
}

void TF_DeptDoc::showOwnDepartment()
{
    // The remembered department may no longer exist, or none may be remembered yet; the first by
    // id then takes its place. With no departments at all, code and name become empty and
    // btnOKClick() refuses the save.
    db::Result r = accountDb().queryNative(QStringLiteral("select de_sn,de_name from jxc_dept where de_sn=:d "
                                                          "order by id limit 1"),
                                           db::Params::of({{"d", m_department}}));
    if (r.rows.isEmpty())
        r = accountDb().queryNative(QStringLiteral("select de_sn,de_name from jxc_dept order by id limit 1"));
    if (r.rows.isEmpty())
        setDepartment(QString(), QString());
    else
        setDepartment(r.rows[0][0].toString(), r.rows[0][1].toString());
}

void TF_DeptDoc::setDepartment(const QString& code, const QString& name)
{
    m_department = code;
    curDeSn = code;
    entry->partyBox->setText(name);
}

void TF_DeptDoc::btnGhsOKClick()
{
    // The base handler goes first, because curDeSn as it leaves it is what the window remembers.
    TF_DocFrame::btnGhsOKClick();
    m_department = curDeSn;
}

double TF_DeptDoc::entryTotal() const { return ownLinesTotal(entry->jsn->text(), false); }

void TF_DeptDoc::updateBottomJe()
{
    // The sum is rounded in the same way as in btnOKClick(), so the total shown and the paid and
    // due amounts saved agree.
    double p = entryTotal();
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    entry->showPayable(p);
}

void TF_DeptDoc::setButtons()
{
    // A closed dataset counts as having no lines, which leaves the warehouse and department free
    // to change.
    const bool has = kind().entryLines->active() && !kind().entryLines->isEmpty();
    showLineButtons();
    if (m_texts.warehouseFixedWithLines)
        entry->comCk->setEnabled(!has);
    if (m_texts.departmentFixedWithLines && entry->btnSeleGhs)
        entry->btnSeleGhs->setEnabled(!has);
    updateBottomJe();
}

void TF_DeptDoc::btnAddOldClick()
{
    if (!entry->btnAddOld->isEnabled())
        return;
    goodsAddFrom = kind().entryKey;
    Forms::showByClassName(kind().addWindow);
    openGridViewData(entry->jsn->text());
    setButtons();
}

void TF_DeptDoc::btnDelClick()
{
    db::Dataset& q = *kind().entryLines;
    if (!q.active() || q.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的产品吗！")))
        return;
    // every line of the goods the operator entered under the number goes;
    // other operators' lines under it are theirs
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    // The ids are collected before the first delete, so the deletes do not depend on the cursor.
    // With rows 5, 6 and 9 holding goods A, B and A, and A selected, the list is 5 and 9. Record
    // numbers start at 1.
    QList<qint64> ids;
    for (int r = 1; r <= q.recordCount(); ++r) {
        q.setRecNo(r);
        if (q.fieldByName(QStringLiteral("g_sn")).asString() == goods)
            ids << q.fieldByName(QStringLiteral("id")).asInteger();
    }
    for (qint64 id : ids) {
        // A refusal stops the loop but does not bring back lines deleted before it; the reload
        // below shows what is left.
        const docs::Outcome o = docs::deleteLine(def(), servedDoc(false), id);
        if (!o.ok()) {
            showMessage(o.refusal);   // the transaction has ended
            break;
        }
    }
    openGridViewData(entry->jsn->text());
    setButtons();
}

void TF_DeptDoc::btnOKClick()
{
    if (!entry->btnOK->isEnabled())
        return;
    // in this order: lines, handler, warehouse, department
    if (!kind().entryLines->active() || kind().entryLines->isEmpty()) {
        refuseSave(nullptr, QStringLiteral("单据中没有业务发生，不能保存！"));
        return;
    }
    if (entry->comUser->currentText().isEmpty()) {
        refuseSave(entry->comUser, QStringLiteral("请选择经办人！"));
        return;
    }
    if (entry->comCk->currentText().isEmpty()) {
        refuseSave(entry->comCk, QStringLiteral("请选择仓库！"));
        return;
    }
    if (entry->partyBox->text().trimmed().isEmpty() || curDeSn.isEmpty()) {
        refuseSave(entry->partyBox, m_texts.noDepartment);
        return;
    }
    if (!entryPeriodOpen())
        return;
    // One setting decides both the question asked and whether saveEntry() approves, so the two
    // must keep using the same flag.
    const bool approveNow = !settingOff(sysParams.cs_shdj);
    docs::Head h;
    h.party = curDeSn;
    // For other kinds paid and due keep the defaults of docs::Head.
    if (m_texts.paidIsDue) {
        double p = entryTotal();
        if (isTrue(sysParams.cs_zjews))
            p = roundTo(p, totalDecimals());
        h.paid = p;
        h.due = p;
    }
    saveEntry(h, approveNow ? m_texts.askApprove : m_texts.askPending, approveNow, false);
}

bool TF_DeptDoc::checkDj(const QString& number) { return approveSaved(number); }

void TF_DeptDoc::btnRChkClick()
{
    const QString number = selectedPendingNumber();
    if (number.isEmpty() || !pending->btn_Check->isEnabled())
        return;
    if (!pendingPeriodOpen())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return;
    const qint64 id = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger();
    approvePending(id, number, {});
    // The list is searched again whatever approvePending() did, so it shows the document's present
    // state.
    searchPending();
}

bool TF_DeptDoc::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra;
    // For flag "1" the date and department come from the entry controls and chkrq is passed empty;
    // other flags add no extra values.
    if (flag == QLatin1String("1"))
        extra = {{QStringLiteral("jhDate"), docDate()},
                 {QStringLiteral("deName"), entry->partyBox->text().trimmed()},
                 {QStringLiteral("chkrq"), QString()}};
    return loadDocumentReport(number, flag, templateOf(number), extra);
}
