#pragma once
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "coreui/docactions.h"
#include "coreui/gridtools.h"
#include "coreui/partyfinder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Dataset; }

// What one kind of document window is made of. The data-side facts
// (prefix, tables, column roles, rights, sign, party kind, log texts) are
// the kind's row of the one table of kinds; this adds the window's pages,
// fields, panels, grids, views, buttons and menus. The window class adds
// the rules of its kind (saving, approval, printing).
struct DocKind {
    using Column = DocColumn;
    using MenuItem = DocMenuItem;

    // A field of the entry page's head, in the order the kind lists them.
    enum class Field {
        Party,            // the party box with its finder (partySource)
        Date,             // dateCg, a date
        DateTime,         // dateCg with the time
        Warehouse,        // comCk
        SecondWarehouse,  // comCk2: "调入仓库" beside "调出仓库"
        DocType,          // comType, its items listed
        Department,       // comDept
        ExternalNumber,   // tsn2 "原始单号" (beside the handler)
    };
    struct HeadField {
        Field field;
        QString label;            // "入库日期："
        QStringList items = {};   // the document-type combo's items
    };
    // The panel under the lines.
    enum class Totals { None, PayablePaid, CountedBook, SingleTotal };
    // A button of the kind's own: its place, key (Qt::Key_F9; 0 none), the
    // right that shows it (0: always shown) and the right it needs to be
    // enabled besides its place's (entry buttons need the kind's entry
    // right; 0: no other).
    enum class Place { EntryAfterAdd, Entry, Query, PendingLines, Pending };
    struct Button {
        QString name;
        QString caption;
        Place place = Place::Entry;
        int key = 0;
        int showRight = 0;
        int enableRight = 0;
    };
    // A view of a query page: the list and its detail (the selected row's
    // lines). In the statements :s is the party pattern of the key box, :k
    // the key pattern, :d1 and :d2 the period (:d2 to the day's end with
    // dayEnd), {bind:c} the warehouse binding over alias c, {filter:a} the
    // window's own filter over the head's alias a; the detail also
    // has :n (the row's number) and :g (its goods).
    struct QueryView {
        QString caption;              // "单据表"
        QString sql;
        // the same rows as the footer adds them up, summing totalsFields
        // (db::Dataset::setTotalsSql); empty: sql itself
        QString totalsSql;
        QStringList totalsFields;
        // the column of totalsSql holding how many list rows each of its
        // rows stands for (the ledger's kept per-document figures, read
        // only while the book keeps them); empty: one each
        QString totalsCount;
        QList<Column> columns;
        db::Dataset* list = nullptr;
        bool dayEnd = false;
        QString countField;           // footer "记录数：n" under this column; empty none
        QString numberField;          // the list's document number; empty: the detail's gl_djh
        QString detailSql;            // empty: no detail
        QList<Column> detailColumns;
        db::Dataset* detail = nullptr;
        bool detailDayEnd = false;
        bool detailFollows = true;    // the detail follows the list's selected row
        QString detailCaption;        // before the label above the detail
        QString detailLabel;          // the label: "{djh} {ghs_name}" from the list's row
        QString report;               // the view's list report ("cgjhdjb")
        QList<int> menuGrids;         // grids opening the query menu: 0 the list, 1 the detail
    };
    struct QueryPage {
        QString caption;              // "采购入库查询"
        QString keyLabel;             // beside the key box tGhsname3
        QList<QueryView> views;
    };

    const DocKindDef* def = nullptr;
    QString entryKey;          // goodsAddFrom while the entry page is served ("cgjh")
    QString pendingKey;        // ... while a pending document is served ("cgjh_wsh")
    QString caption;           // window caption "采购入库"
    QStringList pageCaptions;  // entry / pending
    db::Dataset* entryLines = nullptr;     // the entry page's dataset (Q_Jhsp)
    // Further values the entry and pending lines select, {t} standing for
    // the line table's alias and {price}, {qty}, {amount}, {note} for the
    // served kind's line columns ("{t}.pd_sl-{t}.kc_sl as cysl"); empty none.
    QString lineExpressions;

    // windows serving the lines and the pending head, and reports
    QString addWindow;            // the goods picker ("TF_Cgjh_Add")
    QString lineWindow;           // the one-line dialog ("TF_Cgjh_Sele")
    QString dateWindow;           // the pending head's date change ("TF_ModiDateJh")
    QString documentReport;       // "cgjh": cgjh.fr3
    QString pendingReport;        // "cgjhdsh"
    bool basketSkipsHeldGoods = false;   // goods the document holds are not copied again

    // pending list: amount still owed, and the columns the key text matches
    QString owedExpression;       // "a.j_yfje-a.j_sfje-a.j_yhje"
    // further columns of the pending heads, over the head a and its
    // warehouse c (the transfer's two warehouse names, a return's amounts
    // turned positive)
    QString pendingColumns;
    QStringList pendingKeyColumns;
    bool chooserWords = false;    // the party chooser; its words in a party box mean any party
    QString documentListTitle;    // bTitle of the document list report; printed only with rows
    QString unapproveViewMessage; // un-approving off the document list
    bool (*unapprove)(const QString& number) = nullptr;   // true when un-approved

    // head
    PartySource partySource;      // none: documents without a party
    bool partyAddButton = false;
    QList<HeadField> headFields;
    QString handlerFilter;        // "where u_jy=0 and  u_cg<>0"
    QString handlerOpenFrom;      // "jh"
    bool barcodePanel = false;

    // totals panel
    Totals totals = Totals::None;
    QString payableLabel, paidLabel;   // the panel's two captions (one for a single total)
    // "元": the approval dialog shows the amount due without the currency
    // sign, followed by this ("180.00元"); empty: as the money edits do
    QString dueUnit;
    bool settlementCombo = false;
    QString fixedSettlementText;

    // grids and views
    QList<Column> lineColumns;
    QList<Column> pendingHeadColumns;
    QList<Column> pendingLineColumns;
    QList<QueryPage> queryPages;
    QList<Button> extraButtons;
    QString addOldCaption = QStringLiteral("老商品添加(F2)");
    QString pendingApproveCaption = QStringLiteral("审核全部");
    QString pendingDateCaption = QStringLiteral("修改");
    QString pendingPartyLabel;    // beside tGhsName; empty: "<noun>名称："
    QString pendingNote;          // explanation above the pending list

    // right-click menus: entry lines, pending heads, pending lines, query lists
    QList<MenuItem> entryMenu, pendingHeadMenu, pendingLineMenu, queryMenu;
    // in-grid editing of the entry and pending lines: the editable fields
    QStringList editableLineFields;

    // --- what sales brought to the frame (empty or off: the kind has none)
    // The setting that keeps a typed paid amount of a head settled to the
    // account when its lines change (cs_cgje purchases, cs_xsje sales).
    QString SysParams::*paidKept = &SysParams::cs_cgje;
    QString approveWindow;        // the approval dialog of a pending head ("TF_Spxs_Check")
    QString giftWindow;           // the one-line dialog of gift lines ("TF_Spxs_Sele2")
    QString giftAddWindow;        // the gift picker ("TF_Spxs_Add2")
    QString kitWindow;            // the kit chooser of the kit issue (F3, "TF_Spxs_Clsele")
    QString kitNote = QStringLiteral(" 配料出库。");   // after "<kit>：【数量：n】" in the note
    QString returnKind;           // the kind a whole document is returned as ("XT")
    // Saving checks the warehouse's stock of the lines' goods, summed per
    // goods over the document: "销售" words the messages; empty: no check.
    QString saveStockVerb;
    // Saving and approving a head settled to the account ask when the
    // party's prepayment does not cover the amount owed.
    bool prepaymentQuestion = false;

    bool has(Field f) const;
    // The label of a head field; empty when the kind has none.
    QString label(Field f) const;
};
