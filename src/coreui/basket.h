#pragma once
#include "core/dockinds.h"
#include "core/docservice.h"
#include "coreui/gridtools.h"
#include "coreui/linedialog.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class CurrencyEdit;
class DataGrid;
class TF_DocFrame;
namespace db { class Dataset; }

// The columns of a kind's picker: its goods lists (the goods' columns and
// the warehouse's stock row, kc_sl and kc_cbj) and its basket (the basket
// view over the work rows, staged as docs::stagedRoles() lays them out).
struct PickerColumns {
    QList<DocColumn> goods, basket;
    // The kind's own; the purchase columns for a kind without its own.
    static PickerColumns of(const DocKindDef& k);
};

// The goods picker of the line-entry basket: the operator searches goods,
// collects them with price and quantity in the personal staging rows
// (jxc_tempspxf rows of the operator) and confirms; the window's kind then
// copies the rows into its document's line table.
class TF_BasketPicker : public QDialog {
    Q_OBJECT
public:
    // The basket view: the operator's (:op) work rows with their goods.
    static QString basketSql();
    struct Options {
        QString caption;
        bool defaultQuantity = true;   // tsl box
        bool filterBoxes = true;       // chkCk / chkGhs
        bool newGoodsButton = true;
        db::Dataset* goodsList = nullptr;   // Q_GoodsJh / Q_GoodsTh
        db::Dataset* classGoodsList = nullptr;   // Q_Goods2: the goods of the tree's class
        QString seleHint = QStringLiteral("把左侧选中的的商品添加到当前的采购单据上！--快捷键 F8");
        bool basketEditable = true;    // price and quantity typed into the basket grid
        // the columns of the goods lists and of the basket: the served
        // kind's (PickerColumns::of)
        PickerColumns columns = PickerColumns::of(dockinds::byKey(QStringLiteral("CJ")));
        // the document window served; its kind names the line table, the
        // line dialog and the keys of the entry and pending pages
        std::function<TF_DocFrame*()> frame;

        // The pickers whose goods go through the line dialog one by one:
        // no default quantity, filter boxes or new-goods button, and the
        // basket changed in the dialog only.
        static Options oneByOne(const QString& caption, const QString& seleHint, db::Dataset* goodsList,
                                db::Dataset* classGoodsList, const QString& kindKey,
                                std::function<TF_DocFrame*()> frame);
    };
    TF_BasketPicker(const Options& o, QWidget* parent = nullptr);

    QLineEdit* tkey;
    QLabel* Label5;
    CurrencyEdit* tsl = nullptr;
    QCheckBox* chkCk = nullptr;
    QCheckBox* chkGhs = nullptr;
    QTabWidget* cxTab;
    DataGrid* cxGridView;      // goods list (page cxTab1 "商品清单")
    // page cxTab2 "商品列表": a class tree (put into classTreeHost by the
    // window's kind, which also answers the selected class) beside the
    // goods of that class
    QWidget* cxTab2;
    QWidget* classTreeHost;
    DataGrid* cxGridGoods2View;
    std::function<QString()> currentClassSn;
    // The page shown: 0 the whole list, 1 the class page.
    int activePage() const;
    db::Dataset* activeGoods() const;
    DataGrid* activeGrid() const;
    // " and <alias>gc_sn=:gc" on the class page (openGoodsList binds the
    // class), else empty.
    QString classCondition(const QString& alias) const;
    DataGrid* cxGrid1View;     // basket
    QPushButton *btnSele, *btnAdd = nullptr, *btnModi, *btnDel, *btnOK, *btnCancel;
    // right-click menus: barPopupMenu on the goods grids (btnRSele),
    // barPopupMenu2 on the basket (btnRModi, btnRDel, btnRDelAll)
    QMenu *barPopupMenu, *barPopupMenu2;
    QAction *btnRSele, *btnRModi, *btnRDel, *btnRDelAll;
    // "r" after Enter in the search box, until the next key-up in a goods grid
    QString enterHandled;

    QString addGhsSn, addCkSn;

    // Takes the served document's warehouse and party (the pending head's
    // when a pending document is served) and reloads.
    Q_INVOKABLE virtual void FormActivate();
    // Reloads the goods list of the served document.
    virtual void loadGoods() = 0;
    virtual void btnSeleClick() = 0;
    // Adds the goods at once with the default quantity (cs_tmzdsc).
    virtual void AutoSelect() { btnSeleClick(); }
    // A double-click on a goods grid adds at once when cs_tmzdsc is on,
    // otherwise it picks as the add button does.
    void doubleClickAutoSelects();
    // Edits the selected basket row in the line dialog.
    virtual void btnModiClick();
    // Copies the basket into the served document's lines and closes.
    virtual void btnOKClick();
    // Whether a pending document (not the entry page's) is served.
    bool servesPending() const;
    // The number of the served document.
    QString servedNumber() const;
    // The date ("yyyy-MM-dd") of the served document.
    QString servedDate() const;
    // The line dialog in the mode for one goods (window: the kind's line
    // dialog unless given), then the basket again.
    void editInLineDialog(const QString& mode, const QString& goods, const QString& window = {});
    void hcjSx();
    // Enter in the search box: applies the search (cs_hcj) and moves to the goods.
    void tkeyEnter();
    // Enter in a goods grid; the kind decides what it does.
    virtual void goodsGridEnter() {}
    // Re-sorts the active goods list in the database by a column; the
    // column's header shows the order and the footer the fresh count.
    void sortGoods(const QString& field, bool descending);
    // After the kind (re)loaded the active list in its own order: no
    // header arrow, the footer's count.
    void goodsLoaded();
    // Wider, within the screen, when the goods list's columns need it.
    void widenToColumns();
    // The kind's footer of the active goods grid (its row count).
    virtual void showGoodsCount() {}
    // The ORDER BY expression of a goods column in the kind's statements.
    virtual QString sortExpression(const QString& field) const { return field; }
    // A price or quantity typed into a basket cell (ts_dj / ts_sl), read
    // as a line's cell of the kind is (readLineCell): refused, the row
    // keeps its figure.
    void setChange(docs::LineField field, const QString& text);
    void btnDelClick();
    void btnRDelAllClick();
    void openBasket();
    bool basketEmpty() const;
    // Closing with a non-empty basket asks; false keeps the picker open.
    bool FormClose();
    // The goods rows the operator selected in the list, in selection order.
    QList<int> selectedGoodsRows() const;
    // Price proposal of purchases (cs_cgdj), rounded to the money decimals.
    static double proposedPurchasePrice(const QString& goods, bool rounded = true);
    // Appends one staging row of the operator, its amount price × quantity
    // unless given (a total typed).
    void appendBasketRow(const QString& goods, double price, double qty, const QString& remark = {},
                         std::optional<double> amount = {});

    // The add button of the pickers that add many goods at once: with two
    // or more goods rows selected each is added with the default quantity
    // (above 0) and the basket shown again; otherwise the selected goods
    // goes to pickOne (the line dialog, as a rule).
    void pickSelected();
    // The quick add (cs_tmzdsc): the focused goods with the default quantity.
    void addFocused();
    // A question asked once in one pick: answer carries the reply to the
    // goods that follow ("1" no, "2" yes; empty asks).
    static bool askOnce(QString& answer, const QString& question);
    // Whether goods short of stock may be taken: the refusal is shown while
    // negative stock is forbidden (cs_kc off), else the question asked;
    // with an answer, once in one pick as askOnce.
    static bool mayGoShort(const QString& refusal, const QString& question = kShortQuestion);
    static bool mayGoShortOnce(QString& answer, const QString& refusal, const QString& question = kShortQuestion);
    static const QString kShortQuestion;   // "库存数量小于销售数量，销售后将产生负库存，继续销售吗?"

protected:
    // Opens the active goods list with the statement: :ck the served
    // warehouse, :g and :k the served party, bound where the statement
    // names them.
    void openGoodsList(const QString& sql);
    // pickSelected and addFocused: the answers of one pick are forgotten,
    // one goods row is added with the default quantity, one goods is picked.
    virtual void beginPick() {}
    virtual void addWithDefaultQuantity(db::Dataset& goodsRow) { Q_UNUSED(goodsRow) }
    virtual void pickOne(const QString& goods) { Q_UNUSED(goods) }
    // The default quantity is above 0 (refused with a message otherwise).
    bool defaultQuantityValid() const;

    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
    Options m_opt;
};
