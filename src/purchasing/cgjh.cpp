#include "purchasing/cgjh.h"

#include "platform/ui/forms.h"
#include "core/codes.h"
#include "core/lookups.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/basket.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/unapprove.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using Col = DocKind::Column;

// Un-approving several documents in one run skips the per-document
// question; the state is reset however the run ends.
struct BatchUnapprove {
    BatchUnapprove() { passFlag = QStringLiteral("kcpd"); }
    ~BatchUnapprove() { passFlag.clear(); }
};

const DocKindDef& receipt() { return dockinds::byKey(QStringLiteral("CJ")); }

// Saving is enabled again however the save ends (a refusal, an error of the
// book): F5 and the button work on.
struct SaveButtonBack {
    QPushButton* button;
    ~SaveButtonBack() { button->setEnabled(true); }
};
}  // namespace

DocKind::PartySource TF_Cgjh::supplierParty()
{
    DocKind::PartySource p;
    p.table = QStringLiteral("jxc_ghsxx");
    p.code = QStringLiteral("ghs_sn");
    p.name = QStringLiteral("ghs_name");
    p.shortCode = QStringLiteral("ghs_jm");
    p.tele = QStringLiteral("ghs_tele");
    p.address = QStringLiteral("ghs_address");
    p.forbid = QStringLiteral("ghs_forbid");
    p.finderCaption = QStringLiteral("查找供货商(F2)：");
    p.finderColumns = {{QStringLiteral("编号"), QStringLiteral("ghs_sn"), 70},
                       {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 160},
                       {QStringLiteral("联系人"), QStringLiteral("ghs_lxr"), 70},
                       {QStringLiteral("联系电话"), QStringLiteral("ghs_tele"), 100},
                       {QStringLiteral("联系地址"), QStringLiteral("ghs_address"), 140},
                       {QStringLiteral("供货商类型"), QStringLiteral("gt_name"), 80},
                       {QStringLiteral("所属地区"), QStringLiteral("z_name"), 80},
                       {QStringLiteral("我方应付金额"), QStringLiteral("ghs_lwje"), 90, Col::Money},
                       {QStringLiteral("默认供货商"), QStringLiteral("ghs_default"), 70},
                       {QStringLiteral("禁用"), QStringLiteral("ghs_forbid"), 40},
                       {QStringLiteral("备注"), QStringLiteral("ghs_note"), 100}};
    p.list = &F_DataModule->Q_Ghsxx;
    p.addWindow = QStringLiteral("TF_Ghsgl_Add");
    p.modiWindow = QStringLiteral("TF_Ghsgl_Modi");
    p.current = &curGhsSn;
    p.defaultName = &getDefaultSupplierName;
    p.defaultCode = &getDefaultSupplierSn;
    p.allWord = QStringLiteral("全部供货商");
    p.currentWord = QStringLiteral("当前供货商");
    p.allCaption = QStringLiteral("查询全部供货商");
    p.currentCaption = QStringLiteral("查询当前列表中的供货商");
    return p;
}

QMap<QString, QString> TF_Cgjh::entrySupplierVariables(const TF_DocFrame* w)
{
    const db::Result g = accountDb().query(QStringLiteral("select ghs_lxr,ghs_tele,ghs_address from jxc_ghsxx where ghs_sn=:g"),
                                           db::Params::of({{"g", curGhsSn}}));
    const auto supplier = [&](int i) { return g.rows.isEmpty() ? QString() : db::valueText(g.rows[0][i]); };
    return {{QStringLiteral("ghsName"), w->tghs->text().trimmed()},
            {QStringLiteral("ghsLxr"), supplier(0)},
            {QStringLiteral("ghsTele"), supplier(1)},
            {QStringLiteral("ghsAddress"), supplier(2)},
            {QStringLiteral("jhDate"), w->docDate()}};
}

DocKind TF_Cgjh::describe()
{
    DocKind k;
    k.prefix = QStringLiteral("CJ");
    k.entryKey = QStringLiteral("cgjh");
    k.pendingKey = QStringLiteral("cgjh_wsh");
    k.caption = QStringLiteral("采购入库");
    k.pageCaptions = {QStringLiteral("采购入库"), QStringLiteral("待审核入库单"), QStringLiteral("采购入库查询")};
    k.headTable = QStringLiteral("jxc_jhd");
    k.lineTable = QStringLiteral("jxc_jhsp");
    k.dateColumn = QStringLiteral("j_jhrq");
    k.statusColumn = QStringLiteral("j_status");
    k.noteColumn = QStringLiteral("j_note");
    k.priceColumn = QStringLiteral("jh_dj");
    k.qtyColumn = QStringLiteral("jh_sl");
    k.amountColumn = QStringLiteral("jh_zje");
    k.dueColumn = QStringLiteral("j_yfje");
    k.paidColumn = QStringLiteral("j_sfje");
    k.settlementColumn = QStringLiteral("j_jsfs");
    k.totalSkipsDiscountLine = true;
    k.addWindow = QStringLiteral("TF_Cgjh_Add");
    k.lineWindow = QStringLiteral("TF_Cgjh_Sele");
    k.reportPrefix = QStringLiteral("cgjh");
    k.deleteLog = QStringLiteral("删除采购进货单：");
    k.emptiedHeadLog = QStringLiteral("因删除单据的所有商品而删除采购进货单：");
    k.owedExpression = QStringLiteral("a.j_yfje-a.j_sfje-a.j_yhje");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("c.ck_name"), QStringLiteral("c.ck_sn"),
                           QStringLiteral("a.j_note")};
    k.chooserWords = true;
    k.queryNumberFields = {QStringLiteral("djh"), QString(), QStringLiteral("gl_djh")};
    k.documentListTitle = QStringLiteral("'供货商采购业务单据表'");
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！");
    k.unapprove = &unapprovePurchaseReceipt;
    k.entryLines = &F_DataModule->Q_Jhsp;
    k.rightsModule = QStringLiteral("cggl");
    k.entryRight = 1;
    k.approveRight = 2;
    k.unapproveRight = 12;
    k.deleteRight = 17;
    k.addPendingRight = 16;
    k.party = DocKind::Party::Supplier;
    k.partySource = supplierParty();
    k.partyLabel = QStringLiteral("供货商：");
    k.pendingNote = QStringLiteral("说明：“待审核”的采购单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.dateLabel = QStringLiteral("入库日期：");
    k.warehouseLabel = QStringLiteral("收货仓库：");
    k.partyAddButton = true;
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0");
    k.handlerOpenFrom = QStringLiteral("jh");
    k.money = true;
    k.payableLabel = QStringLiteral("应付金额：");
    k.paidLabel = QStringLiteral("实付金额：");
    k.settlementCombo = true;
    k.settlementKind = QStringLiteral("cg");
    k.externalNumber = true;
    k.barcodePanel = true;
    k.dateFromLastDocument = true;
    const QList<Col> goodsCols{{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                               {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                               {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                               {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                               {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour}};
    k.lineColumns = goodsCols;
    k.lineColumns << Col{QStringLiteral("单价"), QStringLiteral("jh_dj"), 70, Col::Money}
                  << Col{QStringLiteral("数量"), QStringLiteral("jh_sl"), 60, Col::Qty}
                  << Col{QStringLiteral("总金额"), QStringLiteral("jh_zje"), 80, Col::Money}
                  << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    k.lineColumns[0].footerCaption = QStringLiteral("记录数：");
    k.lineColumns[1].footer = Col::Count;
    k.lineColumns[6].footer = Col::Sum;
    k.lineColumns[7].footer = Col::Sum;
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("开单日期"), QStringLiteral("j_jhrq"), 80},
                            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                            {QStringLiteral("应付金额"), QStringLiteral("j_yfje"), 80, Col::Money},
                            {QStringLiteral("实付金额"), QStringLiteral("j_sfje"), 80, Col::Money},
                            {QStringLiteral("未付金额"), QStringLiteral("wfje"), 80, Col::Money},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                            {QStringLiteral("备注"), QStringLiteral("j_note"), 100}};
    k.pendingHeadColumns[0].footerCaption = QStringLiteral("记录数：");
    k.pendingHeadColumns[1].footer = Col::Count;
    for (int i : {3, 4, 5})
        k.pendingHeadColumns[i].footer = Col::Sum;
    k.pendingLineColumns = k.lineColumns;
    k.queryViews = {QStringLiteral("单据表"), QStringLiteral("汇总表"), QStringLiteral("明细表")};
    const QList<Col> ledger{{QStringLiteral("开单日期"), QStringLiteral("gl_kdrq"), 80},
                            {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                            {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money},
                            {QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, Col::Qty},
                            {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 80, Col::Money},
                            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 120},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60},
                            {QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80},
                            {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark}};
    k.queryColumns = {{{QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                       {QStringLiteral("日期"), QStringLiteral("rq"), 80},
                       {QStringLiteral("单据号"), QStringLiteral("djh"), 120},
                       {QStringLiteral("单据类型"), QStringLiteral("zflx"), 70},
                       {QStringLiteral("应付金额"), QStringLiteral("yfje"), 80, Col::Money},
                       {QStringLiteral("实付金额"), QStringLiteral("sfje"), 80, Col::Money},
                       {QStringLiteral("欠款金额"), QStringLiteral("wfje"), 80, Col::Money},
                       {QStringLiteral("优惠金额"), QStringLiteral("yhje"), 80, Col::Money},
                       {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                       {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                       {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                       {QStringLiteral("备注"), QStringLiteral("dnote"), 100},
                       {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                       {QStringLiteral("审核人"), QStringLiteral("j_checker"), 60},
                       {QStringLiteral("审核日期"), QStringLiteral("j_chkrq"), 80}},
                      {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty},
                       {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money},
                       {QStringLiteral("库存数量"), QStringLiteral("g_kc"), 70, Col::Qty},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                       {QStringLiteral("生产厂商"), QStringLiteral("g_sccs"), 100},
                       {QStringLiteral("备注"), QStringLiteral("g_bz"), 100}},
                      ledger};
    for (int i : {4, 5, 6, 7})
        k.queryColumns[0][i].footer = Col::Sum;
    for (int i : {3, 4, 5})
        k.queryColumns[1][i].footer = Col::Sum;
    for (int i : {5, 6})
        k.queryColumns[2][i].footer = Col::Sum;
    k.queryDetailColumns = {ledger, ledger, {}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("新增商品(&U)")},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&V)")},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&W)")},
                   {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&Z)")}};
    k.pendingHeadMenu = {{QStringLiteral("btnRChk"), QStringLiteral("单据审核(&W)")},
                         {QStringLiteral("btnRChKan"), QStringLiteral("查看单据(&X)")},
                         {QStringLiteral("btnRDel2"), QStringLiteral("删除单据(&Y)")},
                         {QStringLiteral("btnRExcel"), QStringLiteral("导出Excel表(&E)")},
                         {QStringLiteral("btnRPrin"), QStringLiteral("打印(&Z)")}};
    k.pendingLineMenu = {{QStringLiteral("btnRAddSp"), QStringLiteral("增加商品(&X)")},
                         {QStringLiteral("btnRModiSp"), QStringLiteral("修改商品(&Y)")},
                         {QStringLiteral("btnRDelSp"), QStringLiteral("删除商品 (&Z)")}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)")},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)")}};
    // the document list, the summary's detail and the detail grid
    k.queryMenuGrids = {{0}, {1}, {0}};
    k.editableLineFields = {QStringLiteral("jh_dj"), QStringLiteral("jh_sl")};
    k.extraButtons = {{QStringLiteral("btnAddNew"), QStringLiteral("新商品添加(F9)"), QStringLiteral("none")},
                      {QStringLiteral("btnInOut"), QStringLiteral("单据导入"), QStringLiteral("none")},
                      {QStringLiteral("btn_Zdth"), QStringLiteral("整单退货"), QStringLiteral("query")},
                      {QStringLiteral("btn_UnChkAll"), QStringLiteral("全部取消"), QStringLiteral("query")}};
    return k;
}

TF_Cgjh::TF_Cgjh(QWidget* parent) : TF_DocFrame(describe(), parent)
{
    setObjectName(QStringLiteral("F_Cgjh"));
    queryGrids[0]->setDataset(&F_DataModule->Q_GhsDJ);
    queryDetailGrids[0]->setDataset(&F_DataModule->Q_GoodsList);
    queryGrids[1]->setDataset(&F_DataModule->Q_GoodsHZ);
    queryDetailGrids[1]->setDataset(&F_DataModule->Q_GoodsList);
    queryGrids[2]->setDataset(&F_DataModule->Q_GoodsList);
    connect(btnAddNew, &QPushButton::clicked, this, [this] { btnAddNewClick(); });
    connect(btnInOut, &QPushButton::clicked, this, [this] { btnInOutClick(); });
    connect(tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
    connect(btn_UnChkAll, &QPushButton::clicked, this, [this] { btn_UnChkAllClick(); });
    connect(btn_Zdth, &QPushButton::clicked, this, [this] { btn_ZdthClick(); });
    queryDetail(0, [this] { setDjDetailList(); }, &F_DataModule->Q_GhsDJ);
    queryDetail(1, [this] { setGoodsList(); });
}

void TF_Cgjh::FormActivate()
{
    if (keepsEntry())
        return;
    const QDate t = Clock::today();
    tdate1->setDate(QDate(t.year(), t.month(), 1));
    tdate2->setDate(t);
    selectFlag.clear();
    futureDateAnswer = QStringLiteral("0");
    tsfje->setValue(0);
    tyfje->setValue(0);
    goodsAddFrom = QStringLiteral("cgjh");
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);

    const bool r1 = hasRight(QStringLiteral("cggl"), 1);
    btnAddOld->setEnabled(r1);
    btnInOut->setEnabled(r1);
    btnAddNew->setEnabled(r1);
    btnAddNew->setVisible(hasRight(QStringLiteral("cggl"), 18));
    btn_Check->setEnabled(hasRight(QStringLiteral("cggl"), 2));
    btn_UnChk->setEnabled(hasRight(QStringLiteral("cggl"), 12));
    btn_Dele->setEnabled(hasRight(QStringLiteral("cggl"), 17));
    btn_Zdth->setEnabled(hasRight(QStringLiteral("cggl"), 3) || hasRight(QStringLiteral("cggl"), 4) ||
                         hasRight(QStringLiteral("cggl"), 13));

    const bool ext = isTrue(sysParams.cs_ysdh);
    lsn2->setVisible(ext);
    tsn2->setVisible(ext);
    cxGrid2View->setColumnVisible(QStringLiteral("gl_djh2"), ext);
    queryGrids[0]->setColumnVisible(QStringLiteral("gl_djh2"), ext);
    tsn2->clear();

    resetEntryParty();
    tnote->clear();

    RzPanel_Tm->hide();
    if (btnAddOld->isEnabled()) {
        RzPanel_Tm->show();
        RzPanel_Tm->raise();
        tSptm->setFocus();
    }

    dateCg->blockSignals(true);
    if (sysParams.cs_djrq != QLatin1String("1") || freshOpen == QLatin1String("0"))
        dateCg->setDate(t);
    dateCg->blockSignals(false);
    freshOpen.clear();

    jsn->setText(getNewDocNoForDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), docDate()));
    openGridViewData(jsn->text());
    fillSettlementCombo(comJsfs, QStringLiteral("cg"));
    comJsfs->setCurrentIndex(sysParams.cs_activatets.toInt() == 1 ? 1 : 0);
    fillHandlers();
    fillWarehouses();
    setGhsList(comSx->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    applyFormats();
    // lines left under the drawn number show with their totals at once
    showLineButtons();
    updateBottomJe();
    FormResize();
}

double TF_Cgjh::payable(const QString& number) const { return ownLinesTotal(number, true); }

void TF_Cgjh::updateBottomJe()
{
    double p = payable(jsn->text());
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    tyfje->setValue(p);
    if (sysParams.cs_cgje == QLatin1String("0"))
        tsfje->setValue(p);
}

void TF_Cgjh::btnAddOldClick()
{
    if (!btnAddOld->isEnabled())
        return;
    goodsAddFrom = QStringLiteral("cgjh");
    Forms::showByClassName(QStringLiteral("TF_Cgjh_Add"));
    openGridViewData(jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnAddNewClick()
{
    addNewGoods(QStringLiteral("cgjh_new"));
    openGridViewData(jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Jhsp;
    if (!q.active() || q.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return;
    const docs::Outcome o =
        docs::deleteLine(receipt(), docs::Doc::draft(jsn->text()), q.fieldByName(QStringLiteral("id")).asInteger());
    if (!o.ok())
        showMessage(o.refusal);   // the transaction has ended
    openGridViewData(jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnInOutClick()
{
    Forms::showByClassName(QStringLiteral("TF_Cgjh_Import"));
    openGridViewData(jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::setChange(const QString& page, const QString& field, const QString& text)
{
    db::Dataset& q = page == QLatin1String("cgjhsh") ? F_DataModule->Q_Shsp : F_DataModule->Q_Jhsp;
    if (!q.active() || q.isEmpty())
        return;
    const bool pending = page == QLatin1String("cgjhsh");
    double v = text.trimmed().isEmpty() ? 0 : parseTypedNumber(text);
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    const bool price = field == QLatin1String("jh_dj");
    if (price && v < 0)
        v = 0;
    if (!price && v <= 0)
        v = 1;
    const docs::Doc doc = pending ? docs::Doc::pending(F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger(),
                                                       selectedPendingNumber())
                                  : docs::Doc::draft(jsn->text());
    const docs::Outcome o =
        docs::setLineValue(receipt(), doc, id, price ? docs::LineField::Price : docs::LineField::Qty, v);
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        if (pending)
            searchPending();
        else
            openGridViewData(jsn->text());
        return;
    }
    q.requery();
    if (pending)
        updateCheckShdjYfje();   // reopens the head, and with it its lines
    else
        updateBottomJe();
    if (q.active())
        q.locate(QStringLiteral("id"), id);
}

void TF_Cgjh::lineEdited(bool pending, const QString& field, const QString& text)
{
    if (field == QLatin1String("jh_dj")) {
        if (pending)
            cxGrid3Viewjh_djPropertiesValidate(text);
        else
            cxGridViewjh_djPropertiesValidate(text);
    } else if (field == QLatin1String("jh_sl")) {
        if (pending)
            cxGrid3Viewjh_slPropertiesValidate(text);
        else
            cxGridViewjh_slPropertiesValidate(text);
    }
}

void TF_Cgjh::tSptmKeyDown()
{
    const QString code = tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    const db::Result g = accountDb().query(QStringLiteral("select g_sn from jxc_goods where g_sn=:c or g_sptm=:c"),
                                           db::Params::of({{"c", code}}));
    if (g.rows.isEmpty()) {
        showMessage(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
        tSptm->clear();
        return;
    }
    const QString goods = g.rows[0][0].toString();
    const QString number =
        docs::addOneOfGoods(receipt(), jsn->text(), docDate(), goods, TF_BasketPicker::proposedPurchasePrice(goods)).number;
    jsn->setText(number);
    tSptm->clear();
    openGridViewData(number);
    F_DataModule->Q_Jhsp.last();
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnOKClick()
{
    if (!entryComplete())
        return;
    const bool approveNow = !(sysParams.cs_shdj == QLatin1String("0") || sysParams.cs_shdj == QLatin1String("False"));
    const QString question =
        approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！")
                   : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！");
    if (!Ui::get().ask(question))
        return;
    btnOK->setEnabled(false);
    const SaveButtonBack back{btnOK};
    if (isTrue(sysParams.cs_zjews))
        tsfje->setValue(roundTo(tsfje->value(), totalDecimals()));
    docs::Head h;
    h.party = curGhsSn;
    h.warehouse = warehouseKey();
    h.handler = handlerKey();
    h.date = docDate();
    h.note = tnote->text().trimmed();
    h.externalNumber = tsn2->text().trimmed();
    h.paid = tsfje->value();
    h.settlement = comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex();
    h.extra = {{QStringLiteral("j_th"), 0}};
    h.logPending = !approveNow;
    const docs::Outcome saved = docs::savePending(receipt(), jsn->text(), h);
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
    if (approveNow)
        checkDj(number);
    if (isTrue(sysParams.cs_cs016)) {
        setPrinPara(number, QStringLiteral("2"));
        docprint::printReport(frxReport1, false);
        F_DataModule->Q_GoodsPrin.close();
    }
    // the next document starts here, also after a save that printed
    keepEntryOnActivate = QStringLiteral("0");
    FormActivate();
}

bool TF_Cgjh::checkDj(const QString& number)
{
    const docs::Outcome o = docs::approve(receipt(), docs::Doc{number, 0}, {},
                                          [](const QString& q) { return Ui::get().ask(q); });
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // the transaction has ended
    return o.ok();
}

bool TF_Cgjh::approveWith(qint64 headId, const QString& number, double paid, int settlement, const QString& note)
{
    docs::Approval a;
    a.withAmounts = true;
    a.paid = paid;
    a.settlement = settlement;
    a.note = note;
    const docs::Outcome o = docs::approve(receipt(), docs::Doc::pending(headId, number), a,
                                          [](const QString& q) { return Ui::get().ask(q); });
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // the transaction has ended: what was typed is not kept
    return o.ok();
}

// --- pending page -----------------------------------------------------------

void TF_Cgjh::btnRChkClick()
{
    if (selectedPendingNumber().isEmpty() || !btn_Check->isEnabled())
        return;
    Forms::showByClassName(QStringLiteral("TF_Cgjh_Check"));
    searchPending();
}

// --- query page -------------------------------------------------------------

void TF_Cgjh::searchQuery()
{
    clearDetailLabels();
    const int view = currentView();
    const QString s = partyPattern(tGhsname3);
    const QString d1 = tdate1->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = tdate2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    const db::Params p = db::Params::of({{"s", s}, {"d1", d1}, {"d2", d2}});
    if (view == 0) {
        db::Dataset& q = F_DataModule->Q_GhsDJ;
        q.setSql(QStringLiteral("select a.gl_djh as djh,a.ghs_sn,a.j_jhrq as rq,a.j_yfje as yfje,a.j_sfje as sfje,a.ck_sn,"
                                "(a.j_yfje-a.j_sfje-a.j_yhje) as wfje,a.j_yhje as yhje,'采购入库' as zflx,a.j_note as dnote,a.a_name,"
                                "b.ghs_name,b.ghs_jm,'1' as dsort,a.j_checker,a.j_chkrq,c.ck_name,d.u_name,a.gl_djh2 from jxc_jhd a,"
                                "jxc_ghsxx b,jxc_ckxx c,jxc_user d where a.ghs_sn=b.ghs_sn and a.j_status=1 and a.ck_sn=c.ck_sn and "
                                "a.u_sn=d.u_sn ") +
                 warehouseBinding(QStringLiteral("c")) +
                 QStringLiteral(" and a.j_jhrq>=:d1 and a.j_jhrq<=:d2 and (b.ghs_sn like :s or b.ghs_name like :s or "
                                "b.ghs_jm like :s) order by a.j_jhrq desc,a.gl_djh desc"));
        q.params() = p;
        q.open();
        queryGrids[0]->setFooterText(QStringLiteral("ghs_name"), QStringLiteral("记录数：%1").arg(q.recordCount()));
        setDjDetailList();
    } else if (view == 1) {
        db::Dataset& q = F_DataModule->Q_GoodsHZ;
        q.setSql(QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje "
                                "from jxc_goods a,(select c.g_sn,sum(c.jh_sl) as sl,sum(c.jh_zje) as zje from jxc_jhsp c,"
                                "jxc_jhd d,jxc_ghsxx e,jxc_ckxx f where c.gl_djh=d.gl_djh and d.j_status=1 and "
                                "d.ck_sn=f.ck_sn and d.ghs_sn=e.ghs_sn ") +
                 warehouseBinding(QStringLiteral("f")) +
                 QStringLiteral(" and d.j_jhrq>=:d1 and d.j_jhrq<=:d2 and (e.ghs_sn like :s or e.ghs_name like :s or "
                                "e.ghs_jm like :s) group by c.g_sn) b where a.g_sn=b.g_sn order by a.g_sn"));
        q.params() = p;
        q.open();
        queryGrids[1]->setFooterText(QStringLiteral("g_sn"), QStringLiteral("记录数：%1").arg(q.recordCount()));
        setGoodsList();
    } else {
        db::Dataset& q = F_DataModule->Q_GoodsList;
        q.setSql(QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.gl_flag='cj' and "
                                "a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn ") +
                 warehouseBinding(QStringLiteral("c")) +
                 QStringLiteral("and a.gl_djh<>'' and (b.ghs_sn like :s or b.ghs_name like :s or b.ghs_jm like :s) and "
                                "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 order by a.id"));
        q.params() = p;
        q.open();
        queryGrids[2]->setFooterText(QStringLiteral("gl_kdrq"), QStringLiteral("记录数：%1").arg(q.recordCount()));
    }
}

void TF_Cgjh::setShspList()
{
    TF_DocFrame::setShspList();
    db::Dataset& h = F_DataModule->Q_Shdj;
    ghsname->setText(h.active() && !h.isEmpty() ? h.fieldByName(QStringLiteral("ghs_name")).asString() : QString());
}

void TF_Cgjh::setDjDetailList()
{
    db::Dataset& h = F_DataModule->Q_GhsDJ;
    db::Dataset& q = F_DataModule->Q_GoodsList;
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    const QString n = h.fieldByName(QStringLiteral("djh")).asString();
    queryDetailLabels[0]->setText(n + QStringLiteral(" ") + h.fieldByName(QStringLiteral("ghs_name")).asString());
    q.setSql(QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where gl_djh=:n order by id"));
    q.params() = db::Params::of({{"n", n}});
    q.open();
}

void TF_Cgjh::setGoodsList()
{
    db::Dataset& h = F_DataModule->Q_GoodsHZ;
    db::Dataset& q = F_DataModule->Q_GoodsList;
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    const QString g = h.fieldByName(QStringLiteral("g_sn")).asString();
    queryDetailLabels[1]->setText(h.fieldByName(QStringLiteral("g_name")).asString());
    q.setSql(QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.ghs_sn=b.ghs_sn and "
                            "a.ck_sn=c.ck_sn and (a.gl_flag='cj' or a.gl_flag='ct') ") +
             warehouseBinding(QStringLiteral("c")) +
             QStringLiteral(" and a.g_sn=:g and (b.ghs_sn like :s or b.ghs_name like :s or b.ghs_jm like :s) and "
                            "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 order by a.id"));
    q.params() = db::Params::of({{"g", g},
                                 {"s", partyPattern(tGhsname3)},
                                 {"d1", tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                                 {"d2", tdate2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}});
    q.open();
}

void TF_Cgjh::btn_UnChkAllClick()
{
    if (!btn_UnChk->isEnabled())
        return;
    if (currentView() != 0) {
        showMessage(QStringLiteral("取消审核只能在单据表进行！"));
        return;
    }
    db::Dataset& h = F_DataModule->Q_GhsDJ;
    if (!h.active() || h.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                                      "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
        return;
    QStringList numbers;
    for (int r = 0; r < h.rawRowCount(); ++r)
        numbers << h.value(r, h.fieldIndex(QStringLiteral("djh"))).toString();
    int done = 0;
    {
        BatchUnapprove batch;
        for (const QString& n : numbers) {
            unCheckResult.clear();
            unapprovePurchaseReceipt(n);
            if (unCheckResult == QLatin1String("ok"))
                ++done;
        }
    }
    searchQuery();
    showMessage(QStringLiteral("取消审核完成，共 %1 个单据，\r\n\r\n取消审核 %2 个单据，\r\n\r\n如果有未取消审核的单据，\r\n\r\n请单独取消审核！")
                    .arg(numbers.size())
                    .arg(done));
}

void TF_Cgjh::btn_ZdthClick()
{
    if (currentView() != 0) {
        showMessage(QStringLiteral("整单退货只能在单据表进行！"));
        return;
    }
    db::Dataset& h = F_DataModule->Q_GhsDJ;
    if (!h.active() || h.isEmpty())
        return;
    zdthDocNo = h.fieldByName(QStringLiteral("djh")).asString();
    QDialog::done(QDialog::Accepted);
}

void TF_Cgjh::setPrinPara(const QString& number, const QString& flag)
{
    if (isTrue(sysParams.cs_cs011)) {
        prinFrom = QStringLiteral("cgjh");
        Forms::showByClassName(QStringLiteral("TF_PrinSele"));
        prinFrom.clear();
    }
    QMap<QString, QString> extra;
    if (flag == QLatin1String("1")) {
        extra = entrySupplierVariables(this);
        extra.insert({{QStringLiteral("aName"), curAdminName},
                      {QStringLiteral("gldjh2"), tsn2->text()},
                      {QStringLiteral("xxyh"), QString()},
                      {QStringLiteral("xxyf"), sqlnum::plain(tyfje->value())},
                      {QStringLiteral("xxsf"), sqlnum::plain(tsfje->value())},
                      {QStringLiteral("yf"), amountInCapitals(QString::number(tyfje->value(), 'f', 2))}});
    }
    loadDocumentReport(number, flag, cgjhTemplate, extra);
}
