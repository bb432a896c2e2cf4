#pragma once
#include "platform/db/dataset.h"
#include "platform/report/report.h"

#include <QDialog>

class CurrencyEdit;
class DataGrid;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "条码打印": the label list jxc_tm (goods and how many labels of each) and
// the printing of Code 39 labels through report\txm.fr3 (the window's own
// layout when that file is missing).
class TF_Tmdy : public QDialog {
    Q_OBJECT
public:
    explicit TF_Tmdy(QWidget* parent = nullptr);

    QLineEdit* tgsn;
    QPushButton* btnSele;
    CurrencyEdit* tsl;
    QPushButton *btnAdd, *btn_Modi, *btn_Dele, *btn_Prin, *btn_Set, *btn_Exit;
    DataGrid* cxGrid1;
    QFrame* pickerPanel;
    DataGrid* cxGridGoods;
    report::Report frxReport1;
    db::Dataset labels;   // one row per label of the current print run

    void FormActivate();
    void FormClose();
    void tgsnKeyUp();
    void btnSeleClick();
    void cxGridGoodsViewCellDblClick();
    void btnAddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    // Expands the list into one label row per wanted label, goods by goods
    // (by goods code, never by barcode text), and loads the template.
    // False when the list is empty or the template cannot be read (told).
    bool prepareLabels();
    // txm.fr3, or the window's own layout where there is none; false (told)
    // when the file cannot be read.
    bool loadLabelTemplate();
    void btn_PrinClick();
    void btn_SetClick();

    // The window's own layout: A4, 10 mm margins, four label columns, each
    // with the goods name and the Code 39 symbol of tm_code.
    static report::Template defaultTemplate();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "条码数量": the count of one list entry.
class TF_Tmdy_Modi : public QDialog {
    Q_OBJECT
public:
    explicit TF_Tmdy_Modi(QWidget* parent = nullptr);
    QLabel* lgsn;
    CurrencyEdit* tsl;
    QPushButton *btnSave, *btnExit;
    void FormActivate();
    void btnSaveClick();
};
