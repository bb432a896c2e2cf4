#pragma once
#include "coreui/docframe.h"

#include <QDateTime>

// The sales window (kind XS, "商品销售"): sales are entered, kept pending,
// approved, queried and printed here. The pages and their common handlers
// are the frame's, driven by describe(); what is the sale's own is here:
// the sale price proposals, the discount rate and its floor, the stock
// policy and prepayment question at saving, barcode lines at the
// customer's price, and the sale's print variables.
class TF_Spxs : public TF_DocFrame {
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget* parent = nullptr);
    static DocKind describe();   // spxs_kind.cpp

    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnDelClick() override;
    void btnModiClick() override;
    // the gift picker of the entry page
    void btnZpAddClick();
    void btnInOutClick();
    void btnAddNewClick();
    // Scan-to-pay: the received amount collected through the payment window
    // under the sale's number. Once money was taken (or left for a query)
    // under the number, the sale keeps that number, its goods stay as they
    // were paid for, and leaving without saving keeps them for the next
    // opening of the window.
    void btnWxskClick();
    bool paidDraft() const;
    void dropEntryLines() override;
    // A paid draft's lines stay as they were paid for.
    void lineEdited(bool pending, const QString& field, const QString& text) override;
    // A typed rate is held to the minimum discount.
    bool rateAllowed(double rate) override;
    void tSptmKeyDown();

    // pending page
    void btnSearch2Click() { searchPending(); }
    void setShspList() override;
    void btnRChkClick() override { approveSelected(); }
    void btnZpAdd2Click();
    bool checkDj(const QString& number) override;
    // The period and later-business check of approval (checkDocAllowed).
    QString approvalRefusal(const QString& number, const QString& date) override;

    // query page
    void btnSearch3Click() { searchQuery(); }
    void btn_UnChkAllClick() { unapproveAll(); }
    void btn_ZdthClick() { returnWhole(); }

    // printing
    bool setPrinPara(const QString& number, const QString& flag) override;
    // a sale's amounts are its prices' figures
    bool amountsShown() const override { return showPriceRight; }
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }

    // The customer the entry page's document is saved under (a name typed
    // into the box is the customer of that name); empty after the refusal
    // shown when its lines are not complete or the box names no customer.
    QString customerForSave();
    // The discount rate floor (cs_zdzk); 0 when none is set.
    static double minimumRate();
    static QString minimumRateMessage();
    // Report variables of the customer and date of the entry page's sale.
    static QMap<QString, QString> entryCustomerVariables(const TF_DocFrame* w, double due, double paid);

    // The money taken by scan for the entry page's sale, read afresh, shown
    // as its 实收 where that shows less (not while the clerk types one): on
    // the window's activation, and on its watch when another workstation's
    // commit may have settled a payment.
    void showMoneyTaken();
    // How often the watch looks whether the book changed.
    static constexpr int kPaymentWatchMs = 2000;

protected:
    TF_Spxs(const DocKind& kind, QWidget* parent);
    void changeEvent(QEvent* e) override;

private:
    // Refuses (with the message) a change of the goods of a paid draft.
    bool refusedAsPaid();
    // Raises 实收 of a paid draft to what the gateway took, read afresh;
    // answers the words saying so, empty when it was not below.
    QString raisePaidToTaken();
    void watchPayments();
    class QTimer* m_paymentWatch = nullptr;
    qint64 m_bookSeen = -1;   // pragma data_version at the watch's last look
    void takePaidState();
    // The paid draft that came back shows the head it was paid under when
    // this window kept it (closed without saving); else no customer.
    void restoreKeptHead();
    QString m_paidNumber;
    double m_paidAmount = 0;
    // What the entry page showed of a paid draft when it was last left.
    struct KeptHead {
        QString number;   // the paid draft's
        QString partyName, partyCode;
        int settlement = -1;
        QString handler, warehouse, note, externalNumber;
        QDateTime date;
    } m_keptHead;
};
