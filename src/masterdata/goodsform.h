#pragma once
#include <QDialog>
#include <QString>

class CurrencyEdit;
class DataGrid;
class GoodsClassTree;
class NameListBase;
struct NameListDesc;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
namespace goodsstore { struct NewGoods; }

// The layout the three goods dialogs share (add, modify, quick add): the
// fields, the class panel, the unit/colour/shelf pickers, the commission
// fields, the picture area and the kit area "配料信息" with its goods
// picker. Each dialog decides its kit owner key, its statements and its
// save.
class GoodsFormBase : public QDialog {
    Q_OBJECT
public:
    explicit GoodsFormBase(QWidget* parent = nullptr);

    // fields
    QLineEdit* gc_name;
    QPushButton* btnClass;
    QLineEdit *g_sn, *g_name, *gg_name, *g_sccs, *g_bz, *g_sptm, *tpic, *tewm;
    QComboBox *ComDw, *comColor, *comHjxx, *comCk, *comTcbl;
    QPushButton *btnColor, *btnGgxh;
    CurrencyEdit *g_jj, *g_sj, *g_sj1, *g_sj2, *g_sj3, *g_sj4, *g_sj5, *g_zdkc, *g_kc, *g_pjjj, *tcbze, *tTcbl;
    QLabel *lTcbl, *lTctxt, *lColor, *lHjxx, *lSccs, *lKc, *lPjjj, *lCbze, *lCk, *lSptm, *lEwm;
    QList<QLabel*> levelLabels;
    QCheckBox *chkZp, *chkGdcbj, *chkTssp, *chkAlert, *chkTclb;
    QPushButton* btnUpload;
    QMenu* picMenu;
    QAction *btnRPz, *btnRLl, *btnRQc;
    QLabel* Image_Pic;
    QPushButton *btnSave, *btnExit;
    // class panel
    QFrame* classPanel;
    GoodsClassTree* DBTreeView;
    QPushButton *btnOperate, *btnOK, *btnQuit;
    QMenu* treeMenu;
    QAction *btnAdd, *btnRename, *btnDel;
    // kit area
    QGroupBox* kitGroup;
    QLineEdit* tspbh;
    QPushButton *btnGoodsSele, *btnInOut, *btnImport, *btn_Export, *btnAddOld, *btnModi, *btnDele, *btnDeleAll;
    DataGrid* cxGrid1;
    QFrame* pickerPanel;
    DataGrid* cxGridGoods;
    QPushButton *btnOK2, *btnGExit;

    // dialog state
    QString chosenGcSn;
    QString chosenGcCid;
    QString kitMode = QStringLiteral("0");
    QString pendingPic;   // "jxc.jpg" after a photo was taken and not saved yet

    // class panel
    void btnClassClick();
    void btnOKClick();
    void btnQuitClick();
    void setGoodsSN();
    void setTreeButton();
    void btnAddClick();
    void btnRenameClick();
    void DBTreeViewEdited(const QString& text);
    void btnDelClick();
    // pickers and arithmetic
    void ComDwChange();
    void btnColorClick();
    void btnGgxhClick();
    void comTcblChange();
    void g_kcPropertiesChange();
    void tcbzePropertiesChange();
    virtual void g_nameChange();
    void setVisibleRule();
    void fillLists(bool extraItems);
    // kit area
    void chkTsspClick();
    void btnAddOldClick();
    void btnGoodsSeleClick() { btnAddOldClick(); }
    void btnInOutClick();
    void tspbhKeyUp();
    void btnOK2Click();
    void btnGExitClick();
    void btnModiClick();
    void btnDeleClick();
    void btnDeleAllClick();
    void btnImportClick();
    void btn_ExportClick();
    void reopenKit();
    // scan field: five parts split at the full-width comma fill the name,
    // model and origin
    void tewmKeyDown();
    // picture area
    void btnUploadClick();
    void btnRPzClick();
    void btnRLlClick();
    virtual void btnRQcClick();

    // The name a photo is taken under: "jxc" until the goods has a code.
    virtual QString photoKey() const { return QStringLiteral("jxc"); }
    virtual QString kitKey() const = 0;
    virtual QString kitSql() const = 0;
    // True when the kit's rows are the operator's own provisional rows.
    virtual bool kitPerOperator() const { return false; }
    virtual QString pickerSql() const;
    virtual void saveValue() = 0;
    virtual QString openFromKey() const = 0;
    void fillNames(QComboBox* combo, const NameListDesc& list, const QString& captionItem);
    void chooseName(NameListBase* list, QComboBox* combo, const QString& captionItem);

    // Shared refusals of the saves: empty class, code, name, and the
    // caption items of the lists. True when the input passes.
    bool checkCommonInput(bool unitShelfColour);

    // The two new-goods dialogs: the kit is entered under the operator's
    // own provisional rows (owner kitKey(), a_name the operator).
    QString ownKitSql() const;
    // The first part of their activation: pickers, class tree on the first
    // class; false after a message when there is no class.
    bool prepareNewGoods();
    // Drops the operator's provisional kit rows and shows the empty kit.
    void clearOwnKit();
    // Stores the goods, its kit (kept when it is a kit, dropped otherwise)
    // and its opening stock in the warehouse, in one transaction.
    // false, with the reason shown, when the goods' figures are refused
    bool storeNewGoods(const goodsstore::NewGoods& g, const QString& ck, const QString& ckName);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The quick dialog offers "增加新颜色..." / "增加新货架..." as the first
    // item of its colour and shelf lists, also after a choice.
    bool m_quickLists = false;
    // A chosen class gives a new goods number (when numbers follow classes).
    bool m_codeFromClass = true;
    QWidget* m_fields;
};
