#pragma once
#include "stock/querydialog.h"
#include "stock/stockdoc.h"

class QCheckBox;
class QLabel;

// The loss and overflow window (kinds BS and BY): one set of pages for
// both; the entry page's type chooses the kind of the document entered,
// the pending page lists both, the query page the kind it is set to, each
// document served as the kind its number names.
class TF_Bsby : public TF_StockDoc {
    Q_OBJECT
public:
    explicit TF_Bsby(QWidget* parent = nullptr);
    static DocKind describe();   // bsby_kind.cpp
    static const DocKindDef& loss();
    static const DocKindDef& overflow();
    // The line of a loss or overflow of the kind: qty at the warehouse's
    // cost, the amount rounded to the totals' decimals, with its note.
    static docs::Line line(const DocKindDef& k, const QString& goods, double qty, double cost, const QString& note);

    Q_INVOKABLE void FormActivate() override;
    void setButtons() override;
    // The type chosen: a new number of that kind, its lines.
    void comTypeChange();
    // Both kinds' pending documents.
    void searchPending() override;
    // The lines of the selected pending document, served as its kind.
    void setShspList() override;
    const DocKindDef& kindOfNumber(const QString& number) const override;
    bool setPrinPara(const QString& number, const QString& flag) override;
    // The kind of the entry page's type.
    const DocKindDef& entryKind() const;

    // The query page lists one kind at a time, chosen in comType3 ("单据类型：").
    QComboBox* comType3;
    const DocKindDef& queryKind() const;
    // The kind's words in the query grids' captions, then the query.
    void searchQuery() override;
    // The advanced query: warehouse, handler and the stocktake's own losses
    // (empty keys: any), chosen in TF_Bsby_Cx; kept until the query page is
    // entered again.
    void btn_CxClick();
    QString queryCk, queryUSn, queryPd = QStringLiteral("0");
    QString queryFilter(const QString& alias) const override;
    QVariantMap queryFilterValues() const override;
    // "商品报损单据表" ... by the kind listed and the view.
    QString queryListTitle(int view) const override;

protected:
    // A fresh query page: the loss kind, no advanced criteria.
    void resetQuery();
    // the form without costs for an operator who may not see them
    QString documentTemplate() const override;
};

// Un-approval of a loss or an overflow, by the number's kind.
bool unapproveLossOrOverflow(const QString& number);

// The advanced query of losses or overflows ("库存报损查询" / "库存报溢查询").
class TF_Bsby_Cx : public TF_StockQueryDialog {
    Q_OBJECT
public:
    explicit TF_Bsby_Cx(QWidget* parent = nullptr);
    QLabel* ckname;
    QComboBox *comCk, *comUser;
    QCheckBox* chkPd;   // keeps its state from the last use
    // The captions of the kind the query page lists.
    void setKind(bool overflow);
    Q_INVOKABLE void FormActivate();
};
