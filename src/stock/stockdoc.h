#pragma once
#include "core/docservice.h"
#include "coreui/docframe.h"
#include "platform/db/connection.h"

// What the stock document windows (transfers, stocktakes, losses and
// overflows) say where they differ: their refusals and the two questions
// before a save.
struct StockTexts {
    QString noLines;          // "没有调拨商品，不能保存！"
    QString noWarehouse;      // "请选择调出仓库！"
    QString noSecondWarehouse;// "请选择调入仓库！"
    QString sameWarehouses;   // "调出仓库与调入仓库不能相同！"
    QString askApprove;       // the save approves at once
    QString askPending;       // the save keeps the document pending
    QString noWarehouses = QStringLiteral("请添加仓库信息！");
};

// The descriptor of a stock document kind with what the stock windows
// share (the pending date change, the stock handlers, the add button, the
// un-approval's view); a kind's describe() adds what is its own.
DocKind stockKind(const QString& key, const QString& entryKey, const QString& pendingKey);

// What a stock line dialog edits, by its editMode: the entry page's line
// ("kcpd"), a new basket row of the picker ("kcpd_add"), a basket row
// ("kcpd_modi") or a line of the pending document shown ("kcpd_modish").
enum class EditedLine { Entry, NewRow, BasketRow, Pending };
EditedLine editedLine(const QString& editMode);

// The frame of the stock documents: documents without a party, whose
// approval and un-approval are the document service's. A kind adds its
// descriptor, its texts and the few hooks of its own (prices of a line,
// barcode rules, print variables).
class TF_StockDoc : public TF_DocFrame {
    Q_OBJECT
public:
    TF_StockDoc(const DocKind& kind, const StockTexts& texts, QWidget* parent = nullptr);
    const StockTexts& texts() const { return m_texts; }

    // A fresh entry page: today's date, a new number, the handler kept,
    // the default warehouse, rights and column formats.
    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override { setButtons(); }
    // The line buttons; the warehouse the lines came from is fixed while
    // the entry page holds lines.
    void setButtons() override;
    void btnAddOldClick() override;
    // Saves the entry page's document pending, then approves it unless
    // cs_shdj is off.
    void btnOKClick() override;
    bool checkDj(const QString& number) override;
    QString approvalRefusal(const QString& number, const QString& date) override;
    // The selected pending document, after the question.
    void btnRChkClick() override;
    bool setPrinPara(const QString& number, const QString& flag) override;
    void printEntry() override;
    void previewEntry() override;
    // Barcode entry of the entry page: one more of the goods.
    void tSptmKeyDown();

    // Whether saves approve at once: on unless cs_shdj is "0" or "False".
    static bool approvesOnSave();
    // The kind of a saved document by its number (the window's kind for
    // windows of one kind).
    virtual const DocKindDef& kindOfNumber(const QString& number) const
    {
        Q_UNUSED(number)
        return def();
    }
    // The second warehouse's key; empty when the kind has none.
    QString secondWarehouseKey() const;

    // The dataset at the line or basket row a line dialog edits; none for a
    // new row.
    db::Dataset* editedRow(EditedLine e) const;
    // Writes a line dialog's line where it goes: the entry page's or the
    // pending document's line (writeLine), a new basket row, or the basket
    // row the basket shows; false after a refusal shown.
    bool writeEdited(EditedLine e, const docs::Line& line);
    // A basket row of the operator for the line (picked: ts_dzl 1), its
    // figures and the kind's further roles in their work-row columns.
    static void stageLine(const DocKindDef& k, const docs::Line& line);

protected:
    // Why the entry page cannot be saved or printed, and the field to mend
    // (none for missing lines); empty when it can.
    QString entryRefusal(QWidget** field = nullptr) const;
    // Why the kind refuses the save beyond that (shown as it is); empty
    // when it may be saved.
    virtual QString saveRefusal() const { return {}; }
    // The kind's further head columns and the template of its report.
    virtual void headExtras(docs::Head& h) const { Q_UNUSED(h) }
    virtual QString documentTemplate() const { return {}; }
    virtual QMap<QString, QString> entryVariables() const { return {}; }
    // The price a new line of the goods gets (barcode entry), and whether
    // the warehouse may give one more of it (asked or refused here).
    virtual double proposedPrice(const QString& goods) const { Q_UNUSED(goods) return 0; }
    virtual bool mayTakeOneMore(const QString& goods);
    // Further columns of a new line of the goods (the transfer's sale price).
    virtual QVariantMap newLineExtra(const QString& goods) const { Q_UNUSED(goods) return {}; }
    // Writes the scanned goods to the draft: one more of it by default.
    virtual docs::Outcome addScanned(const QString& goods);
    // The goods a scanned code names: its stock row in the warehouse is
    // required where the kind takes goods out of it.
    virtual QString goodsOfCode(const QString& code) const;
    // Money and quantity formats, colour and cost columns.
    virtual void applyColumns();

    StockTexts m_texts;
};
