#pragma once
#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QAction;
namespace db { class Dataset; }

// The opening stock window ("库存商品期初建帐"): per warehouse, the goods
// with opening stock (left) and the goods to open (right). Nothing is
// pending: the dialogs write at once through the core's opening routines.
class TF_Qcjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz(QWidget* parent = nullptr);

    QComboBox* comCkxx;
    QLineEdit *tkey2, *tKey;
    DataGrid *cxGridView, *cxGridGoods;
    QPushButton *btnSearch, *btnModi, *btnAdd, *btnPlAdd, *btnExit;
    QMenu* barPopupMenu;
    QAction *btnRModi, *btnRDisp, *btnDele, *btnRAll;
    QString loading = QStringLiteral("0");

    Q_INVOKABLE void FormActivate();
    QString warehouseKey() const;
    // The stock list of the chosen warehouse, and the goods to open.
    void seleGoods();
    void openGoods();
    // Both lists again after a dialog wrote.
    void reloadLists();
    // One goods into the warehouse (F2) / its quantity or cost (F3).
    void btnAddClick();
    void btnModiClick();
    void btnPlAddClick();
    void btnDeleClick();
    void btnSearchClick();
    // The selected stock row's class and the classes under it.
    void btnRDispClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The one-goods dialog (flag "1" open, "2" change) for the row's goods
    // at the cost (and quantity, when given); the list is on it again after.
    void showOneGoods(db::Dataset& q, const QString& flag, double cost, const double* qty);
};

// The dialogs of the opening stock window: their lines above a row of two
// buttons, the first confirming (also F5), the second closing (also Esc).
class TF_QcjzDialog : public QDialog {
    Q_OBJECT
protected:
    TF_QcjzDialog(const QString& caption, QWidget* parent);
    // The explanation of the cost and "期初数量：" (tsl) in the first row of
    // the grid answered.
    class QGridLayout* quantityRows(class CurrencyEdit*& tsl);
    // The buttons, after the lines the dialog added.
    void addButtons(QPushButton*& confirmButton, const QString& name, const QString& caption, QPushButton*& closeButton,
                    const QString& closeName, const QString& closeCaption);
    virtual void confirm() = 0;
    void keyPressEvent(QKeyEvent* e) override;
    class QVBoxLayout* body;
};

// One goods' opening quantity and cost ("库存商品期初建帐"); btnFlag "1"
// opens it in the warehouse, else changes it.
class TF_Qcjz_Add : public TF_QcjzDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_Add(QWidget* parent = nullptr);
    QString btnFlag = QStringLiteral("1");
    class QLabel *gsn, *gname, *dwname, *ckname;
    class CurrencyEdit *tsl, *tcbj;
    QPushButton *btnOK, *btnCancel;
    Q_INVOKABLE void FormActivate();
    // True when written.
    bool saveValue();

protected:
    void confirm() override { saveValue(); }
};

// Opens every goods of the class (or all goods) that the warehouse does
// not hold yet, at one quantity and its preset purchase price ("批量建账").
class TF_Qcjz_Pl : public TF_QcjzDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_Pl(QWidget* parent = nullptr);
    class QLabel *lbName, *ckname;
    class CurrencyEdit* tsl;
    QComboBox* comFw;
    QPushButton *btnOK, *btnCancel;
    QString classSn;
    Q_INVOKABLE void FormActivate();
    void btnOKClick();

protected:
    void confirm() override { btnOKClick(); }
};

// Removes the opening stock of the goods selected in the stock list,
// except goods that have had business ("批量删除期初建账商品").
class TF_Qcjz_Dele : public TF_QcjzDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_Dele(QWidget* parent = nullptr);
    class QLabel* lNum;
    class QTextEdit* tnote;
    QPushButton *btnDele, *btnExit;
    Q_INVOKABLE void FormActivate();
    void btnDeleClick();

protected:
    void confirm() override { btnDeleClick(); }
};
