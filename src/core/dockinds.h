#pragma once
#include "core/numberinput.h"

#include <QList>
#include <QString>

// The one description of each kind of stock document. Posting,
// un-approval, totals, stock check, print data, report variables, the
// document service and the document window frame all read these rows;
// nothing else describes a kind again.

// Who the counter-party of a document is: the same kinds master data keeps.
enum class PartyType {
    None,        // stocktake, transfer, loss, overflow
    Supplier,    // jxc_ghsxx, ledger type "ghs"
    Customer,    // jxc_khxx, ledger type "kh"
    Department,  // jxc_dept
};

// Where a line's stock moves: the head's warehouse, or the ledger row's own
// (kinds whose ledger rows carry their warehouse, such as transfers).
enum class WarehouseOf { Head, LedgerRow };

// When an un-approval checks the stock it would take back out.
enum class UnapproveStockCheck { None, BeforeQuestion, AfterQuestion };

struct DocKindDef {
    // --- identity
    QString key;         // "CJ": number prefix and k_djlx of the ledger rows
    QString flag;        // "cj": gl_flag of its stock-ledger rows
    QString text;        // "采购进货单": k_djtxt, the document's name
    QString reportKind;  // report variables' kind ("cgjh", "kcpd", "SC" ...)

    // --- rights: module and right numbers (0 = none needed)
    QString rightsModule;
    int entryRight = 0, approveRight = 0, unapproveRight = 0, deleteRight = 0, addPendingRight = 0;
    // refusal when the un-approval right is missing; by default
    // "您没有取消审核<text>的权限！"
    QString noUnapproveRight;

    // --- head table and its column roles (empty: the head has none)
    QString headTable;
    // "j_": the head's status, checker, check date and note are named
    // after it (j_status, j_checker, j_chkrq, j_note) unless the row names them
    QString headPrefix;
    QString headDate, headStatus, headChecker, headCheckDate, headNote;
    QString headWarehouse = QStringLiteral("ck_sn");
    QString headSecondWarehouse;   // transfers: "ck_in", where the goods arrive
    QString headParty;                                // "ghs_sn", "kh_sn", "de_sn"
    QString headDue, headPaid, headDiscount, headSettlement;
    QString headExternalNumber;                       // "gl_djh2"
    QString headReturned;     // "ls_th": 1 once the document was returned whole
    QString headKindColumn;   // tables shared by two kinds tell them apart here
    int headKindValue = 0;
    // "ghs_sn": a text column every new head of the kind writes empty
    // (reworks; older books may hold NULL there)
    QString headBlankColumn;
    // A scan-to-pay record (jxc_wxfk) holds the number it was taken under for
    // its operator's sale: no other draft, save or fresh number takes it.
    bool paymentsHoldNumbers = false;

    // --- line table and its column roles
    QString lineTable;
    // "jh_": the line's price, quantity and amount are named after it
    // (jh_dj, jh_sl, jh_zje) unless the row names them
    QString linePrefix;
    QString linePrice, lineQty, lineAmount;
    QString lineKindColumn;
    int lineKindValue = 0;
    QString lineNote;                  // "bs_note": the line's own note
    QString lineRemark;                // "t_ph": copied to the ledger row
    QString lineSerial;                // "g_xlh": serial numbers, copied to the ledger row
    QString lineCost, lineTotalCost;   // "ls_cbj", "ls_zcb": cost of goods sold
    QString lineRate;                  // "ls_dzl": discount rate
    QString lineNetAmount;             // "ls_zhje": amount after discount
    QString lineGift;                  // "t_zp": gift text appended to the goods name
    // "id2", copied to the ledger row. Lines of a kind that returns against
    // another (returnOf) hold the returned line's id there; the others get
    // their own id at approval.
    QString lineLink;
    QString lineBookQty;               // stocktakes: "kc_sl", the book quantity counted against
    QString lineSalePrice;             // transfers: "db_sj", the goods' preset sale price
    // Kinds that hold each goods at most once (stocktakes: approval sets the
    // stock from each line) refuse a second line of a goods with this text.
    QString repeatedGoodsRefusal;
    QString lineReturned, lineReleased;  // requisitions: "ly_hhsl" returned, "ly_qxsl" released
    // "LY": the kind whose lines these return. The two share their line
    // table, told apart by lineKindColumn: a return line is written beside
    // the line it returns.
    QString returnOf;
    QString lineReturnedNumber;        // "gl_djh2": the number of the document a return line returns against
    // "gl_djh2": a text column every new line of the kind writes empty
    // (requisitions: the returned number, which only their returns fill)
    QString lineBlankColumn;
    QString headQty, headBookQty;      // stocktakes: the lines' totals kept on the head
    // The sign a goods line's quantity keeps (the discount line keeps its
    // own): received, sold, moved goods are more than none; a count is not
    // below zero; a loss or overflow line may turn its direction round.
    // Prices and costs are never below zero.
    numberinput::Sign lineQtySign = numberinput::Sign::Positive;

    // --- posting
    // +1: ledger rows take the lines' quantities as entered; -1: negated (returns)
    int ledgerSign = 1;
    PartyType party = PartyType::None;
    bool balance = false;           // posts a receivable/payable row
    bool discountLine = false;      // may hold the "00000000" line
    WarehouseOf warehouseOf = WarehouseOf::Head;
    // The ledger's counter-party name for kinds without a party; transfers
    // name their outgoing rows with the second text.
    QString ledgerPartyText, secondLedgerPartyText;
    bool ledgerAtPrice = false;     // ledger amount price × quantity, whatever the line amount
    bool ledgerCarriesRate = false; // sales: the ledger rows take the line's discount rate (gl_dzl)
    QString postCounter;            // goods counter moved by approval per line
    int postCounterStep = 0;
    bool keepsLastPurchase = false; // goods remember the price and supplier (g_scjj, ghs_sn)
    bool keepsCustomerQuote = false;  // the customer's last price goes to jxc_khbj
    // Approval refuses a shortage of the warehouse the goods leave when
    // negative stock is forbidden (cs_kc off).
    bool refusesShortStock = false;
    // Un-approval effects (approval does the opposite): kc_sl += stockSign*qty, kc_xssl -= qty when
    // sold, g_kc += goodsSign*qty, counter += counterStep per row, g_pjjj
    // from the goods' average afterwards.
    int unStockSign = -1;
    bool unSold = false;
    int unGoodsSign = -1;
    QString unCounter;
    int unCounterStep = 0;
    bool unAverage = false;
    bool unChecksApprover = true;   // only the approver (or the admin) un-approves
    UnapproveStockCheck unStockCheck = UnapproveStockCheck::None;
    // The amount due of a saved or pending head is the lines' total without
    // the "00000000" line (receipts, sales), and the save's log counts the
    // goods lines only; else the line is one of the document's (a return
    // copied from a receipt keeps the receipt's discount).
    bool dueSkipsDiscountLine = false;

    // --- stock check of the document's quantities (empty: none)
    QString stockAsk;      // "”：出库将会出现负库存，是否继续？" (cs_kc on)
    QString stockRefuse;   // "”：不能出库！" (cs_kc off)
    // Approving takes the quantities out of the head's warehouse: the stock
    // is checked (a question with cs_kc on, else a refusal) before approval
    // and before the warehouse of a pending document is changed.
    bool approveStockCheck = false;
    // A pending document's new warehouse must have a stock row for each of
    // its goods (always so with approveStockCheck).
    bool changeNeedsStockRows = false;

    // --- log texts (%1 number, %2 goods count)
    QString approveLog;    // "进货单%1通过审核，共%2种商品"
    QString pendingLog;    // "增加未审核进货单%1，共%2种商品"
    QString unapproveLog;  // "取消审核采购入库单：" + number
    QString deleteLog;     // "删除采购进货单：" + number; empty: deleting writes no log
    QString printLog;      // "打印采购进货单"; by default "打印" + text
    QString emptiedLog;    // "因删除单据的所有商品而删除采购进货单：" + number (empty: none)

    QString partyTypeCode() const;   // "ghs", "kh" or empty
    // The condition that keeps a statement to the kind's own heads or lines
    // where a table holds two kinds (" and a.ly_flag=1"); empty for a kind
    // with a table of its own. alias: the table's alias in the statement.
    QString headKindCondition(const QString& alias = {}) const;
    QString lineKindCondition(const QString& alias = {}) const;
};

namespace dockinds {
// The row of a kind by its key ("CJ"); throws std::out_of_range for any other.
const DocKindDef& byKey(const QString& key);
// The row of a kind by its key; nullptr for any other.
const DocKindDef* find(const QString& key);
// The row by its ledger flag ("cj"); nullptr when none.
const DocKindDef* byFlag(const QString& flag);
// The row by its report kind ("cgjh"); nullptr when none.
const DocKindDef* byReportKind(const QString& reportKind);
// Every row, in the order CJ CT XS XT LY LT SC ST PD DB BS BY.
const QList<const DocKindDef*>& all();
}  // namespace dockinds
