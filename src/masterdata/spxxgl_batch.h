/*
 * Gives the goods list's batch dialogs one keyboard path: the base overrides the key handler and
 * leaves confirm() pure, and each dialog forwards confirm() to its own save or OK method. The work
 * of a dialog thus sits in one method, whoever calls it. What a dialog must remember between being
 * filled and being confirmed is kept in public fields beside its widgets.
 */
#pragma once
#include <QDialog>
#include <QList>

class CurrencyEdit;
class GoodsClassTree;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The batch tools of the goods list: each works on the focused or the
// selected rows of Q_Goods. F5 confirms, Esc leaves.
class BatchDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Pure, so a batch dialog can't be created without saying what confirming does. The overrides
    // add nothing of their own: a check belongs in the button's method, where it holds for the
    // keyboard too.
    virtual void confirm() = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// "批量定义批发价": one price column := another × factor.
class TF_Spxxgl_Pfj : public BatchDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pfj(QWidget* parent = nullptr);
    QLabel* lClass;
    QComboBox *comTarget, *comBase, *comRange;
    CurrencyEdit* tFactor;
    QPushButton *btnSave, *btnExit;
    void FormActivate();
    void btnSaveClick();
    void confirm() override { btnSaveClick(); }
};

// "修改商品类别": picks the class the selected goods move into.
class TF_Spxxgl_Class : public BatchDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Class(QWidget* parent = nullptr);
    QLabel *lCount, *lClass;
    GoodsClassTree* DBTreeView;
    QPushButton *btnOK, *btnExit;
    QString chosenCode;
    void FormActivate();
    void DBTreeViewClick();
    void btnOKClick();
    void btnExitClick();
    void confirm() override { btnOKClick(); }
};

// "批量删除商品".
class TF_Spxxgl_Dele : public BatchDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Dele(QWidget* parent = nullptr);
    QLabel* lCount;
    QPlainTextEdit* memo;
    QPushButton *btnOK, *btnExit;
    QList<int> recNos;
    void FormActivate();
    void btnOKClick();
    void confirm() override { btnOKClick(); }
};

// "批量设置库存下限".
class TF_Spxxgl_Zdkc : public BatchDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Zdkc(QWidget* parent = nullptr);
    QLabel* lCount;
    CurrencyEdit* tZdkc;
    QPushButton *btnOK, *btnExit;
    QList<int> recNos;
    void FormActivate();
    void btnOKClick();
    void confirm() override { btnOKClick(); }
};

// "简码修改".
class TF_Spxxgl_JmModi : public BatchDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_JmModi(QWidget* parent = nullptr);
    QLabel* lName;
    QLineEdit* tjm;
    QPushButton *btnSave, *btnExit;
    // Starts at -1, so a dialog that was not yet given its goods doesn't hold a plausible id such
    // as 0.
    qint64 goodsId = -1;
    void FormActivate();
    void btnSaveClick();
    void confirm() override { btnSaveClick(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
