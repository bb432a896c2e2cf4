#pragma once
#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// "微信支付宝业务查询": the scan-to-pay records (jxc_wxfk) of a period,
// narrowed by a text in the document number or operator name and by the
// payment type; a record can be deleted, the list exported and printed.
class TF_Wxcx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget* parent = nullptr);

    QDateEdit *tdate11, *tdate12;
    QToolButton* btnMenu1;
    QMenu* PopupMenu_Date;
    QLineEdit* tKey1;
    QComboBox* comZffs;   // 全部, 微信支付, 支付宝支付
    QPushButton *btnSearch1, *btn_Dele, *btn_Export0, *btn_Prin, *btn_Exit;
    DataGrid* cxGrid1View;

    Q_INVOKABLE void FormActivate();
    void btnSearch1Click();
    void btn_DeleClick();
    void btn_Export0Click();
    void btn_PrinClick();
    void btn_ExitClick() { close(); }
    void setPeriod(const QString& item);   // an item of the period menu
    void FormClose();
};
