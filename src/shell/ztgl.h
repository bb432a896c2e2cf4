#pragma once
#include <QDialog>

class DataGrid;
class QPushButton;

// 帐套管理: the account sets of the catalogue (jxc_xtzt in data/codeinfo.dll).
// While it is open no account database is connected.
class TF_Ztgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget* parent = nullptr);

    DataGrid* cxGrid1;

public slots:
    void FormActivate();
    void FormClose();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void N_BackupClick();
    void N_RestoreClick();
    void setDefaultZT();
    void reopenList();

protected:
    void done(int r) override;
};
