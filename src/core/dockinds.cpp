#include "core/dockinds.h"

#include <QList>
#include <stdexcept>

namespace {

const QString kOutAsk = QStringLiteral("”：出库将会出现负库存，是否继续？");
const QString kOutNo = QStringLiteral("”：不能出库！");
const QString kRetAsk = QStringLiteral("”：退货将会出现负库存，是否继续？");
const QString kRetNo = QStringLiteral("”：不能退货！");

const DocKindDef kCJ{
    .key = "CJ", .flag = "cj", .text = "采购进货单", .reportKind = "cgjh",
    .rightsModule = "cggl", .entryRight = 1, .approveRight = 2, .unapproveRight = 12, .deleteRight = 17,
    .addPendingRight = 16, .noUnapproveRight = "您没有取消审核采购进货单的权限！",
    .headTable = "jxc_jhd", .headDate = "j_jhrq", .headStatus = "j_status", .headChecker = "j_checker",
    .headCheckDate = "j_chkrq", .headNote = "j_note", .headParty = "ghs_sn", .headDue = "j_yfje",
    .headPaid = "j_sfje", .headDiscount = "j_yhje", .headSettlement = "j_jsfs", .headExternalNumber = "gl_djh2",
    .lineTable = "jxc_jhsp", .linePrice = "jh_dj", .lineQty = "jh_sl", .lineAmount = "jh_zje", .lineRemark = "t_ph",
    .ledgerSign = 1, .party = PartyType::Supplier, .balance = true, .discountLine = true,
    .postCounter = "g_cgpl", .postCounterStep = 1, .keepsLastPurchase = true,
    .unStockSign = -1, .unGoodsSign = -1, .unCounter = "g_cgpl", .unCounterStep = -1, .unAverage = true,
    .unStockCheck = UnapproveStockCheck::BeforeQuestion, .dueSkipsDiscountLine = true,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo,
    .approveLog = "进货单%1通过审核，共%2种商品", .pendingLog = "增加未审核进货单%1，共%2种商品",
    .unapproveLog = "取消审核采购入库单：", .deleteLog = "删除采购进货单：", .printLog = "打印采购进货单",
    .emptiedLog = "因删除单据的所有商品而删除采购进货单："};

const DocKindDef kCT{
    .key = "CT", .flag = "ct", .text = "采购退货单", .reportKind = "cgth",
    .rightsModule = "cggl", .entryRight = 3, .approveRight = 4, .unapproveRight = 13,
    .noUnapproveRight = "您没有取消审核采购退货单的权限！",
    .headTable = "jxc_thd", .headDate = "th_thrq", .headStatus = "th_status", .headChecker = "th_checker",
    .headCheckDate = "th_chkrq", .headNote = "th_note", .headParty = "ghs_sn", .headDue = "th_yfje",
    .headPaid = "th_sfje", .headSettlement = "th_jsfs",
    .lineTable = "jxc_thsp", .linePrice = "th_dj", .lineQty = "th_sl", .lineAmount = "th_zje", .lineRemark = "t_ph",
    .ledgerSign = -1, .party = PartyType::Supplier, .balance = true, .discountLine = true,
    .warehouseOf = WarehouseOf::LedgerRow, .postCounter = "g_cgpl", .postCounterStep = -1,
    .unStockSign = -1, .unGoodsSign = -1, .unCounter = "g_cgpl", .unCounterStep = 1, .unAverage = true,
    .stockAsk = kRetAsk, .stockRefuse = kRetNo, .approveStockCheck = true,
    .approveLog = "采购退货单%1通过审核，共%2种商品", .pendingLog = "增加未审核退货单%1，共%2种商品",
    .unapproveLog = "取消审核采购退货单：", .deleteLog = "删除采购退货单：", .printLog = "打印采购退货单"};

const DocKindDef kXS{
    .key = "XS", .flag = "xs", .text = "商品销售单", .reportKind = "spxs",
    .rightsModule = "xsgl", .entryRight = 1, .approveRight = 2, .unapproveRight = 12, .deleteRight = 18,
    .addPendingRight = 17, .noUnapproveRight = "您没有取消审核商品销售单的权限！",
    .headTable = "jxc_lsxsd", .headDate = "ls_xsrq", .headStatus = "ls_status", .headChecker = "ls_checker",
    .headCheckDate = "ls_chkrq", .headNote = "ls_note", .headParty = "kh_sn", .headDue = "ls_yfje",
    .headPaid = "ls_sfje", .headDiscount = "ls_yhje", .headSettlement = "ls_jsfs", .headExternalNumber = "gl_djh2",
    .headReturned = "ls_th", .paymentsHoldNumbers = true,
    .lineTable = "jxc_lsxssp", .linePrice = "ls_dj", .lineQty = "ls_sl", .lineAmount = "ls_zje", .lineRemark = "t_ph",
    .lineSerial = "g_xlh", .lineCost = "ls_cbj", .lineTotalCost = "ls_zcb", .lineRate = "ls_dzl",
    .lineNetAmount = "ls_zhje", .lineGift = "t_zp",
    .ledgerSign = 1, .party = PartyType::Customer, .balance = true, .discountLine = true,
    .warehouseOf = WarehouseOf::LedgerRow, .ledgerCarriesRate = true, .postCounter = "g_xspl", .postCounterStep = 1,
    .keepsCustomerQuote = true,
    .unStockSign = 1, .unSold = true, .unGoodsSign = 1, .unCounter = "g_xspl", .unCounterStep = -1,
    .dueSkipsDiscountLine = true,
    .stockAsk = "”：销售将会出现负库存，是否继续？", .stockRefuse = "”：不能销售！", .approveStockCheck = true,
    .approveLog = "审核销售单%1，共%2种商品", .pendingLog = "增加未审核销售单%1，共%2种商品",
    .unapproveLog = "取消审核商品销售单：", .deleteLog = "删除商品销售单：", .printLog = "打印商品销售单"};

const DocKindDef kXT{
    .key = "XT", .flag = "xt", .text = "顾客退货单", .reportKind = "xsth",
    .rightsModule = "xsgl", .entryRight = 3, .approveRight = 4, .unapproveRight = 13,
    .noUnapproveRight = "您没有取消审核顾客退货单的权限！",
    .headTable = "jxc_xsthd", .headDate = "th_xsrq", .headStatus = "th_status", .headChecker = "th_checker",
    .headCheckDate = "th_chkrq", .headNote = "th_note", .headParty = "kh_sn", .headDue = "th_yfje",
    .headPaid = "th_sfje", .headSettlement = "th_jsfs",
    .lineTable = "jxc_xsthsp", .linePrice = "th_dj", .lineQty = "th_sl", .lineAmount = "th_zje", .lineRemark = "t_ph",
    .lineSerial = "g_xlh", .lineCost = "th_cbj", .lineTotalCost = "th_zcb", .lineRate = "th_dzl",
    .lineNetAmount = "th_zhje",
    .ledgerSign = -1, .party = PartyType::Customer, .balance = true, .discountLine = true,
    .postCounter = "g_xspl", .postCounterStep = 1,
    .unStockSign = 1, .unSold = true, .unGoodsSign = 1, .unCounter = "g_xspl", .unCounterStep = -1,
    .unStockCheck = UnapproveStockCheck::AfterQuestion,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .changeNeedsStockRows = true,
    .approveLog = "顾客退货单%1通过审核，共%2种商品", .pendingLog = "增加未审核顾客退货单%1，共%2种商品",
    .unapproveLog = "取消审核顾客退货单：", .deleteLog = "删除顾客退货单：", .printLog = "打印顾客退货单"};

const DocKindDef kLY{
    .key = "LY", .flag = "ly", .text = "部门领用单", .reportKind = "LY",
    .rightsModule = "xsgl", .entryRight = 5, .approveRight = 6, .unapproveRight = 14,
    .noUnapproveRight = "您没有取消审核部门领用单的权限！",
    .headTable = "jxc_bmlyd", .headDate = "ly_rq", .headStatus = "ly_status", .headChecker = "ly_checker",
    .headCheckDate = "ly_chkrq", .headNote = "ly_note", .headParty = "de_sn", .headDue = "ly_zje",
    .headKindColumn = "ly_flag", .headKindValue = 1,
    .lineTable = "jxc_bmlysp", .linePrice = "ly_dj", .lineQty = "ly_sl", .lineAmount = "ly_zje",
    .lineKindColumn = "ly_flag", .lineKindValue = 1, .lineRemark = "t_ph", .lineLink = "id2",
    .lineReturned = "ly_hhsl", .lineReleased = "ly_qxsl", .lineBlankColumn = "gl_djh2",
    .ledgerSign = 1, .party = PartyType::Department,
    .unStockSign = 1, .unGoodsSign = 1,
    .stockAsk = "”：领用将会出现负库存，是否继续？", .stockRefuse = "”：不能领用！", .approveStockCheck = true,
    .approveLog = "部门领用单%1通过审核，共%2种商品", .pendingLog = "增加未审核部门领用单%1，共%2种商品",
    .unapproveLog = "取消审核部门领用单：", .deleteLog = "删除部门领用单：", .printLog = "打印部门领用单"};

const DocKindDef kLT{
    .key = "LT", .flag = "lt", .text = "部门退回单", .reportKind = "LY",
    .rightsModule = "xsgl", .entryRight = 7, .approveRight = 8, .unapproveRight = 15,
    .noUnapproveRight = "您没有取消审核部门退回单的权限！",
    .headTable = "jxc_bmlyd", .headDate = "ly_rq", .headStatus = "ly_status", .headChecker = "ly_checker",
    .headCheckDate = "ly_chkrq", .headNote = "ly_note", .headParty = "de_sn", .headDue = "ly_zje",
    .headKindColumn = "ly_flag", .headKindValue = -1,
    .lineTable = "jxc_bmlysp", .linePrice = "ly_dj", .lineQty = "ly_sl", .lineAmount = "ly_zje",
    .lineKindColumn = "ly_flag", .lineKindValue = -1, .lineRemark = "t_ph", .lineLink = "id2", .returnOf = "LY",
    .lineReturnedNumber = "gl_djh2",
    .ledgerSign = -1, .party = PartyType::Department,
    .unStockSign = 1, .unGoodsSign = 1,
    .unStockCheck = UnapproveStockCheck::BeforeQuestion,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo,
    .approveLog = "部门退回单%1通过审核，共%2种商品", .pendingLog = "增加未审核部门退回单%1，共%2种商品",
    .unapproveLog = "取消审核部门退回单：", .deleteLog = "删除部门退回单：", .printLog = "打印部门退回单"};

const DocKindDef kSC{
    .key = "SC", .flag = "sc", .text = "生产入库单", .reportKind = "SC",
    .rightsModule = "cggl", .entryRight = 5, .approveRight = 6, .unapproveRight = 14,
    .noUnapproveRight = "您没有取消审核生产入库单的权限！",
    .headTable = "jxc_scrkd", .headDate = "sc_rq", .headStatus = "sc_status", .headChecker = "sc_checker",
    .headCheckDate = "sc_chkrq", .headNote = "sc_note", .headParty = "de_sn", .headDue = "sc_yfje",
    .headPaid = "sc_sfje", .headExternalNumber = "sc_sn2", .headKindColumn = "sc_flag", .headKindValue = 1,
    .lineTable = "jxc_scrksp", .linePrice = "sc_dj", .lineQty = "sc_sl", .lineAmount = "sc_zje",
    .lineKindColumn = "sc_flag", .lineKindValue = 1, .lineRemark = "t_ph",
    .ledgerSign = 1, .party = PartyType::Department,
    .unStockSign = -1, .unGoodsSign = -1, .unAverage = true,
    .unStockCheck = UnapproveStockCheck::BeforeQuestion,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo,
    .approveLog = "生产入库单%1通过审核，共%2种商品", .pendingLog = "增加未审核生产入库单%1，共%2种商品",
    .unapproveLog = "取消审核生产入库单：", .deleteLog = "删除生产入库单：", .printLog = "打印生产入库单"};

const DocKindDef kST{
    .key = "ST", .flag = "st", .text = "次品返工单", .reportKind = "SC",
    .rightsModule = "cggl", .entryRight = 7, .approveRight = 8, .unapproveRight = 15,
    .noUnapproveRight = "您没有取消审核生产退库单的权限！",
    .headTable = "jxc_scrkd", .headDate = "sc_rq", .headStatus = "sc_status", .headChecker = "sc_checker",
    .headCheckDate = "sc_chkrq", .headNote = "sc_note", .headParty = "de_sn", .headDue = "sc_yfje",
    .headPaid = "sc_sfje", .headExternalNumber = "sc_sn2", .headKindColumn = "sc_flag", .headKindValue = -1,
    .lineTable = "jxc_scrksp", .linePrice = "sc_dj", .lineQty = "sc_sl", .lineAmount = "sc_zje",
    .lineKindColumn = "sc_flag", .lineKindValue = -1, .lineRemark = "t_ph",
    .ledgerSign = -1, .party = PartyType::Department,
    .unStockSign = -1, .unGoodsSign = -1, .unAverage = true,
    .stockAsk = kRetAsk, .stockRefuse = kRetNo, .approveStockCheck = true,
    .approveLog = "次品返工单%1通过审核，共%2种商品", .pendingLog = "增加次品返工商品%1，共%2种商品",
    .unapproveLog = "取消审核次品返工单：", .deleteLog = "删除次品返工单：", .printLog = "打印次品返工单"};

const DocKindDef kPD{
    .key = "PD", .flag = "pd", .text = "库存盘点单", .reportKind = "kcpd",
    .rightsModule = "kcgl", .entryRight = 1, .approveRight = 2, .unapproveRight = 10,
    .noUnapproveRight = "您没有取消审核库存盘点单的权限！",
    .headTable = "jxc_kcpd", .headDate = "pd_rq", .headStatus = "pd_status", .headChecker = "pd_checker",
    .headCheckDate = "pd_chkrq", .headNote = "pd_note",
    .lineTable = "jxc_kcpdsp", .linePrice = "pd_dj", .lineQty = "pd_sl", .lineAmount = "pd_zje",
    .lineLink = "id2", .lineBookQty = "kc_sl",
    .repeatedGoodsRefusal = "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！",
    .headQty = "pd_sl", .headBookQty = "kc_sl",
    .ledgerSign = 1, .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "库存盘点",
    .unStockSign = -1, .unGoodsSign = -1, .unChecksApprover = false,
    .approveLog = "库存盘点单通过%1审核，共%2个商品", .pendingLog = "增加库存盘点单%1，共%2种商品",
    .unapproveLog = "取消审核库存盘点单：", .printLog = "打印库存盘点单"};

const DocKindDef kDB{
    .key = "DB", .flag = "db", .text = "库存调拨单", .reportKind = "kcdb",
    .rightsModule = "kcgl", .entryRight = 5, .approveRight = 6, .unapproveRight = 9,
    .noUnapproveRight = "您没有取消审核库存调拨单的权限！",
    .headTable = "jxc_kcdbd", .headDate = "db_dbrq", .headStatus = "db_status", .headChecker = "db_checker",
    .headCheckDate = "db_chkrq", .headNote = "db_note", .headWarehouse = "ck_out", .headSecondWarehouse = "ck_in",
    .lineTable = "jxc_dbsp", .linePrice = "db_dj", .lineQty = "db_sl", .lineAmount = "db_zje", .lineSalePrice = "db_sj",
    .ledgerSign = 1, .warehouseOf = WarehouseOf::LedgerRow,
    .ledgerPartyText = "调拨入库", .secondLedgerPartyText = "调拨出库", .ledgerAtPrice = true,
    .refusesShortStock = true,
    .unStockSign = -1, .unGoodsSign = 0, .unChecksApprover = false,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .approveStockCheck = true,
    .approveLog = "增加已审核库存调拨单%1，共%2种商品", .pendingLog = "增加未审核库存调拨单%1，共%2种商品",
    .unapproveLog = "取消审核库存调拨单", .printLog = "打印库存调拨单"};

const DocKindDef kBS{
    .key = "BS", .flag = "bs", .text = "商品报损单", .reportKind = "spbs",
    .rightsModule = "kcgl", .entryRight = 7, .approveRight = 8, .unapproveRight = 11,
    .noUnapproveRight = "您没有取消审核商品报损单的权限！",
    .headTable = "jxc_bsd", .headDate = "bs_bsrq", .headStatus = "bs_status", .headChecker = "bs_checker",
    .headCheckDate = "bs_chkrq", .headNote = "bs_note",
    .lineTable = "jxc_bssp", .linePrice = "bs_dj", .lineQty = "bs_sl", .lineAmount = "bs_zje", .lineNote = "bs_note",
    .ledgerSign = -1, .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "商品报损",
    .unStockSign = -1, .unGoodsSign = -1, .unChecksApprover = false,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .approveStockCheck = true,
    .approveLog = "增加已审核商品报损单%1，共%2种商品", .pendingLog = "增加未审核商品报损单%1，共%2种商品",
    .unapproveLog = "取消审核商品报损单", .printLog = "打印商品报损单"};

const DocKindDef kBY{
    .key = "BY", .flag = "by", .text = "商品报溢单", .reportKind = "spby",
    .rightsModule = "kcgl", .entryRight = 7, .approveRight = 8, .unapproveRight = 11,
    .noUnapproveRight = "您没有取消审核商品报溢单的权限！",
    .headTable = "jxc_byd", .headDate = "by_byrq", .headStatus = "by_status", .headChecker = "by_checker",
    .headCheckDate = "by_chkrq", .headNote = "by_note",
    .lineTable = "jxc_bysp", .linePrice = "by_dj", .lineQty = "by_sl", .lineAmount = "by_zje", .lineNote = "by_note",
    .ledgerSign = 1, .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "商品报溢",
    .unStockSign = -1, .unGoodsSign = -1, .unChecksApprover = false,
    .approveLog = "增加已审核商品报溢单%1，共%2种商品", .pendingLog = "增加未审核商品报溢单%1，共%2种商品",
    .unapproveLog = "取消审核商品报溢单", .printLog = "打印商品报溢单"};

}  // namespace

QString DocKindDef::partyTypeCode() const
{
    switch (party) {
    case PartyType::Supplier:
        return QStringLiteral("ghs");
    case PartyType::Customer:
        return QStringLiteral("kh");
    default:
        return {};
    }
}

namespace {
QString kindCondition(const QString& alias, const QString& column, int value)
{
    if (column.isEmpty())
        return {};
    return QStringLiteral(" and %1%2=%3").arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), column).arg(value);
}
}  // namespace

QString DocKindDef::headKindCondition(const QString& alias) const
{
    return kindCondition(alias, headKindColumn, headKindValue);
}

QString DocKindDef::lineKindCondition(const QString& alias) const
{
    return kindCondition(alias, lineKindColumn, lineKindValue);
}

namespace dockinds {

const QList<const DocKindDef*>& all()
{
    static const QList<const DocKindDef*> rows = {&kCJ, &kCT, &kXS, &kXT, &kLY, &kLT,
                                                  &kSC, &kST, &kPD, &kDB, &kBS, &kBY};
    return rows;
}

const DocKindDef* find(const QString& key)
{
    for (const DocKindDef* k : all())
        if (k->key == key)
            return k;
    return nullptr;
}

const DocKindDef& byKey(const QString& key)
{
    if (const DocKindDef* k = find(key))
        return *k;
    throw std::out_of_range(("no document kind " + key).toStdString());
}

const DocKindDef* byFlag(const QString& flag)
{
    for (const DocKindDef* k : all())
        if (k->flag == flag)
            return k;
    return nullptr;
}

const DocKindDef* byReportKind(const QString& reportKind)
{
    for (const DocKindDef* k : all())
        if (k->reportKind == reportKind)
            return k;
    return nullptr;
}

}  // namespace dockinds
