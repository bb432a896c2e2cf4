#include "purchasing/cgth.h"

#include "platform/ui/forms.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/stockcheck.h"
#include "core/textutil.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "coreui/formats.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgth_check.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
using Col = DocKind::Column;

const DocKindDef& purchaseReturn() { return dockinds::byKey(QStringLiteral("CT")); }

// Saving is enabled again however the save ends (a refusal, an error of the
// book): F5 and the button work on.
struct SaveButtonBack {
    QPushButton* button;
    ~SaveButtonBack() { button->setEnabled(true); }
};
}  // namespace

DocKind TF_Cgth::describe()
{
    DocKind k = TF_Cgjh::describe();
    k.prefix = QStringLiteral("CT");
    k.entryKey = QStringLiteral("cgth");
    k.pendingKey = QStringLiteral("cgth_wsh");
    k.caption = QStringLiteral("采购退货");
    k.pageCaptions = {QStringLiteral("采购退货"), QStringLiteral("退货审核"), QStringLiteral("退货查询")};
    k.headTable = QStringLiteral("jxc_thd");
    k.lineTable = QStringLiteral("jxc_thsp");
    k.dateColumn = QStringLiteral("th_thrq");
    k.statusColumn = QStringLiteral("th_status");
    k.noteColumn = QStringLiteral("th_note");
    k.priceColumn = QStringLiteral("th_dj");
    k.qtyColumn = QStringLiteral("th_sl");
    k.amountColumn = QStringLiteral("th_zje");
    k.dueColumn = QStringLiteral("th_yfje");
    k.paidColumn = QStringLiteral("th_sfje");
    k.settlementColumn = QStringLiteral("th_jsfs");
    k.headSign = -1;
    k.totalSkipsDiscountLine = false;
    k.addWindow = QStringLiteral("TF_Cgth_Add");
    k.lineWindow = QStringLiteral("TF_Cgth_Sele");
    k.reportPrefix = QStringLiteral("cgth");
    k.deleteLog = QStringLiteral("删除采购退货单：");
    k.emptiedHeadLog.clear();
    k.basketSkipsHeldGoods = true;
    k.owedExpression = QStringLiteral("a.th_yfje-a.th_sfje");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.th_note")};
    k.chooserWords = false;
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&V)")},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&W)")},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&X)")}};
    k.pendingHeadMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)")},
                         {QStringLiteral("btnRChk"), QStringLiteral("审核单据(&Z)")}};
    k.pendingLineMenu.clear();
    k.queryMenu = {{QStringLiteral("btnRChaKan2"), QStringLiteral("查看单据(&Y)")},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)")}};
    k.editableLineFields.clear();   // return lines change only through the line dialog
    k.queryNumberFields = {QStringLiteral("gl_djh"), QString(), QStringLiteral("gl_djh")};
    k.documentListTitle.clear();
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    k.unapprove = &unapprovePurchaseReturn;
    k.entryLines = &F_DataModule->Q_Thsp;
    k.entryRight = 3;
    k.approveRight = 4;
    k.unapproveRight = 13;
    k.deleteRight = 0;
    k.addPendingRight = 0;
    k.dateLabel = QStringLiteral("退货日期：");
    k.warehouseLabel = QStringLiteral("出货仓库：");
    k.partyAddButton = false;
    k.handlerOpenFrom = QStringLiteral("th");
    k.payableLabel = QStringLiteral("应收金额：");
    k.paidLabel = QStringLiteral("实收金额：");
    k.settlementCombo = false;
    k.fixedSettlementText = QStringLiteral("余款记入应付帐款");
    k.externalNumber = false;
    k.barcodePanel = false;
    k.dateFromLastDocument = false;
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
    k.queryColumns[0] = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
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
    k.queryDetailColumns[0] = k.pendingLineColumns;
    k.queryDetailCaptions = {QStringLiteral("单据的详细信息："), QStringLiteral("商品退货明细："), QString()};
    k.extraButtons.clear();
    k.addOldCaption = QStringLiteral("添加商品(F2)");
    k.pendingApproveCaption = QStringLiteral("审核数据");
    k.pendingDateCaption = QStringLiteral("更改");
    k.pendingPartyLabel = QStringLiteral("供货商信息：");
    k.queryKeyLabel = QStringLiteral("供货商/单据号：");
    auto count = [](QList<Col>& cols, const QString& caption, int captionCol, int countCol) {
        cols[captionCol].footerCaption = caption;
        cols[countCol].footer = Col::Count;
    };
    auto sums = [](QList<Col>& cols, const QStringList& fields) {
        for (Col& c : cols)
            if (fields.contains(c.field))
                c.footer = Col::Sum;
    };
    count(k.pendingHeadColumns, QStringLiteral("记录数："), 0, 1);
    sums(k.pendingHeadColumns, {QStringLiteral("th_yfje"), QStringLiteral("th_sfje"), QStringLiteral("wfje")});
    count(k.queryColumns[0], QStringLiteral("单据合计："), 0, 1);
    sums(k.queryColumns[0], {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")});
    count(k.queryColumns[1], QStringLiteral("品种合计："), 0, 1);
    sums(k.queryColumns[1], {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("g_kc")});
    // the ledger views show return rows positive
    const QList<Col> ledger{{QStringLiteral("开单日期"), QStringLiteral("gl_kdrq"), 80},
                            {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                            {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money},
                            {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty, Col::Sum},
                            {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum},
                            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 120},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60},
                            {QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80},
                            {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark}};
    k.queryColumns[2] = ledger;
    count(k.queryColumns[2], QStringLiteral("记录数："), 0, 1);
    k.queryDetailColumns[1] = ledger;
    k.queryDetailColumns[1][0].footerCaption = QStringLiteral("记录数：");
    k.queryDetailColumns[1][1].footer = Col::Count;
    return k;
}

TF_Cgth::TF_Cgth(QWidget* parent) : TF_DocFrame(describe(), parent)
{
    setObjectName(QStringLiteral("F_Cgth"));
    // this window's names of the search boxes and buttons of its pending
    // and query pages
    tSptxt = TF_DocFrame::tchkKey;
    btnSearch3 = TF_DocFrame::btnSearch2;
    tchkKey = tGhsname3;
    btnSearch2 = TF_DocFrame::btnSearch3;
    gname = queryDetailLabels[0];
    gname2 = queryDetailLabels[1];
    tSptxt->setObjectName(QStringLiteral("tSptxt"));
    btnSearch3->setObjectName(QStringLiteral("btnSearch3"));
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    btnSearch2->setObjectName(QStringLiteral("btnSearch2"));
    gname->setObjectName(QStringLiteral("gname"));
    gname2->setObjectName(QStringLiteral("gname2"));
    queryGrids[0]->setDataset(&F_DataModule->Q_Thd);
    queryDetailGrids[0]->setDataset(&F_DataModule->Q_Thsp2);
    queryGrids[1]->setDataset(&F_DataModule->Q_GoodsHZ);
    queryDetailGrids[1]->setDataset(&F_DataModule->Q_GoodsListTh);
    queryGrids[2]->setDataset(&F_DataModule->Q_GoodsList);
    // the details follow the selected row of their list
    queryDetail(0, [this] { setThspList(); }, &F_DataModule->Q_Thd);
    queryDetail(1, [this] { setThspList2(); }, &F_DataModule->Q_GoodsHZ);
}

double TF_Cgth::payable() const { return ownLinesTotal(jsn->text(), false); }

void TF_Cgth::FormActivate()
{
    if (keepsEntry())
        return;
    futureDateAnswer = QStringLiteral("0");
    resetEntryParty();
    btnSeleGhs->show();
    tghs->setEnabled(true);
    yfje->setText(QStringLiteral("0"));
    tsfje->setValue(0);
    goodsAddFrom = QStringLiteral("cgth");
    jsn->setText(getNewDocNo(QStringLiteral("jxc_thd"), QStringLiteral("gl_djh"), QStringLiteral("CT")));
    tnote->clear();
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    btnAddOld->setEnabled(hasRight(QStringLiteral("cggl"), 3));
    btn_Check->setEnabled(hasRight(QStringLiteral("cggl"), 4));
    btn_UnChk->setEnabled(hasRight(QStringLiteral("cggl"), 13));
    dateCg->blockSignals(true);
    dateCg->setDate(Clock::today());
    dateCg->blockSignals(false);
    openQuery(F_DataModule->Q_Ghsxx, QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id"));
    selectView(0);
    const QDate t = Clock::today();
    tdate1->setDate(QDate(t.year(), t.month(), 1).addMonths(-1));
    tdate2->setDate(t);
    fillHandlers();
    fillWarehouses();
    if (!zdthDocNo.isEmpty()) {
        const db::Result r = accountDb().query(
            QStringLiteral("select a.*,b.ghs_name,c.ck_name,d.u_name from jxc_jhd a,jxc_ghsxx b,jxc_ckxx c,jxc_user d where "
                           "a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=:n and a.j_status=1"),
            db::Params::of({{"n", zdthDocNo}}));
        if (!r.rows.isEmpty()) {
            const auto col = [&](const char* name) {
                for (int i = 0; i < r.columns.size(); ++i)
                    if (r.columns[i].name == QLatin1String(name))
                        return r.rows[0][i];
                return QVariant();
            };
            tsfje->setValue(col("j_sfje").toDouble());
            tnote->setText(col("j_note").toString());
            tghs->setText(col("ghs_name").toString());
            curGhsSn = col("ghs_sn").toString();
            comCk->setCurrentIndex(comCk->findText(col("ck_name").toString()));
            comUser->setCurrentIndex(comUser->findText(col("u_name").toString()));
            jsn->setText(docs::addDraftLinesFrom(purchaseReturn(), jsn->text(), docDate(),
                                                 dockinds::byKey(QStringLiteral("CJ")), zdthDocNo)
                             .number);
        }
    }
    openGridViewData(jsn->text());
    zdthDocNo.clear();
    applyFormats();
    // lines that reappear under the drawn number show with their totals
    const double keepPaid = tsfje->value();
    updateBottomJe();
    if (!settingOff(sysParams.cs_cgje) && keepPaid != 0)
        tsfje->setValue(keepPaid);
}

void TF_Cgth::setButtons()
{
    const bool has = F_DataModule->Q_Thsp.active() && !F_DataModule->Q_Thsp.isEmpty();
    showLineButtons();
    tghs->setEnabled(!has);
    comCk->setEnabled(!has);
    btnSeleGhs->setVisible(!has);
}

void TF_Cgth::updateBottomJe()
{
    setButtons();
    double p = payable();
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    yfje->setText(sqlnum::plain(p));
    if (sysParams.cs_cgje == QLatin1String("0"))
        tsfje->setValue(p);
}

void TF_Cgth::btnAddOldClick()
{
    if (tghs->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择供货商！"));
        return;
    }
    goodsAddFrom = QStringLiteral("cgth");
    Forms::showByClassName(QStringLiteral("TF_Cgth_Add"));
    openGridViewData(jsn->text());
    updateBottomJe();
}

void TF_Cgth::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Thsp;
    if (q.active() && !q.isEmpty() && Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！"))) {
        const docs::Outcome o = docs::deleteLine(purchaseReturn(), docs::Doc::draft(jsn->text()),
                                                 q.fieldByName(QStringLiteral("id")).asInteger());
        if (!o.ok())
            showMessage(o.refusal);   // the transaction has ended
        openGridViewData(jsn->text());
        tsfje->setValue(payable());
    }
    const double paid = tsfje->value();
    updateBottomJe();
    tsfje->setValue(paid);
}

void TF_Cgth::btnOKClick()
{
    if (!entryComplete())
        return;
    const QString ck = warehouseKey();
    const QString shortName = getScalar(
        QStringLiteral("select top 1 c.g_name from (select g_sn,sum(th_sl) as kcsl from jxc_thsp where gl_djh='%1' and a_name='%2' "
                       "group by g_sn) a,jxc_kcsp b,jxc_goods c where a.g_sn=b.g_sn and a.g_sn=c.g_sn and a.kcsl>b.kc_sl and "
                       "b.ck_sn='%3'")
            .arg(sanitizeSql(jsn->text()), sanitizeSql(curAdminName), sanitizeSql(ck)));
    if (!shortName.isEmpty()) {
        if (settingOff(sysParams.cs_kc)) {
            showMessage(QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n不能退货。").arg(shortName));
            return;
        }
        if (!Ui::get().ask(QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n退货将会出现负库存，是否继续？").arg(shortName)))
            return;
    }
    const bool pendingOnly = settingOff(sysParams.cs_shdj);
    if (!Ui::get().ask(pendingOnly
                           ? QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！")
                           : QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“退货查询”中取消审核！")))
        return;
    btnOK->setEnabled(false);
    const SaveButtonBack back{btnOK};
    if (isTrue(sysParams.cs_zjews))
        tsfje->setValue(roundTo(tsfje->value(), totalDecimals()));
    docs::Head h;
    h.party = curGhsSn;
    h.warehouse = ck;
    h.handler = handlerKey();
    h.date = docDate();
    h.note = tnote->text().trimmed();
    h.paid = tsfje->value();
    h.settlement = 1;   // 余款记入应付帐款
    h.extra = {{QStringLiteral("th_qk"), 0}};
    h.logPending = pendingOnly;
    const docs::Outcome saved = docs::savePending(purchaseReturn(), jsn->text(), h);
    if (!saved.ok()) {
        showMessage(saved.refusal);   // the transaction has ended
        if (saved.stale) {
            keepEntryOnActivate = QStringLiteral("0");
            FormActivate();
        }
        return;
    }
    const QString number = saved.number;
    jsn->setText(number);
    if (!pendingOnly) {
        const QString refused = approvalRefusal(number, docDate());
        if (!refused.isEmpty())
            showMessage(refused);
        else
            checkDj(number);
    }
    keepEntryOnActivate = QStringLiteral("0");
    FormActivate();
}

bool TF_Cgth::checkDj(const QString& number)
{
    const docs::Outcome o = docs::approve(purchaseReturn(), docs::Doc{number, 0}, {},
                                          [](const QString& q) { return Ui::get().ask(q); });
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // the transaction has ended
    return o.ok();
}

bool TF_Cgth::approveWith(qint64 headId, const QString& number, double received, const QString& note)
{
    docs::Approval a;
    a.withAmounts = true;
    a.paid = received;
    a.note = sanitizeName(note.trimmed()).left(100);
    const docs::Outcome o = docs::approve(purchaseReturn(), docs::Doc::pending(headId, number), a,
                                          [](const QString& q) { return Ui::get().ask(q); });
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // the transaction has ended: what was typed is not kept
    return o.ok();
}

void TF_Cgth::searchQuery()
{
    clearDetailLabels();
    const QString key = QStringLiteral("%") + sanitizeSql(tchkKey->text().trimmed()) + QStringLiteral("%");
    const db::Params p = db::Params::of({{"k", key},
                                         {"d1", tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                                         {"d2", tdate2->date().toString(QStringLiteral("yyyy-MM-dd"))}});
    const int view = currentView();
    const QString dayEnd = tdate2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    if (view == 0) {
        db::Dataset& q = F_DataModule->Q_Thd;
        q.setSql(QStringLiteral("select a.*,a.th_yfje-a.th_sfje as wfje,a.th_yfje as yfje,a.th_sfje as sfje,b.ghs_name,b.ghs_jm,"
                                "'采购退货' as gtype,0 as yhje,c.ck_name,d.u_name from jxc_thd a,jxc_ghsxx b,jxc_ckxx c,jxc_user d "
                                "where a.ghs_sn=b.ghs_sn and a.th_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ") +
                 warehouseBinding(QStringLiteral("c")) +
                 QStringLiteral("and (a.gl_djh like :k or b.ghs_name like :k or b.ghs_jm like :k) and a.th_thrq>=:d1 and "
                                "a.th_thrq<=:d2 order by a.gl_djh desc"));
        q.params() = p;
        q.open();
        setThspList();
    } else if (view == 1) {
        db::Dataset& q = F_DataModule->Q_GoodsHZ;
        q.setSql(QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from "
                                "jxc_goods a,(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_thsp c,jxc_thd d,"
                                "jxc_ghsxx e,jxc_ckxx f where c.gl_djh=d.gl_djh and d.ghs_sn=e.ghs_sn and d.th_status=1 and "
                                "d.ck_sn=f.ck_sn ") +
                 warehouseBinding(QStringLiteral("f")) +
                 QStringLiteral("and d.th_thrq>=:d1 and d.th_thrq<=:d2 and (d.gl_djh like :k or e.ghs_name like :k or "
                                "e.ghs_jm like :k) group by c.g_sn) b where a.g_sn=b.g_sn order by a.id"));
        q.params() = p;
        q.open();
        setThspList2();
    } else {
        db::Dataset& q = F_DataModule->Q_GoodsList;
        q.setSql(QStringLiteral("select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_ckxx b where "
                                "a.gl_flag='ct' and a.ck_sn=b.ck_sn and (a.gl_djh like :k or a.ghs_name like :k) and "
                                "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 ") +
                 warehouseBinding(QStringLiteral("b")) + QStringLiteral(" order by a.id"));
        q.params() = p;
        q.params().named[QStringLiteral("d2")] = dayEnd;
        q.open();
    }
}

void TF_Cgth::setThspList()
{
    db::Dataset& h = F_DataModule->Q_Thd;
    db::Dataset& q = F_DataModule->Q_Thsp2;
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    gname->setText(h.fieldByName(QStringLiteral("gl_djh")).asString() + QStringLiteral("  ") +
                   h.fieldByName(QStringLiteral("ghs_name")).asString());
    q.setSql(QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_thsp a,"
                            "jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id "));
    q.params() = db::Params::of({{"n", h.fieldByName(QStringLiteral("gl_djh")).asString()}});
    q.open();
}

void TF_Cgth::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra;
    if (flag == QLatin1String("1")) {
        extra = TF_Cgjh::entrySupplierVariables(this);
        extra.insert(QStringLiteral("yf"), amountInCapitals(yfje->text()));
    }
    loadDocumentReport(number, flag, cgthTemplate, extra);
}

bool TF_Cgth::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F5:
        btnOKClick();
        return true;
    case Qt::Key_F9:
        btnGhsModiClick();
        return true;
    case Qt::Key_F2:
        searchQuery();
        return true;
    default:
        return TF_DocFrame::FormKeyDown(key);
    }
}

QString TF_Cgth::approvalRefusal(const QString& number, const QString& date)
{
    const QString ok = checkDocAllowed(number, date);
    return ok == QLatin1String("ok") ? QString() : ok;
}

void TF_Cgth::setThspList2()
{
    db::Dataset& h = F_DataModule->Q_GoodsHZ;
    db::Dataset& q = F_DataModule->Q_GoodsListTh;
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    gname2->setText(h.fieldByName(QStringLiteral("g_name")).asString());
    q.setSql(QStringLiteral("select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_ckxx b where "
                            "a.gl_flag='ct' and a.ck_sn=b.ck_sn and (a.gl_djh like :k or a.ghs_name like :k) and "
                            "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and a.g_sn=:g ") +
             warehouseBinding(QStringLiteral("b")) + QStringLiteral(" order by a.id"));
    q.params() = db::Params::of({{"k", QStringLiteral("%") + sanitizeSql(tchkKey->text().trimmed()) + QStringLiteral("%")},
                                 {"d1", tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                                 {"d2", tdate2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")},
                                 {"g", h.fieldByName(QStringLiteral("g_sn")).asString()}});
    q.open();
}

void TF_Cgth::btnRChkClick()
{
    // The menu item approves as the button does: only with the approval right.
    const QString number = selectedPendingNumber();
    if (number.isEmpty() || !btn_Check->isEnabled())
        return;
    const QString refused = approvalRefusal(number, F_DataModule->Q_Shdj.fieldByName(kind().dateColumn).asString());
    if (!refused.isEmpty()) {
        showMessage(refused);
        return;
    }
    TF_Cgth_Check dlg(this);
    dlg.FormActivate();
    Ui::get().showModal(&dlg);
    searchPending();
}
