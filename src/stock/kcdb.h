#pragma once
#include "stock/querydialog.h"
#include "stock/stockdoc.h"

class QAction;

// The transfer window (kind DB): goods move from the source warehouse
// (调出仓库) to the destination (调入仓库), which takes them at the line's
// price. Pages, pending and query handlers are the frame's.
class TF_Kcdb : public TF_StockDoc {
    Q_OBJECT
public:
    explicit TF_Kcdb(QWidget* parent = nullptr);
    static DocKind describe();   // kcdb_kind.cpp

    // The price a new line of the goods gets: the goods' purchase price
    // with cs_dbdj "2", else its cost in the source warehouse on the date.
    static double transferPrice(const QString& goods, const QString& warehouse, const QString& date);
    // The line of qty of the goods moved at price, its sale price kept: the
    // amount at the sale price with cs_dbdj "1", else at price (rounded
    // with cs_zjews).
    static docs::Line transferLine(const QString& goods, double qty, double price, double sale);
    // The goods' quantity already on the document's lines (the draft's own
    // lines, or the pending document's) besides the line excluded.
    static double quantityOnLines(const QString& number, const QString& goods, bool ownOnly, qint64 exceptLine = 0);
    // Whether the source may give qty more of the goods beyond what the
    // document's lines hold: refused (cs_kc off) or asked (on).
    static bool sourceMayGive(const QString& warehouse, const QString& goods, double total);
    static const QString kShortRefusal;   // "调拨数量不能大于库存数量，重新输入！"
    static const QString kShortQuestion;  // "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?"

    void btnImportClick();
    // The entry page's lines to a workbook, as the grid shows them.
    void btnExportClick();
    QAction *btnImport, *btnExport;
    Q_INVOKABLE void FormActivate() override;
    // The advanced query: source, destination and handler of the listed
    // transfers (empty: any), chosen in TF_Kcdb_Cx.
    void btn_CxClick();
    QString queryCkOut, queryCkIn, queryUSn;
    QString queryFilter(const QString& alias) const override;
    QVariantMap queryFilterValues() const override;

protected:
    double proposedPrice(const QString& goods) const override;
    bool mayTakeOneMore(const QString& goods) override;
    QVariantMap newLineExtra(const QString& goods) const override;
    QString documentTemplate() const override;
    void applyColumns() override;
};

// The advanced query of transfers ("库存调拨高级查询").
class TF_Kcdb_Cx : public TF_StockQueryDialog {
    Q_OBJECT
public:
    explicit TF_Kcdb_Cx(QWidget* parent = nullptr);
    QComboBox *comCk, *comCk2, *comUser;
    Q_INVOKABLE void FormActivate();
};
