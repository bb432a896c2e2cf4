#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class GoodsClassTree;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The goods list window "商品信息管理": the class tree on the left, the
// goods list with search, footer totals, copy/paste, disable, delete guard
// and picture pane on the right; printing and exports.
class TF_Spxxgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget* parent = nullptr);

    // class panel
    GoodsClassTree* DBTreeView;
    QLineEdit* tname;
    QPushButton* btnSearch;
    QMenu* classMenu;
    QAction *btnAdd, *btnRename, *btnDel, *btnMoveLevel;
    // list
    QLabel* lKey;
    QLineEdit* tkey;
    QPushButton* btnSearch2;
    QCheckBox* chkDisp;
    QCheckBox* chkPic;
    DataGrid* cxGrid;
    QLabel* Image_Pic;
    QPushButton *btnAdd2, *btnModi2, *btnDele2, *btnExport2, *btnImport2, *btn_Prin, *btn_Txm, *btnExit2,
        *btn_Export2;
    QMenu* listMenu;
    QAction *btnRModi, *btnRDel, *btnRCopy, *btnRPaste, *btnRModiLb, *btnRDeleLb, *btnRZdkc, *btnRForbid,
        *btnRForbidPl, *btnRModiJm, *btnRDispGoods, *btnRPfj, *btnRGdcbj, *btnRGdcbj2, *btnRPrinSele,
        *btnRPrinAll, *btnRPrinGoods, *btnRPic, *btnRDybj;

    QString liveFilter;        // key of the live search (footer total)
    bool copyMark = false;
    QString copiedId;

    void FormActivate();
    void FormClose();
    // classes
    void btnAddClick();
    void btnRenameClick();
    void DBTreeViewEdited(const QString& text);
    void btnDelClick();
    void btnMoveLevelClick();
    void prepareClassMenu();
    void tnameKeyPress(QChar key);
    void btnSearchClick();
    void reloadClasses(qint64 selectKey = 1);
    // list
    void DBTreeViewClick();
    // The goods of the class the tree selects, the key box cleared; reread:
    // the goods read again (a class renamed).
    void showClassGoods(bool reread = false);
    void tkeyChange();
    void tkeyReturn();
    void selectGoods();
    void filterGoods();
    void hcjSx();
    void chkDispClick();
    void sortBy(const QString& field, bool descending);
    void updateFooter();
    void reopenGoods();
    void btnAdd2Click();
    void btnModi2Click();
    void btnDele2Click();
    void btnRCopyClick();
    void btnRPasteClick();
    void btnRForbidClick(bool checked);
    void btnRForbidPlClick();
    void btnRGdcbjClick();
    void btnRGdcbj2Click();
    void btnRDispGoodsClick();
    void btnRDybjClick();
    void prepareListMenu();
    void cxGridViewCellClick();
    void chkPicClick();
    void btnRModiLbClick();
    void btnRDeleLbClick();
    void btnRZdkcClick();
    void btnRPfjClick();
    void btnRModiJmClick();
    void btnRPicClick();
    void btnImport2Click();
    void btn_TxmClick();
    // printing and exports
    void btnRPrinSeleClick();
    void btnRPrinAllClick();
    void btnRPrinGoodsClick();
    void btnExport2Click();
    void btn_Export2Click();

    // Selected goods ids in the grid's order of selection (focused row when none).
    QList<int> selectedRecNos() const;
    QString currentClassCode() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool hasRows() const;
    void addWhereKey(QString& sql, const QString& key, const QString& prefix);
    void setGdcbj(bool on);
    void openDialog(QDialog* d);
};
