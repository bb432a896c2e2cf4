/*
 * Declares the period settlement dialog, whose widgets are public pointers and whose handlers,
 * among them backup() with its bool result, are public slots, so other code can reach both
 * directly.
 */
#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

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
