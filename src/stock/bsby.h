#pragma once
#include "stock/stockdoc.h"

// The loss and overflow window (kinds BS and BY): one set of pages for
// both; the entry page's type chooses the kind of the document entered,
// the pending and query pages list both, each document served as the
// kind its number names.
class TF_Bsby : public TF_StockDoc {
    Q_OBJECT
public:
    explicit TF_Bsby(QWidget* parent = nullptr);
    static DocKind describe();   // bsby_kind.cpp
    static const DocKindDef& loss();
    static const DocKindDef& overflow();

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

protected:
    // the form without costs for an operator who may not see them
    QString documentTemplate() const override;
};

// Un-approval of a loss or an overflow, by the number's kind.
void unapproveLossOrOverflow(const QString& number);
