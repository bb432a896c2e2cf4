#pragma once
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

// The expressions inside [ ] of text objects: dataset fields
// (ds."field" or <ds."field">), names (variables, fields of the band's
// dataset, Page#, TotalPages#, Line#, Date, Time), 'text' and number
// literals, + - * / and parentheses, and the functions SUM, COUNT,
// FORMATFLOAT, ROUND and ABS.
namespace report {

struct Node;
using NodePtr = std::shared_ptr<Node>;

class EvalContext {
public:
    virtual ~EvalContext() = default;
    // A field of the current row; null when the dataset or field is absent.
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    // A bare name.
    virtual QVariant name(const QString& id) = 0;
    // Runs f once per row of the dataset (the band's dataset when empty).
    virtual void forEachRow(const QString& dataset, const std::function<void()>& f) = 0;
    virtual QString defaultDataset() const = 0;
    // An aggregate (SUM, COUNT...) over every row of a dataset: the same
    // wherever it shows, so a context may keep it (key: the same for the
    // same call) instead of reading the rows again.
    virtual QVariant aggregate(const QString& key, const QString& dataset, const std::function<QVariant()>& work)
    {
        Q_UNUSED(key);
        Q_UNUSED(dataset);
        return work();
    }
    // The sum of a field over every row of a dataset where it is known
    // without reading the rows again; else none.
    virtual std::optional<double> knownSum(const QString& dataset, const QString& field)
    {
        Q_UNUSED(dataset);
        Q_UNUSED(field);
        return std::nullopt;
    }
};

class Expression {
public:
    // Throws ReportError on a syntax error.
    static Expression parse(const QString& text);
    QVariant evaluate(EvalContext& ctx) const;
    // The first dataset named in the expression, empty when none.
    QString firstDataset() const;
    // The fields it reads: (dataset, field), the dataset empty for a field
    // of the band's dataset ("field" alone).
    QList<std::pair<QString, QString>> fields() const;
    // The bare names it reads (variables, or fields of the band's dataset).
    QStringList names() const;

private:
    NodePtr m_root;
};

// A text with [expressions]: literal parts and expressions in turn.
// A part that does not parse is kept as literal text.
QString expandText(const QString& text, EvalContext& ctx, const QString& format = {},
                   bool hideZeros = false);
// The [..] parts of a text.
QStringList expressionsOf(const QString& text);

// Values as the report shows them: numbers in plain form (no exponent,
// no trailing zeros), or through a format ("0.00", "#,##0.00", "0.##",
// or a date format such as "yyyy-MM-dd").
QString formatValue(const QVariant& v, const QString& format = {});

// Number formats a template names instead of spelling out: "qty" (a
// quantity), "qtytotal" (a total of quantities, as a list's footer shows
// it) and "money" (an amount or a price). The program says what each
// stands for at the moment of printing; until it does, two decimals,
// totals and money with thousands separators.
void setNamedFormats(std::function<QString(const QString& name)> resolve);
// The format text a template's format stands for (itself unless named).
QString resolvedFormat(const QString& format);
bool toNumber(const QVariant& v, double* out);

}  // namespace report
