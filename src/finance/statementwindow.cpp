/*
 * Shows what each customer or supplier owed at the start of a period, what was added and settled
 * in it, and what remains, as a ledger of documents or as one row per party. A side descriptor
 * supplies the wording, templates and party type, so one window class serves both sides. A search
 * turns the filter widgets into SQL and one common set of bound values, then fills the dataset of
 * the view in use. In the detail view the current ledger row also decides which goods lines appear
 * below. A second dialog recalculates balances from the window's start date, for the chosen party
 * or for all, after which the window searches again.
 */
#include "finance/statementwindow.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/printdata.h"
#include "core/registers.h"
#include "core/reportvars.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/gridlayout.h"
#include "coreui/gridtools.h"
#include "coreui/inputrules.h"
#include "coreui/listprint.h"
#include "coreui/periodmenu.h"
#include "finance/partypick.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Year first and fixed width, so these texts compare in date order in the SQL below.
const QString kDay = QStringLiteral("yyyy-MM-dd");


// Describes the customer side in full. It is also the starting point of suppliers(), so a change
// here reaches both sides wherever suppliers() does not set the field itself.
StatementSide customers()
{
    StatementSide s{.party = PartyType::Customer,
                    .type = QStringLiteral("kh"),
                    .caption = QStringLiteral("应收款管理"),
                    .word = QStringLiteral("应收"),
                    .doneWord = QStringLiteral("已收"),
                    .payWord = QStringLiteral("收款方式"),
                    .zeroBox = QStringLiteral("期末应收为零的客户不显示"),
                    .allBox = QStringLiteral("所有客户"),
                    .note = QStringLiteral("说明：期末应收为负数表示该客户在我方存有货品的预付款。"),
                    .documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                                   QStringLiteral("spxs")},
                                  {QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}}},
                    .detailTemplate = QStringLiteral("yskmxb"),
                    .detailDataset = QStringLiteral("yskmxb"),
                    .summaryTemplate = QStringLiteral("yskhzb"),
                    .summaryDataset = QStringLiteral("yskglhzb"),
                    .layoutKey = QStringLiteral("yskgl"),
                    .recalcCaption = QStringLiteral("重新计算应收款")};
    s.recalcText = {QStringLiteral("通常情况下不需要重新计算应收款，由于未知原因出现期末应收金"),
                    QStringLiteral("额与期初应收、本期应收、本期已收之间的计算值不一致时，可以"),
                    QStringLiteral("使用本功能重新计算期末应收金额。"),
                    QStringLiteral("此功能只用于期末应收金额与期初应收、本期应收、本期已收之间"),
                    QStringLiteral("的计算值不一致的情况。")};
    s.recalcQuestion = QStringLiteral("并且不可恢复。现在是否重新计算？");
    return s;
}

// Copies the customer side and replaces what differs. A field added to the descriptor must be set
// here too, or the supplier window shows the customer's value.
StatementSide suppliers()
{
    StatementSide s = customers();
    s.party = PartyType::Supplier;
    s.type = QStringLiteral("ghs");
    s.caption = QStringLiteral("应付款管理");
    s.word = QStringLiteral("应付");
    s.doneWord = QStringLiteral("已付");
    s.payWord = QStringLiteral("付款方式");
    s.zeroBox = QStringLiteral("期末应付为零的供货商不显示");
    s.allBox = QStringLiteral("所有供货商");
    s.note = QStringLiteral("说明：期末应付为负数表示我方在该供货商那里有预存款。");
    // The first entry of each document is its number prefix, by which tradeDocument recognises the
    // rows that have goods lines.
    s.documents = {{QStringLiteral("CJ"), QStringLiteral("CJ"), &cgjhTemplate, {}, QStringLiteral("cgjh"),
                    QStringLiteral("cgjh")},
                   {QStringLiteral("CT"), QStringLiteral("CT"), &cgthTemplate, {}, QStringLiteral("cgth"), {}}};
    s.detailTemplate = s.detailDataset = QStringLiteral("yfkmxb");
    s.summaryTemplate = QStringLiteral("yfkhzb");
    s.summaryDataset = QStringLiteral("yfkglhzb");
    s.layoutKey = QStringLiteral("yfkgl");
    s.recalcCaption = QStringLiteral("重新计算应付款");
    // The explanation is reused by swapping the two terms line by line. That works while neither
    // term is split across a line end, so keep this in mind when rewrapping the customer text.
    for (QString& line : s.recalcText)
        line.replace(QStringLiteral("应收"), QStringLiteral("应付")).replace(QStringLiteral("已收"), QStringLiteral("已付"));
    s.recalcQuestion = QStringLiteral("重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？");
    return s;
}

// The ledger row of the side (:t) holding the party's balance up to a
// bound ("<:d1", "<=:d2"): the latest k_rq within it, the highest id of
// that k_rq.
QString lastRowBefore(const QString& partyColumn, const QString& bound)
{
    // Yields SQL text, not a value: a subquery giving one ledger id, or null when the party has no
    // row within the bound. Comparing an id with that null matches nothing, so such a party simply
    // drops out. If rows 7 and 9 share the latest k_rq, 9 is taken.
    return QStringLiteral("(select x.id from jxc_ysyfk x where x.k_type=:t and x.k_ghskh=%1 and x.k_rq%2 "
                          "order by x.k_rq desc,x.id desc limit 1)")
        .arg(partyColumn, bound);
}

// A closing balance is drawn in red unless it is zero (to the ledger's six
// decimals, so that a sum's rounding noise stays plain).
std::function<QColor(const db::Dataset&, int)> redWhenNotZero(const QString& field)
{
    // The field name is captured by value, since the grid keeps the function long after this call.
    // A remainder of 0.0000004 scales to 0.4, rounds to 0 and stays plain, whereas 0.000001 scales
    // to 1 and turns red. A missing field gives no colour.
    return [field](const db::Dataset& ds, int row) {
        const int f = ds.fieldIndex(field);
        return f >= 0 && qRound64(ds.value(row, f).toDouble() * 1e6) != 0 ? QColor(Qt::red) : QColor();
    };
}
}  // namespace

// Both descriptors are built on the first call and live until the program ends, so the reference
// stays valid. Any type other than Supplier gets the customer side.
const StatementSide& StatementSide::of(PartyType party)
{
    static const StatementSide c = customers(), s = suppliers();
    return party == PartyType::Supplier ? s : c;
}

TF_Statement::TF_Statement(const StatementSide& side, QWidget* parent)
    : QDialog(parent), m_side(side), m_party(partySourceOf(side.party))
{
    // Builds both views at once, the detail panel and the summary panel, and lets the radio
    // buttons choose which is visible. The picker and the recalculation dialog come after the
    // filter row because they use its widgets.
    setWindowTitle(side.caption);
    const QString noun = m_party.noun;
    auto* v = new QVBoxLayout(this);
    addButtonRow(v, this,
                 {{&btn_ChaKan, "btn_ChaKan", QStringLiteral("查看单据"), [this] { btn_ChaKanClick(); }},
                  {&btn_Cxjs, "btn_Cxjs", QStringLiteral("重新计算"), [this] { btn_CxjsClick(); }},
                  {&btn_Export, "btn_Export", QStringLiteral("导出"), [this] { btn_ExportClick(); }},
                  {&btn_Prin, "btn_Prin", QStringLiteral("打印"), [this] { btn_PrinClick(); }},
                  {&btn_Exit, "btn_Exit", QStringLiteral("退出"), [this] { close(); }}});

    auto* f1 = new QHBoxLayout;
    // The row object is temporary; the window keeps the pointers to its widgets.
    const ListFilterRow r(f1, m_party.noun, this, [this] { btnSearch1Click(); });
    tdate11 = r.from;
    tdate12 = r.to;
    btnMenu1 = r.menuButton;
    tKhName1 = r.party;
    btnGhsSele = r.picker;
    tkey = r.key;
    f1->addWidget(new QLabel(QStringLiteral("经办人：")));
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    f1->addWidget(comUser);
    f1->addStretch();
    v->addLayout(f1);
    auto* f2 = new QHBoxLayout;
    rMxb = new QRadioButton(QStringLiteral("明细表"));
    rMxb->setObjectName(QStringLiteral("rMxb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"));
    rHzb->setObjectName(QStringLiteral("rHzb"));
    chkZero = new QCheckBox(side.zeroBox);
    chkZero->setObjectName(QStringLiteral("chkZero"));
    chkAll = new QCheckBox(side.allBox);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    btnSearch1 = namedButton(QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"), this);
    for (QWidget* w : {static_cast<QWidget*>(rMxb), static_cast<QWidget*>(rHzb), static_cast<QWidget*>(chkZero),
                       static_cast<QWidget*>(chkAll), static_cast<QWidget*>(btnSearch1)})
        f2->addWidget(w);
    f2->addStretch();
    v->addLayout(f2);

    const QString w = side.word;
    RzPanel_Mx = new QFrame;
    RzPanel_Mx->setObjectName(QStringLiteral("RzPanel_Mx"));
    auto* mx = new QVBoxLayout(RzPanel_Mx);
    mx->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    addColumns(cxGrid1, {{noun + QStringLiteral("编号"), QStringLiteral("k_ghskh"), 80},
                         {noun + QStringLiteral("名称"), m_party.name, 150},
                         {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                         {QStringLiteral("开单日期"), QStringLiteral("k_rq"), 90},
                         {side.payWord, QStringLiteral("k_fkfs"), 80},
                         {QStringLiteral("单据类型"), QStringLiteral("k_djtxt"), 90},
                         {QStringLiteral("期初") + w, QStringLiteral("k_qcje"), 90},
                         {QStringLiteral("本期") + w, QStringLiteral("k_yfje"), 90},
                         {QStringLiteral("本期") + side.doneWord, QStringLiteral("k_sfje"), 90},
                         {QStringLiteral("期末") + w, QStringLiteral("k_ljje"), 90},
                         {QStringLiteral("经办人"), QStringLiteral("u_name"), 70},
                         {QStringLiteral("备注"), QStringLiteral("k_note"), 160}});
    // This and the other datasets belong to the data module, so their content is shared with
    // whatever else opens them.
    cxGrid1->setDataset(&F_DataModule->Q_Ysk);
    cxGrid1->setRowColour(redWhenNotZero(QStringLiteral("k_ljje")), QStringLiteral("k_ljje"));
    mx->addWidget(cxGrid1, 3);
    auto* lines = new QFrame;
    lines->setObjectName(QStringLiteral("RzPanel_Bott1"));
    auto* lv = new QVBoxLayout(lines);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    lh->addWidget(new QLabel(QStringLiteral("单据详细信息：")));
    ghsname = new QLabel;
    ghsname->setObjectName(QStringLiteral("ghsname"));
    lh->addWidget(ghsname);
    lh->addStretch();
    lv->addLayout(lh);
    cxGrid3 = new DataGrid;
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    const DocColumn model{QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
        colour{QStringLiteral("颜色"), QStringLiteral("color_name"), 60};
    // The columns common to both sides. Model and colour are left out here because their place
    // differs.
    QList<DocColumn> lineCols{{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90},
                              {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                              {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
                              {QStringLiteral("打折率"), QStringLiteral("gl_dzl"), 60},
                              {QStringLiteral("数量"), QStringLiteral("gl_sl"), 70},
                              {QStringLiteral("单价"), QStringLiteral("gl_dj"), 80},
                              {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 90},
                              {QStringLiteral("操作员"), QStringLiteral("a_name"), 70}};
    // the purchase side lists model (规格型号) and colour after the amounts
    const int at = side.party == PartyType::Supplier ? 7 : 2;
    // Customers get the two at positions 2 and 3, right after the goods name. Suppliers get them
    // at 7 and 8, after the total and before the operator. The second insertion counts on the
    // first having shifted the rest.
    lineCols.insert(at, model);
    lineCols.insert(at + 1, colour);
    addColumns(cxGrid3, lineCols);
    if (side.party == PartyType::Supplier)
        cxGrid3->setDisplayFormat(QStringLiteral("gl_dzl"), rateFormat());
    cxGrid3->setDataset(&F_DataModule->Q_Jhsp2);
    lv->addWidget(cxGrid3);
    mx->addWidget(lines, 2);
    v->addWidget(RzPanel_Mx, 1);

    RzPanel_Hz = new QFrame;
    RzPanel_Hz->setObjectName(QStringLiteral("RzPanel_Hz"));
    auto* hz = new QVBoxLayout(RzPanel_Hz);
    hz->setContentsMargins(0, 0, 0, 0);
    cxGrid2 = new DataGrid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    addColumns(cxGrid2, {{noun + QStringLiteral("编号"), QStringLiteral("k_ghskh"), 90},
                         {noun + QStringLiteral("名称"), m_party.name, 180},
                         {QStringLiteral("期初") + w, QStringLiteral("qcje"), 100},
                         {QStringLiteral("本期") + w, QStringLiteral("yfje"), 100},
                         {QStringLiteral("本期") + side.doneWord, QStringLiteral("sfje"), 100},
                         {QStringLiteral("期末") + w, QStringLiteral("wfje"), 100}});
    cxGrid2->setDataset(&F_DataModule->Q_Yskhz);
    cxGrid2->setRowColour(redWhenNotZero(QStringLiteral("wfje")), QStringLiteral("wfje"));
    hz->addWidget(cxGrid2);
    v->addWidget(RzPanel_Hz, 1);
    auto* note = new QLabel(side.note);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    v->addWidget(note);

    pick = new PartyPick(m_party, this, tKhName1, btnGhsSele, [this] { btnSearch1Click(); });
    finder = pick->finder;
    // Created after m_party and the side are set, as its constructor takes its captions from this
    // window.
    recalc = new TF_BalanceRecalc(this);
    resize(1100, 640);

    connect(btnSearch1, &QPushButton::clicked, this, &TF_Statement::btnSearch1Click);
    // These connections use clicked, which Qt sends for the user's action and not for setChecked.
    // The code can therefore set the buttons and boxes in FormActivate and showDetailView without
    // starting extra searches.
    connect(rMxb, &QRadioButton::clicked, this, [this] { showDetailView(true); });
    connect(rHzb, &QRadioButton::clicked, this, [this] { showDetailView(false); });
    connect(chkZero, &QCheckBox::clicked, this, &TF_Statement::btnSearch1Click);
    connect(chkAll, &QCheckBox::clicked, this, &TF_Statement::btnSearch1Click);
    // Keeps the goods lines in step with the ledger. The test spares loading lines while the
    // summary is in view.
    connect(&F_DataModule->Q_Ysk, &db::Dataset::changed, this, [this] {
        if (RzPanel_Mx->isVisible() || rMxb->isChecked())
            setDjxxList();
    });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &TF_Statement::btn_ChaKanClick);
    // the detail grid's layout: first the hint, then the layout stored
    btnRDybj = addLayoutItem(gridMenu(cxGrid1, this), m_side.layoutKey, cxGrid1);
}

// Puts every filter back to its opening value, shows the detail view and runs the first search.
// The handler list must be filled and set before that search, because filters() and values() read
// its current key.
void TF_Statement::FormActivate()
{
    pick->reset();
    fillKeyedComboWhereFirst(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                             QStringLiteral("id"), QStringLiteral("where u_jy=0"), QStringLiteral("所有经办人"));
    // The first entry is the one for all handlers.
    comUser->setCurrentIndex(0);
    setThisMonth(tdate11, tdate12);
    tkey->clear();
    loadGridLayout(m_side.layoutKey, cxGrid1);
    chkZero->setChecked(false);
    chkAll->setChecked(false);
    // Setting the button sends no clicked signal, so the panels are switched by hand below.
    rMxb->setChecked(true);
    RzPanel_Hz->hide();
    RzPanel_Mx->show();
    // Parties without movement can be added to the summary alone, so the box is hidden in the
    // detail view.
    chkAll->hide();
    btnSearch1Click();
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje", "k_ljje"})
        setMoneyColumn(cxGrid1, QLatin1String(f));
    // The closing balance k_ljje is formatted as money but gets no total, being a running figure
    // on each row. The summary grid below does total wfje, as each party has one row there.
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje"})
        setAmountSummary(cxGrid1, QLatin1String(f));
    cxGrid1->setSummary(QStringLiteral("k_ghskh"), Summary::Count, QStringLiteral("记录数：0"));
    for (const char* f : {"qcje", "yfje", "sfje", "wfje"}) {
        setMoneyColumn(cxGrid2, QLatin1String(f));
        setAmountSummary(cxGrid2, QLatin1String(f));
    }
    cxGrid2->setSummary(QStringLiteral("k_ghskh"), Summary::Count, QStringLiteral("记录数：0"));
    setMoneyColumn(cxGrid3, QStringLiteral("gl_dj"));
    setMoneyColumn(cxGrid3, QStringLiteral("gl_zje"));
    setQtyColumn(cxGrid3, QStringLiteral("gl_sl"));
    setQtySummary(cxGrid3, QStringLiteral("gl_sl"));
    setAmountSummary(cxGrid3, QStringLiteral("gl_zje"));
    cxGrid3->setSummary(QStringLiteral("g_sn"), Summary::Count, QStringLiteral("记录数：0"));
}

bool TF_Statement::partyChosen() const { return pick->chosen(); }

// Gathers the choices that change the shape of the SQL, as opposed to values(), which supplies
// what is bound. Both SQL builders start from it, so they read the handler and the text filter in
// the same way.
TF_Statement::Filters TF_Statement::filters() const
{
    Filters f;
    // Key -1 stands for all handlers, and no condition on u_sn is added then.
    f.allHandlers = keyedcombo::currentKey(comUser) == QLatin1String("-1");
    // Tested after cleaning, so text that sanitizeSql reduces to nothing does not add a condition
    // that would match every row.
    f.key = !sanitizeSql(tkey->text().trimmed()).isEmpty();
    // Customers bring telephone and address along with the name. The columns go into both halves
    // of each union, which must agree in number and order.
    f.partyCols = m_party.type == PartyType::Customer ? QStringLiteral("b.kh_name,b.kh_tele,b.kh_address")
                                                      : QStringLiteral("b.ghs_name");
    return f;
}

// One set of values for both statements. Some names are absent from a given text: the summary has
// no :opening, and :u, :party and :key appear only when their filter is on. A new placeholder in
// either SQL needs its value here.
db::Params TF_Statement::values() const
{
    return db::Params::of({{"t", m_side.type},
                           {"d1", tdate11->date().toString(kDay)},
                           {"d2", tdate12->date().toString(kDay) + QStringLiteral(" 23:59:59")},
                           {"u", keyedcombo::currentKey(comUser)},
                           {"party", *m_party.current},
                           {"key", QStringLiteral("%") + sanitizeSql(tkey->text().trimmed()) + QStringLiteral("%")},
                           {"opening", QStringLiteral("期初") + m_side.word}});
}

// Builds the ledger as a union of two row kinds, opening balances and the period's entries. Their
// columns are matched by position, so a column added to one half must be added to the other at the
// same place.
QString TF_Statement::detailSql() const
{
    const Filters f = filters();
    const PartySource& p = m_party;
    // Each party's opening row, then its rows of the period, merged in the
    // parties' code order: party by party down the party table's code
    // index, each party's rows of the period sought on the statement index
    // (k_party), so the first screenful needs the first parties alone, not
    // the period sorted, and a quiet period no walk of every party's rows.
    QString sql;
    // The balance taken from the ledger is the party's and not one handler's, so the opening row
    // is left out when a handler is chosen.
    if (f.allHandlers) {
        // The last ledger row before the period is turned into an opening row: its closing balance
        // k_ljje serves as both opening and closing, the movements are 0, and the date is set to
        // d1. The empty document number keeps the row from being taken for a trade document.
        // Parties with no earlier row get none.
        sql += QStringLiteral("select a.id as id,a.k_ghskh,'' as a_name,'' as u_sn,'' as u_name,:opening as k_fkfs,0 as k_sfje,"
                              "0 as k_yhje,a.k_ljje as k_qcje,a.k_ljje,0 as k_yfje,'' as k_type,:opening as k_djlx,"
                              ":opening as k_djtxt,'' as k_note,'' as k_flag,:d1 as k_rq,'' as gl_djh,%1,1 as dsort,"
                              "b.%5 as k_party from %2 b,jxc_ysyfk a where b.%3=0 and a.id=%4 ")
                   .arg(f.partyCols, p.table, p.forbid, lastRowBefore(QStringLiteral("b.") + p.code, QStringLiteral("<:d1")),
                        p.code);
        if (partyChosen())
            sql += QStringLiteral(" and b.%1=:party ").arg(p.code);
        if (chkZero->isChecked())
            sql += QStringLiteral(" and a.k_ljje<>0 ");
        // Plain union would compare all rows to remove duplicates; the two halves differ in dsort,
        // so there are none to remove.
        sql += QStringLiteral(" union all ");
    }
    // The tables stand in the order of the walk described above, parties, then ledger, then users,
    // and the where clause holds the conditions that link them.
    sql += QStringLiteral("select a.id as id,a.k_ghskh,a.a_name,a.u_sn,c.u_name,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,"
                          "a.k_yfje,a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,%1,2 as dsort,"
                          "b.%3 as k_party from %2 b cross join jxc_ysyfk a cross join jxc_user c where a.k_ghskh=b.%3 "
                          "and b.%4=0 and a.u_sn=c.u_sn and a.k_type=:t and a.k_rq>=:d1 and a.k_rq<=:d2 ")
               .arg(f.partyCols, p.table, p.code, p.forbid);
    if (!f.allHandlers)
        sql += QStringLiteral(" and a.u_sn=:u ");
    if (partyChosen())
        sql += QStringLiteral(" and a.k_ghskh=:party ");
    if (f.key)
        sql += QStringLiteral(" and (a.gl_djh like :key or a.k_note like :key) ");
    // The test looks at the party's balance at the end of the period, not at the row's own.
    // Entries leaving 50 and then 0 are both hidden, as the party ends at zero, and entries
    // leaving 0 and then 50 are both kept.
    if (chkZero->isChecked())
        sql += QStringLiteral(" and (select y.k_ljje from jxc_ysyfk y where y.id=%1)<>0 ")
                   .arg(lastRowBefore(QStringLiteral("a.k_ghskh"), QStringLiteral("<=:d2")));
    // Within a party the opening row must lead. It carries the bare day d1, so an entry dated d1
    // without a time ties with it, and dsort 1 against 2 settles the tie. The id then keeps
    // entries of equal date in the order of their numbers.
    sql += QStringLiteral(" order by k_party,k_rq,dsort,id");
    return sql;
}

// Builds one row per party from text fragments: the opening balance, the period's rows and the
// filters. The fragments refer to the outer party row through b, so they work only inside a query
// that names the party table so.
QString TF_Statement::summarySql() const
{
    const Filters f = filters();
    const PartySource& p = m_party;
    // Empty fragments stand for filters that are off, which lets the statement below have one form
    // for all cases.
    const QString party = partyChosen() ? QStringLiteral(" and b.%1=:party ").arg(p.code) : QString();
    // The column has no alias because the fragment is used in subqueries that read jxc_ysyfk
    // alone.
    const QString byHandler = f.allHandlers ? QString() : QStringLiteral(" and u_sn=:u ");
    const QString code = QStringLiteral("b.") + p.code;
    // The opening balance: the last row of the latest date before d1 (that
    // date found among the handler's rows when one is chosen).
    const QString opening =
        QStringLiteral("coalesce((select x.k_ljje from jxc_ysyfk x where x.k_type=:t and x.k_ghskh=%2 and "
                       "x.k_rq=(select max(k_rq) from jxc_ysyfk where k_type=:t and k_ghskh=%2 and k_rq<:d1%1) "
                       "order by x.id desc limit 1),0)")
            .arg(byHandler, code);
    // The parties in code order, each with its rows of the period summed
    // down the party index: the first screenful needs the first parties
    // only, not the period grouped.
    QString rows = QStringLiteral("from jxc_ysyfk where k_type=:t and k_ghskh=%1 and k_rq>=:d1 and k_rq<=:d2 %2")
                       .arg(code, byHandler);
    if (f.key)
        rows += QStringLiteral(" and (gl_djh like :key or k_note like :key) ");
    // The fragment rows is used three times, for the two sums and for the exists test, so a party
    // is listed exactly when there are entries to sum. The closing balance is computed, not read:
    // an opening of 100, 50 added and 30 settled give 100 + 50 - 30 = 120.
    QString sql = QStringLiteral("select * from (select %1,%2 as k_ghskh,yfje,sfje,qcje,yfje+qcje-sfje as wfje from "
                                 "(select b.*,(select sum(k_yfje) %3) as yfje,(select sum(k_sfje) %3) as sfje,%4 as qcje "
                                 "from %5 b where b.%6=0 %7 and exists (select 1 %3)) b")
                      .arg(f.partyCols, code, rows, opening, p.table, p.forbid, party);
    // Adds the parties that had a balance before the period but no entry in it; their closing
    // balance equals the opening one. The not exists test is what keeps a party from appearing in
    // both halves. With a handler chosen this part is left out.
    if (f.allHandlers && chkAll->isChecked()) {
        sql += QStringLiteral(" union select %1,b.%2 as k_ghskh,0 as yfje,0 as sfje,a.k_ljje as qcje,a.k_ljje as wfje "
                              "from %3 b,jxc_ysyfk a where a.id=%4 and not exists (select 1 from jxc_ysyfk z where "
                              "z.k_type=:t and z.k_ghskh=b.%2 and z.k_rq>=:d1 and z.k_rq<=:d2)")
                   .arg(f.partyCols, p.code, p.table, lastRowBefore(QStringLiteral("b.") + p.code, QStringLiteral("<:d1")));
        if (partyChosen())
            sql += QStringLiteral(" and b.%1=:party ").arg(p.code);
    }
    sql += QStringLiteral(") DERIVEDTBL");
    // Applied outside the union, where wfje is an ordinary column, so that it covers both halves.
    if (chkZero->isChecked())
        sql += QStringLiteral(" where wfje<>0");
    sql += QStringLiteral(" order by k_ghskh");
    return sql;
}

// Refreshes the view in use and leaves the other dataset as it was, which is why switching views
// has to search again. A period that is not accepted changes nothing.
void TF_Statement::btnSearch1Click()
{
    if (!periodAccepted(tdate11->date(), tdate12->date()))
        return;
    if (rMxb->isChecked()) {
        openBound(F_DataModule->Q_Ysk, detailSql(), values());
        // Loads the lines for the row the new result starts on, or clears them if that row has
        // none.
        setDjxxList();
        cxGrid1->view()->setFocus();
    } else {
        openBound(F_DataModule->Q_Yskhz, summarySql(), values());
    }
}

// Sets buttons, panels and the all-parties box together so they cannot disagree, then searches to
// fill the view just shown. The box is cleared at each switch, so the summary starts with the
// parties that had entries.
void TF_Statement::showDetailView(bool detail)
{
    rMxb->setChecked(detail);
    rHzb->setChecked(!detail);
    RzPanel_Mx->setVisible(detail);
    RzPanel_Hz->setVisible(!detail);
    chkAll->setChecked(false);
    chkAll->setVisible(!detail);
    btnSearch1Click();
}

// Returns the current ledger row's document number if its first two letters, in either case, are
// one of the side's trade prefixes. On the customer side a number starting with XS or XT passes.
// Opening rows, whose number is empty, and documents with other prefixes give an empty result, as
// does a closed or empty ledger.
QString TF_Statement::tradeDocument() const
{
    db::Dataset& q = F_DataModule->Q_Ysk;
    const QString number = q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("gl_djh")).asString() : QString();
    const QString prefix = number.left(2).toUpper();
    for (const StatDocument& d : m_side.documents)
        if (d.prefix == prefix)
            return number;
    return {};
}

// Shows the goods lines of the current ledger row. It runs after a search and when the ledger
// reports a change, so it must cope with there being no row.
void TF_Statement::setDjxxList()
{
    ghsname->clear();
    db::Dataset& lines = F_DataModule->Q_Jhsp2;
    const QString number = tradeDocument();
    if (number.isEmpty()) {
        // Without a trade document the lines are closed, so those of the previous row do not
        // remain under a row they do not belong to.
        lines.close();
        return;
    }
    ghsname->setText(number + QStringLiteral("  ") + F_DataModule->Q_Ysk.fieldByName(m_party.name).asString());
    openBound(lines, QStringLiteral("select * from jxc_goodslist where gl_djh=:n order by id "),
              db::Params::of({{"n", number}}));
}

void TF_Statement::btn_ChaKanClick()
{
    // A summary row stands for a party and not a document, so there is nothing to open in that
    // view.
    const QString number = rMxb->isChecked() ? tradeDocument() : QString();
    if (number.isEmpty())
        return;
    report::Report r;
    previewDocument(m_side.documents, number, r);
}

void TF_Statement::btn_CxjsClick()
{
    // The dialog is accepted after balances were recalculated; leaving it any other way needs no
    // new search.
    if (Forms::showModal(recalc) == QDialog::Accepted)
        btnSearch1Click();
}

// Prints the rows loaded in the view in use, each view having its own template and dataset name.
// The report reads the dataset through a pointer, so it must stay open until the preview returns.
void TF_Statement::btn_PrinClick()
{
    const bool detail = rMxb->isChecked();
    db::Dataset& q = detail ? F_DataModule->Q_Ysk : F_DataModule->Q_Yskhz;
    if (!q.active() || q.isEmpty())
        return;
    report::Report r;
    if (!openListReport(r, detail ? m_side.detailTemplate : m_side.summaryTemplate, &q,
                        detail ? m_side.detailDataset : m_side.summaryDataset))
        return;
    r.setVariable(QStringLiteral("date1"), reportText(tdate11->date().toString(kDay)));
    r.setVariable(QStringLiteral("date2"), reportText(tdate12->date().toString(kDay)));
    r.showPreview();
}

void TF_Statement::btn_ExportClick() { gridexport::exportGrid(rMxb->isChecked() ? *cxGrid1 : *cxGrid2); }

void TF_Statement::btnGhsSeleClick() { pick->open(); }

void TF_Statement::btnPartyOKClick() { pick->confirm(); }

void TF_Statement::keyPressEvent(QKeyEvent* e)
{
    // The party picker gets the key first; the dialog handles what is left over, such as Esc.
    if (!pick->key(e))
        QDialog::keyPressEvent(e);
}

// --- balance recalculation -------------------------------------------------

TF_BalanceRecalc::TF_BalanceRecalc(TF_Statement* window) : QDialog(window), m_window(window)
{
    // The parent window is also the source of all data here: captions and texts come from its
    // side, the party and start date from its filter widgets.
    const StatementSide& s = window->side();
    setWindowTitle(s.recalcCaption);
    setObjectName(s.party == PartyType::Supplier ? QStringLiteral("TF_Yfkgl_Js") : QStringLiteral("TF_Yskgl_Js"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(window->partySource().noun + QStringLiteral("名称：")), 0, 0);
    ghsname = new QLabel;
    ghsname->setObjectName(QStringLiteral("ghsname"));
    g->addWidget(ghsname, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开始计算日期：")), 1, 0);
    ksrq = new QLabel;
    ksrq->setObjectName(QStringLiteral("ksrq"));
    g->addWidget(ksrq, 1, 1);
    v->addLayout(g);
    auto* box = new QGroupBox(s.recalcCaption + QStringLiteral("说明"));
    auto* bv = new QVBoxLayout(box);
    bv->addWidget(new QLabel(QStringLiteral("说明：")));
    bv->addWidget(new QLabel(s.recalcText.join('\n')));
    v->addWidget(box);
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnSave = namedButton(QStringLiteral("btnSave"), QStringLiteral("确定(F5)"), this);
    btnExit = namedButton(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), this);
    h->addWidget(btnSave);
    h->addWidget(btnExit);
    v->addLayout(h);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
}

// Copies the window's present filters into the labels. It must have run before btnSaveClick, which
// takes the start date from the ksrq label. An empty party box is shown as all parties.
void TF_BalanceRecalc::FormActivate()
{
    const QString name = m_window->tKhName1->text().trimmed();
    ghsname->setText(name.isEmpty() ? m_window->side().allBox : name);
    ksrq->setText(m_window->tdate11->date().toString(kDay));
}

// Checks the party, asks for confirmation and recalculates. A party that does not fit leaves the
// dialog open, while a no to the question closes it as rejected.
bool TF_BalanceRecalc::btnSaveClick()
{
    const PartySource& p = m_window->partySource();
    const QString name = m_window->tKhName1->text().trimmed();
    // Stays empty when no name is entered, matching the all-parties text that FormActivate shows
    // in that case.
    QStringList codes;
    if (!name.isEmpty()) {
        // A typed name stands for a party only once it was chosen from the
        // list: the code chosen last must be that party.
        const QString code = *p.current;
        const QString chosen = code.isEmpty() ? QString() : partyNameOf(p, code);
        // If party A was picked and the box was then overwritten with B, the code still means A;
        // the names differ and the run is refused instead of recalculating A. Both names are
        // trimmed, so surrounding spaces do not count as a difference.
        if (code.isEmpty() || chosen.trimmed() != name) {
            Ui::get().notice(QStringLiteral("请从%1列表中选择%1，再重新计算！").arg(p.noun));
            return false;
        }
        codes << code;
    }
    if (!Ui::get().ask(m_window->side().recalcQuestion)) {
        reject();
        return false;
    }
    // The start is the date shown in the dialog, which is the day the operator confirmed.
    registers::recalcParties(m_window->side().type, codes, ksrq->text());
    Ui::get().notice(QStringLiteral("重新计算完成！"));
    accept();
    return true;
}
