/*
 * Describes each kind of stock document as data: its tables and columns, rights, signs, counters
 * and messages. Ten rows are written out, and LT and ST are derived by copying LY and SC and
 * changing what differs. all() passes the rows through named(), which fills empty column roles and
 * texts, and keeps the finished list for the life of the program. The lookups scan that list and
 * hand out pointers or references into it. The rows are namespace constants set up at program
 * start, so all() must not be called from a static initialiser in another source file.
 */
#include "core/dockinds.h"

#include <QList>
#include <stdexcept>

namespace {

// Each text begins with a closing quote because it is the tail of a sentence. The constants must
// stay above the rows: objects of one source file are initialised from top to bottom, and the rows
// copy these values.
const QString kOutAsk = QStringLiteral("”：出库将会出现负库存，是否继续？");
const QString kOutNo = QStringLiteral("”：不能出库！");
const QString kRetAsk = QStringLiteral("”：退货将会出现负库存，是否继续？");
const QString kRetNo = QStringLiteral("”：不能退货！");

// Each row states what is its kind's own; named() adds what follows from
// its prefixes and its text, and a kind sharing the tables of another is
// that kind with its differences (reversal: departmentReturn, rework).

const DocKindDef kCJ{
    .key = "CJ", .flag = "cj", .text = "采购进货单", .reportKind = "cgjh",
    .rightsModule = "cggl", .entryRight = 1, .approveRight = 2, .unapproveRight = 12, .deleteRight = 17,
    .addPendingRight = 16,
    .headTable = "jxc_jhd", .headPrefix = "j_", .headDate = "j_jhrq", .headParty = "ghs_sn", .headDue = "j_yfje",
    .headPaid = "j_sfje", .headDiscount = "j_yhje", .headSettlement = "j_jsfs", .headExternalNumber = "gl_djh2",
    .lineTable = "jxc_jhsp", .linePrefix = "jh_", .lineRemark = "t_ph",
    .party = PartyType::Supplier, .balance = true, .discountLine = true,
    .postCounter = "g_cgpl", .postCounterStep = 1, .keepsLastPurchase = true,
    .unCounter = "g_cgpl", .unCounterStep = -1, .unAverage = true,
    .unStockCheck = UnapproveStockCheck::BeforeQuestion, .dueSkipsDiscountLine = true,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo,
    .approveLog = "进货单%1通过审核，共%2种商品", .pendingLog = "增加未审核进货单%1，共%2种商品",
    .unapproveLog = "取消审核采购入库单：", .deleteLog = "删除采购进货单：",
    .emptiedLog = "因删除单据的所有商品而删除采购进货单："};

// With no headDiscount, an approval that sends amounts writes the paid sum, the note and, when
// given, the settlement, but no due amount. Refreshing the totals counts the discount line in:
// goods of 100 and a line of -5 make 95, which ledgerSign turns into -95 on the head.
const DocKindDef kCT{
    .key = "CT", .flag = "ct", .text = "采购退货单", .reportKind = "cgth",
    .rightsModule = "cggl", .entryRight = 3, .approveRight = 4, .unapproveRight = 13,
    .headTable = "jxc_thd", .headPrefix = "th_", .headDate = "th_thrq", .headParty = "ghs_sn", .headDue = "th_yfje",
    .headPaid = "th_sfje", .headSettlement = "th_jsfs",
    .lineTable = "jxc_thsp", .linePrefix = "th_", .lineRemark = "t_ph",
    .ledgerSign = -1, .party = PartyType::Supplier, .balance = true, .discountLine = true,
    .warehouseOf = WarehouseOf::LedgerRow, .postCounter = "g_cgpl", .postCounterStep = -1,
    .unCounter = "g_cgpl", .unCounterStep = 1, .unAverage = true,
    .stockAsk = kRetAsk, .stockRefuse = kRetNo, .approveStockCheck = true,
    .approveLog = "采购退货单%1通过审核，共%2种商品", .pendingLog = "增加未审核退货单%1，共%2种商品",
    .unapproveLog = "取消审核采购退货单：", .deleteLog = "删除采购退货单："};

// paymentsHoldNumbers is set on this row alone, so the document service's checks on scan payments
// run for sales and are skipped for the other kinds.
const DocKindDef kXS{
    .key = "XS", .flag = "xs", .text = "商品销售单", .reportKind = "spxs",
    .rightsModule = "xsgl", .entryRight = 1, .approveRight = 2, .unapproveRight = 12, .deleteRight = 18,
    .addPendingRight = 17,
    .headTable = "jxc_lsxsd", .headPrefix = "ls_", .headDate = "ls_xsrq", .headParty = "kh_sn", .headDue = "ls_yfje",
    .headPaid = "ls_sfje", .headDiscount = "ls_yhje", .headSettlement = "ls_jsfs", .headExternalNumber = "gl_djh2",
    .headReturned = "ls_th", .paymentsHoldNumbers = true,
    .lineTable = "jxc_lsxssp", .linePrefix = "ls_", .lineRemark = "t_ph", .lineSerial = "g_xlh",
    .lineCost = "ls_cbj", .lineTotalCost = "ls_zcb", .lineRate = "ls_dzl", .lineNetAmount = "ls_zhje", .lineGift = "t_zp",
    .party = PartyType::Customer, .balance = true, .discountLine = true,
    .warehouseOf = WarehouseOf::LedgerRow, .ledgerCarriesRate = true, .postCounter = "g_xspl", .postCounterStep = 1,
    .keepsCustomerQuote = true,
    .unStockSign = 1, .unSold = true, .unGoodsSign = 1, .unCounter = "g_xspl", .unCounterStep = -1,
    .dueSkipsDiscountLine = true,
    .stockAsk = "”：销售将会出现负库存，是否继续？", .stockRefuse = "”：不能销售！", .approveStockCheck = true,
    .approveLog = "审核销售单%1，共%2种商品", .pendingLog = "增加未审核销售单%1，共%2种商品",
    .unapproveLog = "取消审核商品销售单：", .deleteLog = "删除商品销售单："};

const DocKindDef kXT{
    .key = "XT", .flag = "xt", .text = "顾客退货单", .reportKind = "xsth",
    .rightsModule = "xsgl", .entryRight = 3, .approveRight = 4, .unapproveRight = 13,
    .headTable = "jxc_xsthd", .headPrefix = "th_", .headDate = "th_xsrq", .headParty = "kh_sn", .headDue = "th_yfje",
    .headPaid = "th_sfje", .headSettlement = "th_jsfs",
    .lineTable = "jxc_xsthsp", .linePrefix = "th_", .lineRemark = "t_ph", .lineSerial = "g_xlh",
    .lineCost = "th_cbj", .lineTotalCost = "th_zcb", .lineRate = "th_dzl", .lineNetAmount = "th_zhje",
    .lineGift = "t_zp",
    .ledgerSign = -1, .party = PartyType::Customer, .balance = true, .discountLine = true,
    .postCounter = "g_xspl", .postCounterStep = 1,
    .unStockSign = 1, .unSold = true, .unGoodsSign = 1, .unCounter = "g_xspl", .unCounterStep = -1,
    .unStockCheck = UnapproveStockCheck::AfterQuestion,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .changeNeedsStockRows = true,
    .approveLog = "顾客退货单%1通过审核，共%2种商品", .pendingLog = "增加未审核顾客退货单%1，共%2种商品",
    .unapproveLog = "取消审核顾客退货单：", .deleteLog = "删除顾客退货单："};

// LT is copied from this row, so a change here reaches it too unless reversal() or
// departmentReturn() sets the field again. There is no lineCost, which makes addKitLines() issue
// components at cost.
const DocKindDef kLY{
    .key = "LY", .flag = "ly", .text = "部门领用单", .reportKind = "LY",
    .rightsModule = "xsgl", .entryRight = 5, .approveRight = 6, .unapproveRight = 14,
    .headTable = "jxc_bmlyd", .headPrefix = "ly_", .headDate = "ly_rq", .headParty = "de_sn", .headDue = "ly_zje",
    .headKindColumn = "ly_flag", .headKindValue = 1,
    .lineTable = "jxc_bmlysp", .linePrefix = "ly_", .lineKindColumn = "ly_flag", .lineKindValue = 1,
    .lineRemark = "t_ph", .lineLink = "id2", .lineReturned = "ly_hhsl", .lineReleased = "ly_qxsl",
    .lineBlankColumn = "gl_djh2",
    .party = PartyType::Department,
    .unStockSign = 1, .unGoodsSign = 1,
    .stockAsk = "”：领用将会出现负库存，是否继续？", .stockRefuse = "”：不能领用！", .approveStockCheck = true,
    .approveLog = "部门领用单%1通过审核，共%2种商品", .pendingLog = "增加未审核部门领用单%1，共%2种商品",
    .unapproveLog = "取消审核部门领用单：", .deleteLog = "删除部门领用单："};

// There is a paid amount but neither headSettlement nor discountLine, so saving does not treat the
// document as settled by what was paid. ST inherits whatever reversal() and rework() leave alone,
// such as the tables and unAverage.
const DocKindDef kSC{
    .key = "SC", .flag = "sc", .text = "生产入库单", .reportKind = "SC",
    .rightsModule = "cggl", .entryRight = 5, .approveRight = 6, .unapproveRight = 14,
    .headTable = "jxc_scrkd", .headPrefix = "sc_", .headDate = "sc_rq", .headParty = "de_sn", .headDue = "sc_yfje",
    .headPaid = "sc_sfje", .headExternalNumber = "sc_sn2", .headKindColumn = "sc_flag", .headKindValue = 1,
    .lineTable = "jxc_scrksp", .linePrefix = "sc_", .lineKindColumn = "sc_flag", .lineKindValue = 1,
    .lineRemark = "t_ph",
    .party = PartyType::Department,
    .unAverage = true, .unStockCheck = UnapproveStockCheck::BeforeQuestion,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo,
    .approveLog = "生产入库单%1通过审核，共%2种商品", .pendingLog = "增加未审核生产入库单%1，共%2种商品",
    .unapproveLog = "取消审核生产入库单：", .deleteLog = "删除生产入库单："};

// Without headDue, refreshing the totals of a pending stocktake writes nothing. lineBookQty makes
// approval compare the book stock noted at the count with the present one. A count of 0 is valid,
// hence NotNegative in place of the default Positive.
const DocKindDef kPD{
    .key = "PD", .flag = "pd", .text = "库存盘点单", .reportKind = "kcpd",
    .rightsModule = "kcgl", .entryRight = 1, .approveRight = 2, .unapproveRight = 10,
    .headTable = "jxc_kcpd", .headPrefix = "pd_", .headDate = "pd_rq",
    .lineTable = "jxc_kcpdsp", .linePrefix = "pd_", .lineLink = "id2", .lineBookQty = "kc_sl",
    .repeatedGoodsRefusal = "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！",
    .headQty = "pd_sl", .headBookQty = "kc_sl", .lineQtySign = numberinput::Sign::NotNegative,
    .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "库存盘点",
    .unChecksApprover = false,
    .approveLog = "库存盘点单通过%1审核，共%2个商品", .pendingLog = "增加库存盘点单%1，共%2种商品",
    .unapproveLog = "取消审核库存盘点单："};

// headWarehouse is the side the goods leave, so the stock check and a change of warehouse work on
// ck_out; ck_in is written from the second warehouse when the document is saved.
const DocKindDef kDB{
    .key = "DB", .flag = "db", .text = "库存调拨单", .reportKind = "kcdb",
    .rightsModule = "kcgl", .entryRight = 5, .approveRight = 6, .unapproveRight = 9,
    .headTable = "jxc_kcdbd", .headPrefix = "db_", .headDate = "db_dbrq", .headWarehouse = "ck_out",
    .headSecondWarehouse = "ck_in",
    .lineTable = "jxc_dbsp", .linePrefix = "db_", .lineSalePrice = "db_sj",
    .warehouseOf = WarehouseOf::LedgerRow,
    .ledgerPartyText = "调拨入库", .secondLedgerPartyText = "调拨出库", .ledgerAtPrice = true,
    .refusesShortStock = true,
    .unGoodsSign = 0, .unChecksApprover = false,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .approveStockCheck = true,
    .approveLog = "增加已审核库存调拨单%1，共%2种商品", .pendingLog = "增加未审核库存调拨单%1，共%2种商品",
    .unapproveLog = "取消审核库存调拨单"};

const DocKindDef kBS{
    .key = "BS", .flag = "bs", .text = "商品报损单", .reportKind = "spbs",
    .rightsModule = "kcgl", .entryRight = 7, .approveRight = 8, .unapproveRight = 11,
    .headTable = "jxc_bsd", .headPrefix = "bs_", .headDate = "bs_bsrq",
    .lineTable = "jxc_bssp", .linePrefix = "bs_", .lineNote = "bs_note",
    .lineQtySign = numberinput::Sign::NonZero,
    .ledgerSign = -1, .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "商品报损",
    .unChecksApprover = false,
    .stockAsk = kOutAsk, .stockRefuse = kOutNo, .approveStockCheck = true,
    .approveLog = "增加已审核商品报损单%1，共%2种商品", .pendingLog = "增加未审核商品报损单%1，共%2种商品",
    .unapproveLog = "取消审核商品报损单"};

const DocKindDef kBY{
    .key = "BY", .flag = "by", .text = "商品报溢单", .reportKind = "spby",
    .rightsModule = "kcgl", .entryRight = 7, .approveRight = 8, .unapproveRight = 11,
    .headTable = "jxc_byd", .headPrefix = "by_", .headDate = "by_byrq",
    .lineTable = "jxc_bysp", .linePrefix = "by_", .lineNote = "by_note",
    .lineQtySign = numberinput::Sign::NonZero,
    .warehouseOf = WarehouseOf::LedgerRow, .ledgerPartyText = "商品报溢",
    .unChecksApprover = false,
    .approveLog = "增加已审核商品报溢单%1，共%2种商品", .pendingLog = "增加未审核商品报溢单%1，共%2种商品",
    .unapproveLog = "取消审核商品报溢单"};

// The kind that takes back what a kind sharing its tables books: the same
// tables and columns, its heads and lines told apart by the kind value -1,
// the ledger's sign turned; its rights follow the kind's in the module.
DocKindDef reversal(DocKindDef k, const char* key, const char* flag, const char* text)
{
    // k is a copy, so the base row keeps its values. What is not set below is inherited, including
    // reportKind, the prefixes and the un-approval signs. pendingLog is inherited as well, which
    // is why both callers set their own.
    k.key = key;
    k.flag = flag;
    k.text = text;
    k.entryRight = 7;
    k.approveRight = 8;
    k.unapproveRight = 15;
    k.headKindValue = k.lineKindValue = -1;
    k.ledgerSign = -k.ledgerSign;
    // %1 and %2 must survive for the later arg() calls, so the name is joined on with +. In the
    // next two texts %1 is the name itself, and the number is appended at the end.
    k.approveLog = k.text + QStringLiteral("%1通过审核，共%2种商品");
    k.unapproveLog = QStringLiteral("取消审核%1：").arg(k.text);
    k.deleteLog = QStringLiteral("删除%1：").arg(k.text);
    return k;
}

// A department return: each line returns against a requisition line.
DocKindDef departmentReturn(const DocKindDef& requisition)
{
    // Takes the raw row, not a finished one: noUnapproveRight and printLog already filled would
    // name the requisition, since named() leaves filled fields alone.
    DocKindDef k = reversal(requisition, "LT", "lt", "部门退回单");
    k.lineReturned.clear();
    k.lineReleased.clear();
    // gl_djh2 holds the returned document's number on these lines. Left as a blank column too, it
    // would appear twice in the column list of the basket insert.
    k.lineBlankColumn.clear();
    k.returnOf = requisition.key;
    k.lineReturnedNumber = "gl_djh2";
    k.unStockCheck = UnapproveStockCheck::BeforeQuestion;
    k.stockAsk = kOutAsk;
    k.stockRefuse = kOutNo;
    k.approveStockCheck = false;
    k.pendingLog = "增加未审核部门退回单%1，共%2种商品";
    return k;
}

// Rework: the production receipt's goods taken back out.
DocKindDef rework(const DocKindDef& receipt)
{
    DocKindDef k = reversal(receipt, "ST", "st", "次品返工单");
    k.headBlankColumn = "ghs_sn";
    // Set before named() runs, so this wording stands in place of the one built from the text.
    k.noUnapproveRight = "您没有取消审核生产退库单的权限！";
    k.unStockCheck = UnapproveStockCheck::None;
    k.stockAsk = kRetAsk;
    k.stockRefuse = kRetNo;
    k.approveStockCheck = true;
    k.pendingLog = "增加次品返工商品%1，共%2种商品";
    return k;
}

// The column roles named after the prefixes ("j_" -> j_status, j_checker,
// j_chkrq, j_note; "jh_" -> jh_dj, jh_sl, jh_zje) and the texts named after
// the kind, where the row states none of its own.
DocKindDef named(DocKindDef k)
{
    // A role stated in the row wins over the generated name. For LY the prefix gives ly_status and
    // ly_dj, and LT, which inherits the prefix, ends up with the same columns.
    const auto fill = [](QString& role, const QString& prefix, const char* name) {
        if (role.isEmpty())
            role = prefix + QLatin1String(name);
    };
    fill(k.headStatus, k.headPrefix, "status");
    fill(k.headChecker, k.headPrefix, "checker");
    fill(k.headCheckDate, k.headPrefix, "chkrq");
    fill(k.headNote, k.headPrefix, "note");
    fill(k.linePrice, k.linePrefix, "dj");
    fill(k.lineQty, k.linePrefix, "sl");
    fill(k.lineAmount, k.linePrefix, "zje");
    if (k.noUnapproveRight.isEmpty())
        k.noUnapproveRight = QStringLiteral("您没有取消审核%1的权限！").arg(k.text);
    if (k.printLog.isEmpty())
        k.printLog = QStringLiteral("打印") + k.text;
    return k;
}

}  // namespace

QString DocKindDef::partyTypeCode() const
{
    // A department has no code: it shares the default branch with None and yields an empty string.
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
    // The text starts with "and", so it must follow a condition already in the statement. Alias x,
    // column ly_flag and value -1 give " and x.ly_flag=-1"; without an alias the dot is left out
    // too.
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
    // Built once, at first use. The order counts for lookups by a value that two rows share: LY
    // stands before LT, and SC before ST.
    static const QList<DocKindDef> kinds = {named(kCJ), named(kCT), named(kXS), named(kXT),
                                            named(kLY), named(departmentReturn(kLY)), named(kSC), named(rework(kSC)),
                                            named(kPD), named(kDB), named(kBS), named(kBY)};
    // The pointers refer to elements of kinds, which is const and static, so they stay valid until
    // the program ends.
    static const QList<const DocKindDef*> rows = [] {
        QList<const DocKindDef*> out;
        for (const DocKindDef& k : kinds)
            out << &k;
        return out;
    }();
    return rows;
}

namespace {
template <class Match>
const DocKindDef* firstWhere(Match match)
{
    for (const DocKindDef* k : all())
        if (match(*k))
            return k;
    return nullptr;
}
}  // namespace

const DocKindDef* find(const QString& key)
{
    return firstWhere([&](const DocKindDef& k) { return k.key == key; });
}

const DocKindDef& byKey(const QString& key)
{
    if (const DocKindDef* k = find(key))
        return *k;
    throw std::out_of_range(("no document kind " + key).toStdString());
}

const DocKindDef* byFlag(const QString& flag)
{
    return firstWhere([&](const DocKindDef& k) { return k.flag == flag; });
}

const DocKindDef* byReportKind(const QString& reportKind)
{
    // LT and ST inherit the report kind of LY and SC. The search stops at the first match, so it
    // gives the requisition and receipt rows; the derived rows are not reached this way.
    return firstWhere([&](const DocKindDef& k) { return k.reportKind == reportKind; });
}

}  // namespace dockinds
