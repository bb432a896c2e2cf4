#pragma once
#include "coreui/statframe.h"

#include <memory>

class QComboBox;
class QPushButton;

// "微信支付宝业务查询": the scan-to-pay records (jxc_wxfk) of a period on
// the list frame, narrowed by a text in the document number or operator
// name and by the payment type; a waiting payment can be queried (in the
// payment window, which collects nothing then), a record that keeps track
// of no money deleted (through core), the list exported and printed.
class TF_Wxcx : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget* parent = nullptr);
    // What the window adds to the frame, made while the frame is built.
    struct Parts {
        QComboBox* type = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* query = nullptr;
    };
    static StatDesc describe(const std::shared_ptr<Parts>& parts);

    QComboBox* comZffs = nullptr;   // 全部, 微信支付, 支付宝支付
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Fkcx = nullptr;   // 付款查询: a waiting payment asked after

    Q_INVOKABLE void FormActivate() override;
    void btnSearch1Click();
    void btn_DeleClick();
    void btn_FkcxClick();
    void btn_Export0Click();
    void btn_PrinClick();

private:
    TF_Wxcx(const std::shared_ptr<Parts>& parts, QWidget* parent);
    std::shared_ptr<Parts> m_parts;
};
