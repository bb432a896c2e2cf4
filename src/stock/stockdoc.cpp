/*
 * Carries a stock document from entry to approval, on top of TF_DocFrame. FormActivate starts an
 * empty document under a new number, and lines then come from the add window or the bar code
 * field. btnOKClick checks the entry, saves it as pending and, when approvesOnSave() holds,
 * approves it through checkDj, which btnRChkClick also uses for documents already pending. The
 * number in entry->jsn links the steps, since the lines are reloaded by it, and
 * keepEntryOnActivate guards an unfinished entry against a reset.
 */
#include "stock/stockdoc.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/textutil.h"
#include "core/uncheck.h"
#include "coreui/combos.h"
#include "coreui/inputrules.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Lets docs::approve put its questions to the user through a callback, without a window of its
// own.
docs::Ask askUi()
{
    return [](const QString& q) { return Ui::get().ask(q); };
}
}  // namespace

DocKind stockKind(const QString& key, const QString& entryKey, const QString& pendingKey)
{
    DocKind k;
    // Only the address is kept, so the definition must outlive the windows built from this kind.
    k.def = &dockinds::byKey(key);
    k.entryKey = entryKey;
    k.pendingKey = pendingKey;
    k.dateWindow = QStringLiteral("TF_ModiDate");
    k.unapproveViewMessage = QStringLiteral("取消审核操作只能在“单据表”进行。");
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_kc<>0");
    k.handlerOpenFrom = entryKey;
    k.addOldCaption = QStringLiteral("添加商品(F2)");
    k.pendingDateCaption = QStringLiteral("更改日期");
    return k;
}

// Sorts by the end of the mode text, whatever stands before it. A mode ending in "_modish" does
// not end in "_modi", so it reaches Pending and the order of the tests does not matter. Other
// texts, the empty one included, mean Entry.
EditedLine editedLine(const QString& editMode)
{
    if (editMode.endsWith(QLatin1String("_add")))
        return EditedLine::NewRow;
    if (editMode.endsWith(QLatin1String("_modi")))
        return EditedLine::BasketRow;
    if (editMode.endsWith(QLatin1String("_modish")))
        return EditedLine::Pending;
    return EditedLine::Entry;
}

namespace {
// The work-row columns and values of a line of the kind: its figures, and
// each further column under the staging column of its role.
QVariantMap stagedValues(const DocKindDef& k, const docs::Line& l)
{
    QVariantMap v{{QStringLiteral("ts_dj"), l.price}, {QStringLiteral("ts_sl"), l.qty}, {QStringLiteral("ts_zje"), l.amount}};
    // r.role is a pointer to member, so k.*r.role is the column name this kind gives the role. A
    // role without a column, or without a value in the line, is left out, and an update then keeps
    // what the work row already holds there.
    for (const docs::StagedRole& r : docs::stagedRoles())
        if (!(k.*r.role).isEmpty() && l.extra.contains(k.*r.role))
            v.insert(r.staging, l.extra.value(k.*r.role));
    return v;
}
}  // namespace

void TF_StockDoc::stageLine(const DocKindDef& k, const docs::Line& line)
{
    QVariantMap v = stagedValues(k, line);
    v.insert({{QStringLiteral("g_sn"), line.goods}, {QStringLiteral("ts_dzl"), 1}, {QStringLiteral("a_name"), curAdminName}});
    db::Params p;
    QStringList marks;
    // Columns and placeholders come from the same sorted map, so they stay in step: g_sn and ts_dj
    // give "g_sn,ts_dj" and ":g_sn,:ts_dj". The names go into the SQL as text and must come from
    // the program; the values are bound.
    for (auto it = v.begin(); it != v.end(); ++it) {
        marks << QLatin1Char(':') + it.key();
        p.named.insert(it.key(), it.value());
    }
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (%1) values (%2)")
                         .arg(v.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     p);
}

// Null for NewRow, which has no row yet, so the result needs a test before use. The other cases
// point at live datasets, whose current row is the edited one.
db::Dataset* TF_StockDoc::editedRow(EditedLine e) const
{
    switch (e) {
    case EditedLine::Entry:
        return &servedLines(false);
    case EditedLine::Pending:
        return &servedLines(true);
    case EditedLine::BasketRow:
        return &F_DataModule->Q_Tempspxf;
    case EditedLine::NewRow:
        break;
    }
    return nullptr;
}

bool TF_StockDoc::writeEdited(EditedLine e, const docs::Line& line)
{
    switch (e) {
    case EditedLine::Entry:
        return writeLine(false, line);
    case EditedLine::Pending:
        return writeLine(true, line);
    case EditedLine::NewRow:
        stageLine(def(), line);
        return true;
    case EditedLine::BasketRow:
        break;
    }
    const QVariantMap v = stagedValues(def(), line);
    QStringList sets;
    db::Params p;
    // Builds pairs such as "ts_dj=:ts_dj". Goods, ts_dzl and a_name are not in the map, so the row
    // keeps them.
    for (auto it = v.begin(); it != v.end(); ++it) {
        sets << it.key() + QStringLiteral("=:") + it.key();
        p.named.insert(it.key(), it.value());
    }
    // The row is found by the cursor of Q_Tempspxf, which must still stand on the edited line when
    // this runs.
    p.named.insert(QStringLiteral("row"), F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("id")).asInteger());
    accountDb().exec(QStringLiteral("update jxc_tempspxf set %1 where id=:row").arg(sets.join(QLatin1Char(','))), p);
    return true;
}

TF_StockDoc::TF_StockDoc(const DocKind& kind, const StockTexts& texts, QWidget* parent)
    : TF_DocFrame(kind, parent), m_texts(texts)
{
    if (entry->tSptm)
        connect(entry->tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
}

bool TF_StockDoc::approvesOnSave()
{
    return !settingOff(sysParams.cs_shdj);
}

// Empty both for a kind without a second warehouse and when none is chosen; entryRefusal tells the
// two apart.
QString TF_StockDoc::secondWarehouseKey() const
{
    QComboBox* c = entry->comCk2;
    return c && c->currentIndex() >= 0 ? getCxComboKey(c, c->currentIndex()) : QString();
}

void TF_StockDoc::FormActivate()
{
    // Everything below discards the entry on screen, so an entry being kept has to leave here.
    if (keepsEntry())
        return;
    futureDateAnswer = QStringLiteral("0");
    // Signals are blocked so that going back to the first page does not run the handlers meant for
    // a user's page change; the date below is set the same way.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    goodsAddFrom = kind().entryKey;
    resetEntryParty();
    entry->tnote->clear();
    openFrom.clear();
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDate(Clock::today());
    entry->dateCg->blockSignals(false);
    const QDate t = Clock::today();
    for (DocQueryPage* p : queryPages) {
        // The query pages start with the current month so far: on 17 March, from 1 March to 17
        // March.
        p->tdate1->setDate(QDate(t.year(), t.month(), 1));
        p->tdate2->setDate(t);
    }
    // The number is requested for the document date, so the date field is reset before this, and
    // the lines are opened by the number afterwards.
    entry->jsn->setText(getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, docDate()));
    openGridViewData(entry->jsn->text());
    fillHandlers();
    fillWarehouses();
    // the destination proposed is another warehouse than the source
    if (entry->comCk2 && entry->comCk2->count() > 1 && entry->comCk2->currentText() == entry->comCk->currentText())
        entry->comCk2->setCurrentIndex(entry->comCk->currentIndex() == 0 ? 1 : 0);
    applyRights();
    applyColumns();
    if (entry->RzPanel_Tm) {
        entry->RzPanel_Tm->hide();
        // Scanning is offered only where adding goods by hand is enabled too.
        if (entry->btnAddOld->isEnabled()) {
            FormResize();
            entry->RzPanel_Tm->show();
            entry->RzPanel_Tm->raise();
            entry->tSptm->setFocus();
        }
    }
    // the totals of the fresh number's lines, not the last document's
    updateBottomJe();
}

void TF_StockDoc::applyColumns() { applyFormats(); }

void TF_StockDoc::setButtons()
{
    showLineButtons();
    const bool has = kind().entryLines->active() && !kind().entryLines->isEmpty();
    // Scanned goods are looked up in the chosen warehouse, so it is locked while the document has
    // lines; otherwise they could belong to another one.
    entry->comCk->setEnabled(!has);
}

void TF_StockDoc::btnAddOldClick()
{
    if (entry->comCk->count() == 0) {
        showMessage(m_texts.noWarehouses);
        return;
    }
    goodsAddFrom = kind().entryKey;
    Forms::showByClassName(kind().addWindow);
    // Lines are read again after the add window, and before the totals that depend on them.
    openGridViewData(entry->jsn->text());
    updateBottomJe();
}

// Returns the first reason against saving, or an empty string. The field to correct goes to *field
// when the caller passes one; it is null when lines are missing, as no single field is at fault.
QString TF_StockDoc::entryRefusal(QWidget** field) const
{
    const auto at = [field](QWidget* w, const QString& why) {
        if (field)
            *field = w;
        return why;
    };
    if (!kind().entryLines->active() || kind().entryLines->isEmpty())
        return at(nullptr, m_texts.noLines);
    if (entry->comUser->currentText().trimmed().isEmpty())
        return at(entry->comUser, QStringLiteral("请选择经办人！"));
    if (entry->comCk->currentText().trimmed().isEmpty())
        return at(entry->comCk, m_texts.noWarehouse);
    if (entry->comCk2) {
        if (entry->comCk2->currentText().trimmed().isEmpty())
            return at(entry->comCk2, m_texts.noSecondWarehouse);
        if (entry->comCk2->currentText().trimmed() == entry->comCk->currentText().trimmed())
            return at(entry->comCk2, m_texts.sameWarehouses);
    }
    return {};
}

void TF_StockDoc::btnOKClick()
{
    // Also stops a second call while a save is running, because the button is disabled below
    // before anything is written.
    if (!entry->btnOK->isEnabled())
        return;
    QWidget* field = nullptr;
    if (const QString r = entryRefusal(&field); !r.isEmpty()) {
        refuseSave(field, r);
        return;
    }
    if (!entryPeriodOpen())
        return;
    if (const QString r = saveRefusal(); !r.isEmpty()) {
        showMessage(r);
        return;
    }
    const bool direct = approvesOnSave();
    if (!Ui::get().ask(direct ? m_texts.askApprove : m_texts.askPending))
        return;
    entry->btnOK->setEnabled(false);
    const SaveButtonBack back{entry->btnOK};
    docs::Head h;
    h.warehouse = warehouseKey();
    h.secondWarehouse = secondWarehouseKey();
    h.handler = handlerKey();
    h.date = docDate();
    h.note = sanitizeName(entry->tnote->text().trimmed());
    // Logged as pending only if no approval follows at once.
    h.logPending = !direct;
    headExtras(h);
    const QString number = savePendingHead(h);
    // Without a number nothing goes on to approval, and the entry stays on screen.
    if (number.isEmpty())
        return;
    if (direct) {
        // The document is already saved here, so a refusal leaves it pending, to be approved later
        // from the pending page, and the entry is still reset.
        const QString refused = approvalRefusal(number, h.date);
        if (!refused.isEmpty())
            showMessage(refused);
        else
            checkDj(number);
    }
    // Cleared first, so that FormActivate does not take this for an entry to keep.
    keepEntryOnActivate = QStringLiteral("0");
    FormActivate();
}

// Turns the "ok" of checkDocAllowed into an empty string, the form in which the other refusals
// here say yes.
QString TF_StockDoc::approvalRefusal(const QString& number, const QString& date)
{
    const QString ok = checkDocAllowed(number, date);
    return ok == QLatin1String("ok") ? QString() : ok;
}

bool TF_StockDoc::checkDj(const QString& number)
{
    // The kind is taken from the number rather than from def(). An outcome that failed without a
    // refusal text returns false with no message.
    const docs::Outcome o = docs::approve(kindOfNumber(number), docs::Doc{number, 0}, {}, askUi());
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // the transaction has ended
    return o.ok();
}

void TF_StockDoc::btnRChkClick()
{
    const QString number = selectedPendingNumber();
    if (number.isEmpty() || !pending->btn_Check->isEnabled())
        return;
    if (!pendingPeriodOpen())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return;
    // The date is read from the current row of Q_Shdj, which must be the row of the selected
    // number.
    const QString refused = approvalRefusal(number, F_DataModule->Q_Shdj.fieldByName(def().headDate).asString());
    if (!refused.isEmpty())
        showMessage(refused);
    else
        checkDj(number);
    // Runs after a refusal as well, so the list shows the state now stored.
    searchPending();
}

bool TF_StockDoc::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra = entryVariables();
    // Flag "1" adds the values on screen; with other flags the report gets only entryVariables()
    // as extras.
    if (flag == QLatin1String("1")) {
        extra.insert(QStringLiteral("jhDate"), docDate());
        if (entry->comCk2) {
            extra.insert(QStringLiteral("ckOut"), entry->comCk->currentText().trimmed());
            extra.insert(QStringLiteral("ckIn"), entry->comCk2->currentText().trimmed());
        }
    }
    return loadDocumentReport(number, flag, documentTemplate(), extra);
}

void TF_StockDoc::printEntry()
{
    if (entry->comCk2 && entry->comCk2->currentText() == entry->comCk->currentText()) {
        showMessage(m_texts.sameWarehouses);
        return;
    }
    // A window opened for printing can make this one activate again on its return, and
    // FormActivate would then replace the document with a new one.
    keepEntryOnActivate = QStringLiteral("1");
    TF_DocFrame::printEntry();
    keepEntryOnActivate = QStringLiteral("0");
}

void TF_StockDoc::previewEntry()
{
    if (entry->comCk2 && entry->comCk2->currentText() == entry->comCk->currentText()) {
        showMessage(m_texts.sameWarehouses);
        return;
    }
    TF_DocFrame::previewEntry();
}

QString TF_StockDoc::goodsOfCode(const QString& code) const
{
    // The join with jxc_kcsp accepts only goods that have a row in the chosen warehouse. If
    // several share a bar code, the lowest g_sn wins; no match gives an empty string.
    const db::Result r = accountDb().query(
        QStringLiteral("select a.g_sn from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_sptm=:c and b.ck_sn=:w "
                       "order by a.g_sn limit 1"),
        db::Params::of({{"c", code}, {"w", warehouseKey()}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

bool TF_StockDoc::mayTakeOneMore(const QString& goods)
{
    // Allows any quantity. A false result makes tSptmKeyDown drop the scan without a message, so a
    // check that refuses has to explain itself.
    Q_UNUSED(goods)
    return true;
}

docs::Outcome TF_StockDoc::addScanned(const QString& goods)
{
    return docs::addOneOfGoods(def(), entry->jsn->text(), docDate(), goods, proposedPrice(goods), newLineExtra(goods));
}

void TF_StockDoc::tSptmKeyDown()
{
    QString code = entry->tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    // a scanner may send the code followed by a full-width comma and more
    if (const int cut = code.indexOf(QStringLiteral("，")); cut >= 0) {
        // For example "690123，2" has its comma at index 6 and leaves "690123".
        code = code.left(cut);
        entry->tSptm->setText(code);
    }
    const QString goods = goodsOfCode(code);
    if (goods.isEmpty()) {
        showMessage(QStringLiteral("当前仓库中没有找到与该条码匹配的商品，请检查！"));
        entry->tSptm->clear();
        return;
    }
    if (!mayTakeOneMore(goods)) {
        entry->tSptm->clear();
        return;
    }
    const docs::Outcome o = addScanned(goods);
    if (!o.ok())
        showMessage(o.refusal);
    else
        entry->jsn->setText(o.number);
    // Cleared after success and refusal alike, so the next scan does not append to this code. The
    // reload that follows uses the number the outcome may just have set.
    entry->tSptm->clear();
    openGridViewData(entry->jsn->text());
    kind().entryLines->last();
    updateBottomJe();
}

