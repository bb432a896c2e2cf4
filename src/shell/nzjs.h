#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// Closes the books up to date (yyyy-MM-dd): statistics rows into jxc_nj,
// documents, log entries and register documents on or before the day
// deleted, the stock ledger and the receivable/payable ledger collapsed to
// one carry-forward row per goods and warehouse and per party. One
// transaction: on an error nothing is changed.
void settlePeriod(const QString& date);

// 数据结算: the period settlement window.
class TF_Nzjs : public QDialog {
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget* parent = nullptr);

    QDateEdit* dateCg;
    QLabel* ldate;
    QCheckBox* chkBackup;
    DataGrid* cxGrid1;
    QPushButton* btn_OK;
    QPushButton* btn_Export;
    QPushButton* btn_Exit;

public slots:
    void FormActivate();
    void FormClose();
    void FormKeyDown(int key);
    void dateCgChange();
    void btn_OKClick();
    void btn_ExportClick();
    void btn_ExitClick();
    bool backup();
};

// Writes one statistics row; empty texts count as 0.
void updateNj(const QString& kind, const QString& count, const QString& quantity, const QString& amount,
              const QString& date);
