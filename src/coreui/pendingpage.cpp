/*
 * Builds the page of documents waiting for approval from a kind's descriptor, and runs its work in
 * the frame: searching heads, listing their lines, changing them and approving them. The page
 * object holds widgets alone; the TF_DocFrame methods below act on them and on two datasets of
 * F_DataModule, Q_Shdj for heads and Q_Shsp for lines. searchPending opens the heads and then
 * calls setShspList for the lines, which later runs again when the heads report a change.
 * buildPendingPage has to come first, since the other methods reach the search boxes through
 * pending.
 */
#include "coreui/docframe.h"
#include "coreui/pendingpage.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/periodclose.h"
#include "core/textutil.h"
#include "coreui/statframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

DocPendingPage::DocPendingPage(const DocKind& kind)
{
    // Without a party, tGhsName, btnSearchGhs and ghsname stay null, so code that touches them
    // must test the pointer or the kind's party first.
    const bool party = !kind.partySource.none();
    auto* v = new QVBoxLayout(this);
    auto* bh = new QHBoxLayout;
    btn_ChaKan = namedButton(QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"), this);
    btn_Dele = namedButton(QStringLiteral("btn_Dele"), QStringLiteral("删除单据"), this);
    btn_Exit = namedButton(QStringLiteral("btn_Exit"), QStringLiteral("退出"), this);
    btn_Prin = namedButton(QStringLiteral("btn_Prin"), QStringLiteral("打印"), this);
    btn_Check = namedButton(QStringLiteral("btn_Check"), kind.pendingApproveCaption, this);
    btn_Export = namedButton(QStringLiteral("btn_Export"), QStringLiteral("导出"), this);
    btn_Date = namedButton(QStringLiteral("btn_Date"), kind.pendingDateCaption, this);
    for (QPushButton* b : {btn_ChaKan, btn_Dele, btn_Prin, btn_Check, btn_Export, btn_Date, btn_Exit})
        bh->addWidget(b);
    // Inserting at count() - 1 puts the button just before btn_Exit: with seven buttons the first
    // extra goes to index 6, the next to index 7, so they keep the descriptor's order. This holds
    // because the stretch is added after the loop; added earlier, it would be the last item
    // instead of btn_Exit.
    for (const DocKind::Button& b : kind.extraButtons)
        if (b.place == DocKind::Place::Pending) {
            auto* x = namedButton(b.name, b.caption, this);
            extraButtons << x;
            bh->insertWidget(bh->count() - 1, x);
        }
    bh->addStretch();
    v->addLayout(bh);
    auto* note = new QLabel(kind.pendingNote);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询：")));
    tchkKey = new QLineEdit;
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    refuseSearchChars(tchkKey);
    sh->addWidget(tchkKey);
    if (party) {
        // The kind's own label wins; otherwise the noun makes it, so 供货商 gives "供货商名称：".
        sh->addWidget(new QLabel(kind.pendingPartyLabel.isEmpty() ? kind.partySource.noun + QStringLiteral("名称：")
                                                                  : kind.pendingPartyLabel));
        tGhsName = new QLineEdit;
        tGhsName->setObjectName(QStringLiteral("tGhsName"));
        refuseSearchChars(tGhsName);
        showNameFromStart(tGhsName);
        sh->addWidget(tGhsName);
        btnSearchGhs = namedButton(QStringLiteral("btnSearchGhs"), QStringLiteral("…"), this);
        btnSearchGhs->setMaximumWidth(28);
        sh->addWidget(btnSearchGhs);
    }
    btnSearch2 = namedButton(QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"), this);
    sh->addWidget(btnSearch2);
    v->addLayout(sh);
    cxGrid2View = new DataGrid;
    cxGrid2View->setObjectName(QStringLiteral("cxGrid2View"));
    addColumns(cxGrid2View, kind.pendingHeadColumns);
    // The grid shows a dataset of the data module, not one of the page's own, so whatever reopens
    // Q_Shdj elsewhere changes this list too.
    cxGrid2View->setDataset(&F_DataModule->Q_Shdj);
    v->addWidget(cxGrid2View, 1);
    linesPanel = new QFrame;
    linesPanel->setObjectName(QStringLiteral("RzPanel_Shsp"));
    auto* lv = new QVBoxLayout(linesPanel);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    if (party) {
        lh->addWidget(new QLabel(kind.label(DocKind::Field::Party)));
        ghsname = new QLabel;
        ghsname->setObjectName(QStringLiteral("ghsname"));
        lh->addWidget(ghsname);
    }
    lh->addStretch();
    btnAdd = namedButton(QStringLiteral("btnAdd"), QStringLiteral("新增商品"), this);
    btnTab2Modi = namedButton(QStringLiteral("btnTab2Modi"), QStringLiteral("修改商品"), this);
    btnDele = namedButton(QStringLiteral("btnDele"), QStringLiteral("删除商品"), this);
    lh->addWidget(btnAdd);
    lh->addWidget(btnTab2Modi);
    lh->addWidget(btnDele);
    // These go into the same extraButtons list as the ones in the top row, so the frame adopts
    // both groups in one call.
    for (const DocKind::Button& b : kind.extraButtons)
        if (b.place == DocKind::Place::PendingLines) {
            auto* x = namedButton(b.name, b.caption, this);
            extraButtons << x;
            lh->addWidget(x);
        }
    lv->addLayout(lh);
    cxGrid3View = new DataGrid;
    cxGrid3View->setObjectName(QStringLiteral("cxGrid3View"));
    addColumns(cxGrid3View, kind.pendingLineColumns);
    cxGrid3View->setDataset(&F_DataModule->Q_Shsp);
    lv->addWidget(cxGrid3View);
    v->addWidget(linesPanel);
}

// Creates the page, registers it with the frame and attaches the handlers. The page must exist
// before the table below is filled, because the table copies its button pointers.
void TF_DocFrame::buildPendingPage()
{
    pending = new DocPendingPage(m_kind);
    cxTab2 = pending;
    adoptExtraButtons(pending->extraButtons);
    // Panel and grid are appended in step, as the query page does with its details, so both lists
    // keep the same index for a pair.
    detailPanels << pending->linesPanel;
    detailPanelGrids << pending->cxGrid3View;

    // Each row ties a button to a command's action and hangs the handler on the action, not on the
    // button, so triggering the action by another route runs the same code. A new button of this
    // sort needs one more row here.
    const struct {
        QPushButton* button;
        DocCommand command;
        std::function<void()> handler;
    } commands[] = {
        {pending->btn_ChaKan, DocCommand::ViewPending, [this] { btn_ChaKanClick(); }},
        {pending->btn_Dele, DocCommand::DeletePending, [this] { btn_DeleClick(); }},
        {pending->btn_Prin, DocCommand::PrintPending, [this] { printPendingList(); }},
        {pending->btn_Check, DocCommand::ApproveAll, [this] { btn_CheckClick(); }},
        {pending->btn_Export, DocCommand::ExportPending,
         [this] { exportGrid(pending->cxGrid2View); }},
        {pending->btnAdd, DocCommand::AddPendingLine, [this] { btnAddClick(); }},
        {pending->btnTab2Modi, DocCommand::ModifyPendingLine, [this] { btnTab2ModiClick(); }},
        {pending->btnDele, DocCommand::DeletePendingLine, [this] { btnDeleClick(); }},
    };
    for (const auto& c : commands) {
        DocActions::bind(c.button, action(c.command));
        actions->onTrigger(action(c.command), c.handler);
    }
    // No button of this page is bound to this command; just its handler is attached.
    actions->onTrigger(action(DocCommand::ApproveSelected), [this] { btnRChkClick(); });
    connect(pending->btnSearch2, &QPushButton::clicked, this, [this] { searchPending(); });
    connect(pending->btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
    connect(pending->cxGrid2View->view(), &QAbstractItemView::doubleClicked, this, [this] { btn_ChaKanClick(); });
    connect(pending->cxGrid3View->view(), &QAbstractItemView::doubleClicked, this, [this] { btnTab2ModiClick(); });
    connect(pending->btn_Exit, &QPushButton::clicked, this, [this] { close(); });
    // the lines follow the selected head
    auto busy = std::make_shared<bool>(false);
    // busy drops a change reported while setShspList is still running, which would otherwise start
    // it again from inside itself. It is a shared pointer because the lambda outlives this method.
    // While the tab is hidden the change is dropped too, so the lines wait for a later change or a
    // direct call.
    connect(&F_DataModule->Q_Shdj, &db::Dataset::changed, this, [this, busy] {
        if (*busy || !cxTab2->isVisible())
            return;
        *busy = true;
        setShspList();
        *busy = false;
    });
}

// The answer is empty when the heads are closed, empty or without a current row; the handlers
// below take an empty number as "nothing selected" and do nothing.
QString TF_DocFrame::selectedPendingNumber() const
{
    const db::Dataset& q = F_DataModule->Q_Shdj;
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return {};
    return const_cast<db::Dataset&>(q).fieldByName(QStringLiteral("gl_djh")).asString();
}

// A draft is known by the number in the entry page's jsn box, a pending document by its id and
// number from the current row of Q_Shdj. Ask for the pending one with a head selected, as the id
// is read straight from that row.
docs::Doc TF_DocFrame::servedDoc(bool pending) const
{
    if (!pending)
        return docs::Doc::draft(entry->jsn->text());
    auto& q = const_cast<db::Dataset&>(F_DataModule->Q_Shdj);
    return docs::Doc::pending(q.fieldByName(QStringLiteral("id")).asInteger(), selectedPendingNumber());
}

// The lines that belong to servedDoc; pass both the same flag, or the head and the lines come from
// different documents.
db::Dataset& TF_DocFrame::servedLines(bool pending) const
{
    return pending ? F_DataModule->Q_Shsp : *m_kind.entryLines;
}

// Reads the search boxes into a new query over heads whose status is 0, then shows the lines of
// the head selected. Column and table names come from the descriptor and are put into the text;
// what the operator typed travels as bound values.
void TF_DocFrame::searchPending()
{
    // A head matches when one of the key columns does: for columns x and y the condition reads "x
    // like :k or y like :k", with the one value :k serving both.
    QStringList keyed;
    for (const QString& c : m_kind.pendingKeyColumns)
        keyed << c + QStringLiteral(" like :k");
    const DocKindDef& k = def();
    const QString kindOnly = k.headKindCondition(QStringLiteral("a"));
    // An empty box gives "%%", which matches any value that is not null, so the list is then not
    // narrowed by the key.
    const QString key = QStringLiteral("%") + sanitizeSql(pending->tchkKey->text().trimmed()) + QStringLiteral("%");
    db::Dataset& q = F_DataModule->Q_Shdj;
    const PartySource& p = m_kind.partySource;
    // a head whose handler was deleted stays listed, saying why approval refuses it
    const QString handlerName = QStringLiteral("coalesce(d.u_name,:gone) as u_name");
    // The left join leaves u_name null where the user row is gone, and coalesce puts this text in
    // its place. An inner join would drop the head from the list.
    const QString gone = QStringLiteral("经办人已删除，不能审核");
    // The comma comes with the columns, because the placeholder stands directly after u_name; a
    // kind without extra columns adds nothing at all.
    const QString more = m_kind.pendingColumns.isEmpty() ? QString() : QStringLiteral(",") + m_kind.pendingColumns;
    if (p.none()) {
        // The two literals number their placeholders separately: .arg binds to its own piece
        // before the pieces are joined, so %1 is the owed amount in the first and the key
        // condition in the last. A kind without an owed expression gets 0, which keeps the wfje
        // column there for the grid.
        q.setSql((QStringLiteral("select a.*,%1 as wfje,c.ck_name,") + handlerName +
                  QStringLiteral("%6 from %2 a,jxc_ckxx c left join jxc_user d on a.u_sn=d.u_sn "
                                 "where a.%5=c.ck_sn and a.%3=0%4 "))
                     .arg(m_kind.owedExpression.isEmpty() ? QStringLiteral("0") : m_kind.owedExpression, k.headTable,
                          k.headStatus, kindOnly, k.headWarehouse, more) +
                 StatFilter::restriction(QStringLiteral("c")) +
                 QStringLiteral(" and (%1) order by a.gl_djh").arg(keyed.join(QStringLiteral(" or "))));
        q.params() = db::Params::of({{"k", key}, {"gone", gone}, {"opwh", StatFilter::operatorWarehouses()}});
    } else {
        // departments have no short code
        QStringList terms;
        // The columns share one pattern :s, joined by "or". Empty names are skipped, so a party
        // kind without a short code searches two columns; at least one must be set, or the "and
        // ()" below would have no condition in it.
        for (const QString& c : {p.name, p.shortCode, p.code})
            if (!c.isEmpty())
                terms << QStringLiteral("b.") + c + QStringLiteral(" like :s");
        const QString partyTerms = terms.join(QStringLiteral(" or "));
        // All nine values go in with one .arg call, which fills the text in a single pass, so a
        // percent sign inside a value is not taken for a placeholder. The party's code column must
        // have the same name in the head table and the party table (a.%6=b.%6). Party and
        // warehouse are inner joins: a head needs a matching row in both to be listed.
        q.setSql((QStringLiteral("select a.*,%1 as wfje,b.%4,c.ck_name,") + handlerName +
                  QStringLiteral("%9 from %2 a,%5 b,jxc_ckxx c left join jxc_user d on a.u_sn=d.u_sn "
                                 "where a.%6=b.%6 and a.%8=c.ck_sn and a.%3=0%7 "))
                     .arg(m_kind.owedExpression, k.headTable, k.headStatus, p.name, p.table, p.code, kindOnly,
                          k.headWarehouse, more) +
                 StatFilter::restriction(QStringLiteral("c")) +
                 QStringLiteral(" and (%2) and (%1) order by a.gl_djh").arg(keyed.join(QStringLiteral(" or ")), partyTerms));
        q.params() = db::Params::of({{"s", partyPattern(pending->tGhsName)}, {"k", key}, {"gone", gone},
                                     {"opwh", StatFilter::operatorWarehouses()}});
    }
    q.open();
    // Called outright, since the handler on Q_Shdj ignores changes while the tab is hidden.
    setShspList();
}

// Reopens Q_Shsp for the current head, matching on gl_djh and joining jxc_goods for the goods
// columns. It reads the heads without moving them, and can be called at any time after the page is
// built.
void TF_DocFrame::setShspList()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    db::Dataset& q = F_DataModule->Q_Shsp;
    // the selected head's party beside its caption above the lines
    if (pending->ghsname)
        pending->ghsname->setText(h.active() && !h.isEmpty() ? h.fieldByName(m_kind.partySource.name).asString() : QString());
    // Closing the lines keeps those of an earlier head from staying on view under an empty list.
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    const QString more = lineExpressions(QStringLiteral("a"));
    // more follows b.g_bz directly, so text from lineExpressions has to bring its own leading
    // comma. Ordering by id gives the lines a fixed order over reopenings.
    q.setSql(QStringLiteral("select a.*,%2,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz%3 from %1 a,"
                            "jxc_goods b where a.g_sn=b.g_sn and gl_djh=:n order by a.id ")
                 .arg(def().lineTable, lineGoodsColumns(QStringLiteral("b"), QStringLiteral("a")), more));
    q.params() = db::Params::of({{"n", h.fieldByName(QStringLiteral("gl_djh")).asString()}});
    q.open();
}

void TF_DocFrame::btnAddClick()
{
    if (selectedPendingNumber().isEmpty())
        return;
    // goodsAddFrom names the pending page while the window is up and goes back to the entry page's
    // key straight after, so the window must finish its work within this call. The lines are then
    // read again to show what was added.
    goodsAddFrom = m_kind.pendingKey;
    Forms::showByClassName(m_kind.addWindow);
    goodsAddFrom = m_kind.entryKey;
    setShspList();
}

// Opens the change dialog on the selected line, under the name made of the entry key and
// "_modish", then returns to the same line.
void TF_DocFrame::btnTab2ModiClick()
{
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!q.active() || q.isEmpty())
        return;
    // Taken before the dialog, since the dataset may be reopened meanwhile and lose its position;
    // the id finds the row again wherever it then stands.
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    goodsAddFrom = m_kind.pendingKey;
    openLineDialog(q, m_kind.entryKey + QStringLiteral("_modish"));
    goodsAddFrom = m_kind.entryKey;
    if (q.active())
        q.locate(QStringLiteral("id"), id);
}

void TF_DocFrame::btn_DateClick()
{
    if (selectedPendingNumber().isEmpty())
        return;
    // The flag is set just for the time of the call and emptied after it, so the date window has
    // to read it before returning.
    modiDateFlag = m_kind.entryKey;
    Forms::showByClassName(m_kind.dateWindow);
    modiDateFlag.clear();
}

void TF_DocFrame::btn_ChaKanClick()
{
    const QString n = selectedPendingNumber();
    if (!n.isEmpty())
        previewDocument(n);
}

// Approves the whole list after a single question. Each document is then judged by itself: one
// that is refused is reported or passed over, and the loop goes on with the next.
void TF_DocFrame::btn_CheckClick()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    // Numbers and dates are copied first, so the loop does not depend on Q_Shdj keeping its rows
    // or position while documents are approved.
    QList<QPair<QString, QString>> docs;
    for (int r = 0; r < h.rawRowCount(); ++r)
        docs << qMakePair(h.value(r, h.fieldIndex(QStringLiteral("gl_djh"))).toString(),
                          h.value(r, h.fieldIndex(def().headDate)).toString());
    // a list all of settled periods is refused before the question
    const QString settled = settledThrough();
    // The first ten characters are the day: "2024-03-31 15:20:00" becomes "2024-03-31", which
    // counts as settled when the books are closed through that day. Comparing as text works
    // because yyyy-MM-dd sorts like the dates. all_of is true for an empty list, so docs.first()
    // below leans on the isEmpty test above.
    if (!settled.isEmpty() &&
        std::all_of(docs.begin(), docs.end(), [&](const auto& d) { return d.second.left(10) <= settled; })) {
        refusedAsClosed(docs.first().second, QStringLiteral("审核"));
        return;
    }
    if (!Ui::get().ask(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
        return;
    for (const auto& d : docs) {
        // a settled period refuses before the document's own questions
        if (refusedAsClosed(d.second, QStringLiteral("审核")))
            continue;
        const QString refused = approvalRefusal(d.first, d.second);
        if (!refused.isEmpty()) {
            showMessage(refused);
            continue;
        }
        checkDj(d.first);
    }
    // The query takes heads of status 0, so reading it again brings the list in line with what was
    // approved; refused documents stay.
    searchPending();
}
