#pragma once
// The list and statistics window frame: period, party, class, key,
// warehouse and handler filters, a result grid per view with footer totals,
// the document-kind filter, "查看单据", print and export. A window is a
// StatDesc (its views, its switches and its few hooks); the frame does the
// rest.
//
// Usage (a window of its own class, registered by class name):
//
//   StatDesc d;
//   d.caption = "入库统计表";
//   d.party = StatDesc::Supplier;            // party picker: suppliers + departments
//   d.classPicker = true;                    // goods-class tree
//   d.money = StatDesc::CostRight;           // Money/Price columns and print need showCostRight
//   StatView v;
//   v.list = &F_DataModule->Q_Rktj;
//   v.sql = [](const StatFilter& f) {        // the statement; bind :d1 :d2 :key :party :cls :ck :user
//       return "select a.* from jxc_goodslist a,jxc_ckxx b where a.ck_sn=b.ck_sn"
//              " and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2" + f.restriction("b") + " order by a.gl_kdrq desc,a.id";
//   };
//   v.columns = {{"单据号", "gl_djh", 110, DocColumn::Text, DocColumn::NoFooter, "记录数："}, ...};
//   v.report = "rktjb";                      // report\rktjb.fr3, dataset "rktjb"
//   d.views = {v};
//   d.kinds = {{"所有单据(&X)", ""}, {"采购入库单(&Y)", "cj"}};   // 数据过滤 menu
//   d.documents = {{"CJ", "CJ", &cgjhTemplate, {}, "cgjh", "cgjh"}};  // 查看单据
//   class TF_Rktj : public TF_StatWindow { public: TF_Rktj() : TF_StatWindow(desc()) {} };
//
// Several views: each view is a radio button above the grids, with its own
// grid, dataset, statement, report and layout key. Switches (StatSwitch)
// are check boxes the statement reads from StatFilter::on(name). Hooks:
// StatDesc::extend (add buttons or widgets once, at construction),
// activated (after the frame's activation), afterQuery, printVariables.
// Windows of several pages put one StatPanel on each tab.
#include "coreui/gridtools.h"
#include "coreui/periodmenu.h"
#include "platform/report/report.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class DataGrid;
namespace db { class Dataset; }

// A date box of the lists and query pages ("yyyy-MM-dd", calendar).
QDateEdit* dateBox(const QString& name);

// What the operator chose, as a statement reads it. Texts are cleaned with
// sanitizeSql; the frame binds them by name where the statement names them:
// :d1 first day, :d2 last day + " 23:59:59" (:day the last day alone),
// :key "%<key>%" (:word the key alone), :party partySn(), :cls classCode + "%", :ck warehouse,
// :user "%<handler>%", :u the handler's code, :opwh "%<operator>%" (see
// restriction).
struct StatFilter {
    QString date1, date2;     // "yyyy-MM-dd"
    QString partyCode;        // as picked: suppliers and customers by code, departments "d" + de_sn
    QString classCode;        // gc_sn of the chosen class; empty for the root
    QString key;              // cleaned goods key
    QString warehouse;        // ck_sn; empty for all
    QString warehouseName;
    bool noWarehouse = false;  // a warehouse combo without any item (an operator allowed in none)
    QString handler;          // handler name; empty for all
    QString handlerCode;      // his code (:u); empty for all
    QMap<QString, bool> switches;
    int view = 0;

    bool hasParty() const { return !partyCode.isEmpty(); }
    bool department() const { return partyCode.startsWith(QLatin1Char('d')); }
    QString partySn() const { return department() ? partyCode.mid(1) : partyCode; }
    bool on(const QString& name) const { return switches.value(name); }
    // " and <alias>.ck_asn like :opwh " when the operator is held to his
    // warehouses (cs_cgyh "1", not the administrator role), else empty;
    // :opwh binds "%<operator>%" (operatorWarehouses()).
    static QString restriction(const QString& alias);
    static QString operatorWarehouses();
    static bool restricted();
};

// One view of a window: its grid, statement, columns and list report.
struct StatView {
    QString caption;                     // radio button; unused for a single view
    db::Dataset* list = nullptr;         // the result dataset
    std::function<QString(const StatFilter&)> sql;
    // the same rows as the footer adds them up, summing totalsFields
    // (db::Dataset::setTotalsSql), bound with the same values; empty or
    // answering "": sql itself
    std::function<QString(const StatFilter&)> totalsSql;
    QStringList totalsFields;
    // a column of totalsSql holding how many rows each of its rows stands
    // for (kept figures: docfigures::rowsField()); empty: one each
    QString totalsCount;
    // the list's marks for a drag into its middle worked out from counts
    // (db::Dataset::setMarksSql), bound with the same values; empty: a
    // pass over the list
    std::function<QString(const StatFilter&)> marksSql;
    // the list's rows turned round, for a list without a final order of
    // its own (db::Dataset::setReversedSql), bound with the same values;
    // empty: its last page is counted off from its start
    std::function<QString(const StatFilter&)> reversedSql;
    QList<DocColumn> columns;
    QString report;                      // list template without ".fr3"; empty: no print
    QString datasetName;                 // the name the template reads; report when empty
    QString numberField = QStringLiteral("gl_djh");   // 查看单据, 复制单据号; empty: none
    QString countField;                  // footer "记录数：<n>" under this column
    QString layoutKey;                   // Layout\<key>.ini; empty: none kept
};

// A check box of the filter row that the statement reads.
struct StatSwitch {
    QString name;                        // object name, key of StatFilter::switches
    QString caption;
    bool initial = false;
    bool requery = true;                 // a change runs the query (outside activation)
};

// An item of the 数据过滤 menu: rows whose gl_flag is the flag (contains it
// with StatDesc::kindLike); an empty flag shows every row.
struct StatKind {
    QString caption;
    QString flag;
};

// A document prefix "查看单据" opens: its print lines kind, template
// (the login-state name when templateName is set, else the fixed file),
// report variables kind and print-style chooser ("cgjh"/"spxs").
struct StatDocument {
    QString prefix;
    QString linesKind;
    const QString* templateName = nullptr;
    QString fixedTemplate;
    QString variablesKind;
    QString chooser;
    QString withoutCost;   // the template used instead without showCostRight; empty: the same
};
// Previews the document under the number by the first of the documents with
// its prefix: the print-style chooser when the parameters ask for it, the
// template, its lines and report variables. False when none has its prefix
// or the template does not load.
bool previewDocument(const QList<StatDocument>& documents, const QString& number, report::Report& report);

class StatPanel;

struct StatDesc {
    QString caption;
    enum Party { NoParty, Supplier, Customer } party = NoParty;
    QString partyLabel;                  // "供货商/部门："
    bool classPicker = false;
    QString classLabel = QStringLiteral("商品类别：");
    QString classInitial = QStringLiteral("所有类别");
    QString keyLabel = QStringLiteral("商品信息：");   // empty: no key edit
    bool keyKept = true;                 // false: each activation empties the key edit
    bool warehouse = false;
    QString warehouseLabel = QStringLiteral("仓库：");
    bool warehouseAll = true;            // the "所有仓库" item (unless restricted)
    bool warehouseRequery = false;       // a change of warehouse runs the query
    bool handler = false;
    QString handlerLabel = QStringLiteral("经办人：");
    QString handlerAll = QStringLiteral("所有经办人");   // the first item, for all
    enum Period { Range, Day, NoPeriod } period = Range;
    QString periodLabel = QStringLiteral("查询时间：");
    // Money and Price columns, and the list print: ByKind by each column's
    // kind (print with both rights); CostRight with showCostRight; Both with
    // showCostRight and showPriceRight; Anyone: no right needed; KindFreePrint
    // the columns by their kind, the print without a right.
    enum Money { ByKind, CostRight, Both, Anyone, KindFreePrint } money = CostRight;
    QList<StatView> views;
    QList<StatSwitch> switches;
    QList<StatKind> kinds;
    bool kindLike = false;
    QList<StatDocument> documents;
    bool exportButton = true;
    bool printButton = true;

    // Hooks, each optional.
    std::function<void(StatPanel&)> extend;        // once, after the panel is built
    std::function<void(StatPanel&)> activated;     // after the frame's activation
    std::function<void(StatPanel&)> afterQuery;   // once the first rows are in
    std::function<void(StatPanel&, report::Report&)> printVariables;   // besides date1, date2
    std::function<QVariantMap()> values;           // more named values the statements bind
};

// The warehouses an operator may choose, by name with the key ck_sn:
// his own only when held to them (StatFilter::restricted), else all,
// after a "所有仓库" item (key "-1") when allItem; the first selected.
void fillOperatorWarehouses(QComboBox* combo, bool allItem = true);

// The goods class tree of the class picker. The tree lives with the goods
// windows; their subsystem hands the frame a maker at start.
struct ClassTreeMaker {
    std::function<QTreeWidget*(db::Dataset* classes)> make;
    std::function<void(QTreeWidget*)> rebuild;          // from the reopened dataset
    std::function<void(QTreeWidget*, int)> selectIndex; // select the n-th node and make its row current
};
void setClassTreeMaker(const ClassTreeMaker& maker);

// The filters, views and buttons of one list. TF_StatWindow holds one.
class StatPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatPanel(const StatDesc& desc, QWidget* parent = nullptr);
    const StatDesc& desc() const { return m_desc; }

    // button bar
    QHBoxLayout* buttonRow;              // hooks add their buttons here (before 退出)
    QPushButton *btn_ChaKan = nullptr, *btn_GuoLv = nullptr, *btn_Export = nullptr, *btn_Prin = nullptr,
                *btn_Exit = nullptr;
    QMenu* PopupMenu_Filter = nullptr;
    // filter rows
    QHBoxLayout *filterRow, *filterRow2;
    QDateEdit *tdate1 = nullptr, *tdate2 = nullptr;
    QToolButton* btnMenu = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QLineEdit* tGhsName = nullptr;
    QPushButton* btnGhsSele = nullptr;
    QFrame* partyPanel = nullptr;        // RzPanel_Ghs / RzPanelKh
    DataGrid* partyGrid = nullptr;
    QPushButton *btnPartyOk = nullptr, *btnPartyExit = nullptr;
    QLineEdit* tsplb = nullptr;
    QFrame* RzPanel_GClass = nullptr;
    QTreeWidget* DBTreeView = nullptr;
    QPushButton *btnOk2 = nullptr, *btnExit2 = nullptr;
    QLineEdit* tKey = nullptr;
    QComboBox* comCk = nullptr;
    QComboBox* comUser = nullptr;
    QMap<QString, QCheckBox*> switchBoxes;
    QPushButton* btnSearch2 = nullptr;
    QList<QRadioButton*> viewButtons;
    QList<DataGrid*> grids;              // one per view (cxGrid1, cxGrid2 ...)
    QMenu* gridPopup = nullptr;          // 复制单据号(&Z)

    report::Report frxReport1;   // documents
    report::Report frxReport2;   // the list

    int currentView() const;
    void selectView(int view);
    DataGrid* grid() const;              // the current view's
    db::Dataset* result() const;         // the current view's dataset
    // The filters as the statement reads them (the party as last picked).
    StatFilter filter() const;
    QString partyCode() const { return m_partyCode; }
    QString partyWord() const;           // the login-state code it mirrors

    // Activation: period to this month, party and class (and the key,
    // unless the window keeps it) cleared, lists
    // loaded, combos filled, formats and rights applied, query run.
    void activate();
    // 查询(F2): the list opened with its first page read off the window's
    // thread; afterQuery and queried() follow when it is in.
    void search();
    void setPeriod(const QString& item);
    // The period menu's item in the dates, nothing searched.
    void showPeriod(const QString& item);
    void filterKind(int item);           // 数据过滤
    void viewDocument();                 // 查看单据
    void exportList();                   // 导出
    void printList();                    // 打印
    // Picks a party as the picker's 确定 does, by code; false when not listed.
    bool pickParty(const QString& code);
    void showPartyPanel();
    void filterParties(const QString& text);
    void pickClass();                    // the class panel's 确定
    // Whether money columns and the list print are allowed by the rights.
    bool moneyAllowed() const;
    bool activating() const { return m_activating; }
    void applyFormats();
    // The statement of the current view as the query would run it, with
    // its bound values (the benchmark and the tests read it).
    QString statement(db::Dataset* into = nullptr) const;

signals:
    void queried();     // a search's first rows are in

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildFilters();
    void buildViews();
    void loadParties();
    void fillCombos();
    StatDesc m_desc;
    QString m_partyCode;
    bool m_activating = false;
};

// The modal window of one panel: keys F2 (query) and Esc (close), the
// panel's activation on show.
class TF_StatWindow : public QDialog {
    Q_OBJECT
public:
    explicit TF_StatWindow(const StatDesc& desc, QWidget* parent = nullptr);
    StatPanel* panel;
    Q_INVOKABLE virtual void FormActivate();
};
