#pragma once
#include "core/ledgertools.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class CurrencyEdit;

// The warehouses a maintenance tool may work on: every warehouse after
// "所有仓库", or only the operator's own when warehouses are bound to
// operators.
void fillMaintenanceWarehouses(QComboBox* combo);

// A tool that runs from a date over a warehouse: the date (first day of
// the previous month at activation), the warehouse, an explanation; F5
// asks, runs under a progress bar, tells and closes; Esc or No closes.
class LedgerRunDialog : public QDialog {
    Q_OBJECT
public:
    QDateEdit* tdate1;
    QComboBox* comCk;
    QPushButton *btnSave, *btnExit;
    bool done() const { return m_done; }

public slots:
    void FormActivate();
    void btnSaveClick();

protected:
    struct Texts {
        QString objectName, caption, dateCaption, noteTitle, note, question, working, finished;
    };
    LedgerRunDialog(const Texts& texts, QCheckBox* option, QWidget* parent);
    // Runs off the window's thread: it reads no widget, the option's tick
    // is handed to it.
    virtual ledgertools::RunResult run(const QString& from, const QString& warehouse, bool option,
                                       const ledgertools::Progress& progress) = 0;
    virtual void reset() {}

private:
    Texts m_texts;
    QCheckBox* m_option;
    bool m_done = false;
};

// 重新计算结存数据: the running balances of the stock ledger from a date.
class TF_Kccx_Js : public LedgerRunDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Js(QWidget* parent = nullptr);

protected:
    ledgertools::RunResult run(const QString& from, const QString& warehouse, bool option,
                               const ledgertools::Progress& progress) override;
};

// 修改当前库存均价: the opener fills the goods, warehouse and current average.
class TF_Kccx_Jj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Jj(QWidget* parent = nullptr);
    QLabel *gsn, *gname, *gkc, *gbz, *RSN;
    CurrencyEdit* txjj;
    QPushButton *btnOK, *btnCancel;
    // Fills the goods, the warehouse (key "-1" = all, its name as shown) and
    // the average the opener's row shows, which 当前均价 and 新均价 take.
    void setGoods(const QString& goods, const QString& name, const QString& warehouse, const QString& warehouseName,
                  double average);

public slots:
    void FormActivate();
    // A new average equal to the one shown changes nothing and writes nothing.
    void btnOKClick();

private:
    double m_shown = 0;
};

// 出库成本价同步: outbound rows re-priced at the cost of their time.
class TF_Jxctj_Tb : public LedgerRunDialog {
    Q_OBJECT
public:
    explicit TF_Jxctj_Tb(QWidget* parent = nullptr);
    QCheckBox* chkJg;

protected:
    ledgertools::RunResult run(const QString& from, const QString& warehouse, bool option,
                               const ledgertools::Progress& progress) override;
    void reset() override;
};
