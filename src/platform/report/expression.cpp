/*
 * Turns report text with bracketed expressions into printed text. A recursive-descent parser
 * builds a tree of nodes from an expression, and eval walks that tree, asking the EvalContext for
 * fields, names and the rows an aggregate runs over. expandText drives the path: it finds each
 * bracketed part, parses it or takes the cached tree, evaluates it and formats the result through
 * formatValue. The tree can also be searched without evaluating it, for the datasets, fields and
 * names it mentions. Syntax errors surface while parsing, unknown functions only while evaluating.
 */
#include "platform/report/expression.h"

#include "platform/db/sqlnumber.h"
#include "platform/ui/datagrid.h"
#include "platform/report/template.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <cmath>
#include <functional>

namespace report {

// The kind decides which members mean something: Neg has one argument, Binary two, Call however
// many were written. A Field with an empty text belongs to the context's default dataset.
struct Node {
    enum Kind { Number, Text, Field, Name, Neg, Binary, Call } kind;
    double number = 0;
    QString text;       // Text value, Name id, Call name, Field dataset
    QString field;
    QChar op;
    QVector<NodePtr> args;
};

namespace {

// Holds one text and one position, so an object serves a single parse. Precedence comes from the
// nesting: expr handles + and -, term * and /, unary the signs, and primary the rest.
class Parser {
public:
    explicit Parser(const QString& s) : m_s(s) {}

    NodePtr parseAll()
    {
        NodePtr n = expr();
        skip();
        // Whatever is left after a complete expression is an error: "a b" reads the name a and
        // then stops at b.
        if (m_i < m_s.size())
            fail();
        return n;
    }

private:
    [[noreturn]] void fail() { throw ReportError(QStringLiteral("表达式错误：") + m_s); }
    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    bool eat(QChar c)
    {
        skip();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    static NodePtr make(Node::Kind k)
    {
        auto n = std::make_shared<Node>();
        n->kind = k;
        return n;
    }

    NodePtr expr()
    {
        // Looping rather than recursing on the right groups from the left: 10-4-3 becomes (10-4)-3
        // = 3. Since term takes its own * and /, 2+3*4 gives 14.
        NodePtr left = term();
        for (;;) {
            skip();
            if (m_i < m_s.size() && (m_s[m_i] == u'+' || m_s[m_i] == u'-')) {
                auto n = make(Node::Binary);
                n->op = m_s[m_i++];
                n->args = {left, term()};
                left = n;
            } else {
                return left;
            }
        }
    }
    NodePtr term()
    {
        NodePtr left = unary();
        for (;;) {
            skip();
            if (m_i < m_s.size() && (m_s[m_i] == u'*' || m_s[m_i] == u'/')) {
                auto n = make(Node::Binary);
                n->op = m_s[m_i++];
                n->args = {left, unary()};
                left = n;
            } else {
                return left;
            }
        }
    }
    NodePtr unary()
    {
        // A sign binds tighter than * and /, and signs may be stacked: --2 is 2.
        if (eat(u'-')) {
            auto n = make(Node::Neg);
            n->args = {unary()};
            return n;
        }
        if (eat(u'+'))
            return unary();
        return primary();
    }
    QString quoted(QChar q)
    {
        // m_i is after the opening quote; a doubled quote stands for itself
        QString out;
        // 'it''s' reads as it's. Reaching the end of the text before the closing quote is an
        // error.
        for (;;) {
            if (m_i >= m_s.size())
                fail();
            if (m_s[m_i] == q) {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == q) {
                    out += q;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return out;
            }
            out += m_s[m_i++];
        }
    }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }
    // Answers an empty string, moving nothing, when no identifier character stands here; callers
    // check for that.
    QString ident()
    {
        const int start = m_i;
        while (m_i < m_s.size() && identChar(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    NodePtr primary()
    {
        skip();
        if (m_i >= m_s.size())
            fail();
        const QChar c = m_s[m_i];
        if (c == u'(') {
            ++m_i;
            NodePtr n = expr();
            if (!eat(u')'))
                fail();
            return n;
        }
        if (c == u'\'') {
            ++m_i;
            auto n = make(Node::Text);
            n->text = quoted(u'\'');
            return n;
        }
        // The angle brackets hold one primary, such as <ds."qty">; a sum inside them needs its own
        // parentheses.
        if (c == u'<') {
            ++m_i;
            NodePtr n = primary();
            if (!eat(u'>'))
                fail();
            return n;
        }
        if (c.isDigit() || c == u'.') {
            const int start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
                ++m_i;
            bool ok = false;
            auto n = make(Node::Number);
            n->number = m_s.mid(start, m_i - start).toDouble(&ok);
            if (!ok)
                fail();
            return n;
        }
        if (c == u'"') {
            // "field" alone: a field of the band's dataset
            ++m_i;
            auto n = make(Node::Field);
            n->field = quoted(u'"');
            return n;
        }
        if (!identChar(c))
            fail();
        // What follows an identifier decides its kind: a point makes it a dataset, an opening
        // parenthesis a function, anything else leaves it a bare name. Spaces are allowed before
        // either sign.
        const QString id = ident();
        skip();
        if (m_i < m_s.size() && m_s[m_i] == u'.') {
            ++m_i;
            skip();
            auto n = make(Node::Field);
            n->text = id;
            if (m_i < m_s.size() && m_s[m_i] == u'"') {
                ++m_i;
                n->field = quoted(u'"');
            } else {
                n->field = ident();
                if (n->field.isEmpty())
                    fail();
            }
            return n;
        }
        if (m_i < m_s.size() && m_s[m_i] == u'(') {
            ++m_i;
            auto n = make(Node::Call);
            // Upper-cased so that callFunction can compare exactly: sum(x) and SUM(x) are the same
            // call.
            n->text = id.toUpper();
            if (!eat(u')')) {
                do {
                    n->args.append(expr());
                } while (eat(u','));
                if (!eat(u')'))
                    fail();
            }
            return n;
        }
        auto n = make(Node::Name);
        n->text = id;
        return n;
    }

    QString m_s;
    // The next unread character. Each parsing step leaves it just after what it consumed.
    int m_i = 0;
};

// Searches depth first and passes over fields without a dataset: "qty" * ds.price answers ds.
// Empty when no field names one.
QString firstDatasetOf(const NodePtr& n)
{
    if (!n)
        return {};
    if (n->kind == Node::Field && !n->text.isEmpty())
        return n->text;
    for (const auto& a : n->args) {
        const QString d = firstDatasetOf(a);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

QVariant eval(const NodePtr& n, EvalContext& ctx);

// Null and text that is no number count as 0, since toNumber sets its output even when it fails.
double numberOf(const QVariant& v)
{
    double d = 0;
    toNumber(v, &d);
    return d;
}

// Goes by the stored type, not the content: the text '12' is not numeric here, which makes + join
// it instead of adding.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The same text for the same expression, another for any other.
QString keyOf(const Node& n)
{
    // Seventeen significant digits tell any two different doubles apart, so close constants do not
    // share a key.
    QString k = QString::number(int(n.kind)) + u'(' + n.text + u'|' + n.field + u'|' + n.op + u'|' +
                QString::number(n.number, 'g', 17);
    for (const NodePtr& a : n.args)
        k += u',' + (a ? keyOf(*a) : QString());
    return k + u')';
}

QVariant callFunction(const NodePtr& n, EvalContext& ctx)
{
    const QString& f = n->text;
    if (f == u"SUM" || f == u"COUNT" || f == u"AVG" || f == u"MAX" || f == u"MIN") {
        // Aggregates: the second argument (a band name) is accepted and
        // ignored; the rows are those of the dataset the value names.
        QString ds = n->args.isEmpty() ? QString() : firstDatasetOf(n->args[0]);
        // A bare name in COUNT is the dataset itself, not a value to evaluate: COUNT(orders)
        // counts the rows of orders.
        if (f == u"COUNT" && !n->args.isEmpty() && n->args[0]->kind == Node::Name)
            ds = n->args[0]->text;
        // The key covers the whole call, the ignored second argument included, so SUM(x, a) and
        // SUM(x, b) have separate keys.
        return ctx.aggregate(keyOf(*n), ds.isEmpty() ? ctx.defaultDataset() : ds, [&]() -> QVariant {
            // a field's total the list worked out already: its rows are not read again
            if (f == u"SUM" && n->args.value(0) && n->args[0]->kind == Node::Field)
                if (const std::optional<double> known = ctx.knownSum(ds, n->args[0]->field))
                    return *known;
            double total = 0, best = 0;
            int count = 0;
            ctx.forEachRow(ds, [&] {
                // COUNT takes every row without evaluating its argument; the other aggregates
                // leave out rows whose value is null, so AVG divides by the non-null values only.
                if (f == u"COUNT") {
                    ++count;
                    return;
                }
                const QVariant v = eval(n->args.value(0), ctx);
                if (v.isNull())
                    return;
                const double d = numberOf(v);
                // The first value always becomes best, so MAX over -5 and -2 gives -2 and not the
                // initial 0. With no values at all, MAX and MIN answer 0.
                if (count == 0 || (f == u"MAX" && d > best) || (f == u"MIN" && d < best))
                    best = d;
                total += d;
                ++count;
            });
            if (f == u"COUNT") return count;
            if (f == u"SUM") return total;
            if (f == u"AVG") return count ? total / count : 0.0;
            return best;
        });
    }
    if (f == u"FORMATFLOAT" && n->args.size() == 2)
        return formatValue(numberOf(eval(n->args[1], ctx)), eval(n->args[0], ctx).toString());
    if (f == u"ROUND" && !n->args.isEmpty()) {
        // Limited to 0 to 15 places. ROUND(x, 2) builds the format 0.00 and reads the formatted
        // text back as a number, which makes it round the way printed figures do.
        const int places = qBound(0, n->args.size() > 1 ? int(numberOf(eval(n->args[1], ctx))) : 0, 15);
        const QString format = places ? QStringLiteral("0.") + QString(places, u'0') : QStringLiteral("0");
        return formatFloat(format, numberOf(eval(n->args[0], ctx))).toDouble();
    }
    if (f == u"ABS" && n->args.size() == 1)
        return std::fabs(numberOf(eval(n->args[0], ctx)));
    // Also reached by a known name with the wrong number of arguments, such as ABS with two.
    throw ReportError(QStringLiteral("未知函数：") + f);
}

QVariant eval(const NodePtr& n, EvalContext& ctx)
{
    if (!n)
        return {};
    switch (n->kind) {
    case Node::Number: return n->number;
    case Node::Text: return n->text;
    case Node::Field:
        return ctx.field(n->text.isEmpty() ? ctx.defaultDataset() : n->text, n->field);
    case Node::Name: return ctx.name(n->text);
    case Node::Neg: return -numberOf(eval(n->args[0], ctx));
    case Node::Call: return callFunction(n, ctx);
    case Node::Binary: {
        const QVariant a = eval(n->args[0], ctx), b = eval(n->args[1], ctx);
        if (n->op == u'+') {
            // Null acts as 0 beside a number and as empty text beside a text: null + 5 is 5, null
            // + 'kg' is kg. Two nulls add up to 0.
            const bool numeric = (isNumeric(a) || a.isNull()) && (isNumeric(b) || b.isNull());
            if (!numeric)
                return formatValue(a) + formatValue(b);
            return numberOf(a) + numberOf(b);
        }
        const double x = numberOf(a), y = numberOf(b);
        if (n->op == u'-') return x - y;
        if (n->op == u'*') return x * y;
        return y == 0 ? 0.0 : x / y;   // an empty quantity must not end the print
    }
    }
    return {};
}

}  // namespace

// Throws ReportError on bad syntax; an empty or blank text counts as such, because primary needs
// at least one character.
Expression Expression::parse(const QString& text)
{
    Expression e;
    e.m_root = Parser(text).parseAll();
    return e;
}

QVariant Expression::evaluate(EvalContext& ctx) const { return eval(m_root, ctx); }

QString Expression::firstDataset() const { return firstDatasetOf(m_root); }

namespace {
// Calls f on a node before its arguments, so results come in the order of the tree from the top,
// left to right.
void visit(const NodePtr& n, const std::function<void(const Node&)>& f)
{
    if (!n)
        return;
    f(*n);
    for (const auto& a : n->args)
        visit(a, f);
}
}  // namespace

// Pairs of dataset and field; the dataset is empty for a field written alone. Repeated fields are
// repeated here.
QList<std::pair<QString, QString>> Expression::fields() const
{
    QList<std::pair<QString, QString>> out;
    visit(m_root, [&](const Node& n) {
        if (n.kind == Node::Field)
            out.append({n.text, n.field});
    });
    return out;
}

// Includes names inside calls, so the band name given as an aggregate's second argument is listed
// too.
QStringList Expression::names() const
{
    QStringList out;
    visit(m_root, [&](const Node& n) {
        if (n.kind == Node::Name)
            out.append(n.text);
    });
    return out;
}

// The result tells a real zero from a value that is no number; out is 0 in both cases. Text is
// trimmed and read with a decimal point whatever the locale, so "12,5" is refused.
bool toNumber(const QVariant& v, double* out)
{
    if (v.isNull()) {
        *out = 0;
        return false;
    }
    if (isNumeric(v)) {
        *out = v.toDouble();
        return true;
    }
    bool ok = false;
    *out = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        *out = 0;
    return ok;
}

namespace {
std::function<QString(const QString&)>& namedFormats()
{
    static std::function<QString(const QString&)> resolve;
    return resolve;
}
}  // namespace

// Replaces the resolver for all later calls; an empty function brings back the built-in formats of
// resolvedFormat.
void setNamedFormats(std::function<QString(const QString& name)> resolve) { namedFormats() = std::move(resolve); }

QString resolvedFormat(const QString& format)
{
    // Only these three exact names are looked up; any other format is taken as a pattern already.
    if (format != u"qty" && format != u"qtytotal" && format != u"money")
        return format;
    if (namedFormats())
        return namedFormats()(format);
    return format == u"qty" ? QStringLiteral("#0.00;-#0.00") : QStringLiteral("#,0.00;-#,0.00");
}

QString formatValue(const QVariant& v, const QString& wanted)
{
    if (v.isNull())
        return {};
    // Must come before the date test below: qty, qtytotal and money all contain a y and would pass
    // for date patterns.
    const QString format = resolvedFormat(wanted);
    if (format.isEmpty()) {
        if (isNumeric(v))
            return sqlnum::plain(v.toDouble());
        return v.toString();
    }
    if (format.contains(u'y') || format.contains(u'M') || format.contains(u'd')) {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            const QString s = v.toString().trimmed();
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // As a last resort the first ten characters are read as a date at midnight. If that
            // fails too, the value prints as its own text.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        return dt.isValid() ? dt.toString(format) : v.toString();
    }
    double d = 0;
    // Text that is no number prints unchanged even under a number format.
    if (!toNumber(v, &d))
        return v.toString();
    // rounded as the grids round the same figure (43.175 shows 43.18 on
    // screen, so it prints so), not as the nearest double happens to lie
    return formatFloat(format, d);
}

// Index of the "]" that closes the "[" at open (brackets nest, quoted
// texts are skipped), or -1.
static int closingBracket(const QString& text, int open)
{
    // For "[a[0]]" opened at 0 the depth runs 1, 2, 1, 0 and the answer is 5.
    int depth = 0;
    QChar quote;
    for (int j = open; j < text.size(); ++j) {
        const QChar c = text[j];
        // A doubled quote closes and at once reopens the quoted text, which agrees with the
        // parser's reading of it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return j;
    }
    return -1;
}

// Gives the sources without their outer brackets and does not parse them, so faulty ones are
// listed as well. An unclosed bracket ends the search.
QStringList expressionsOf(const QString& text)
{
    QStringList out;
    int i = 0;
    while ((i = text.indexOf(u'[', i)) >= 0) {
        const int j = closingBracket(text, i);
        if (j < 0)
            break;
        out << text.mid(i + 1, j - i - 1);
        i = j + 1;
    }
    return out;
}

QString expandText(const QString& text, EvalContext& ctx, const QString& format, bool hideZeros)
{
    // Keyed by source text and kept between calls, so an expression repeated on every row is
    // parsed once. Sources that fail to parse are not stored.
    static QHash<QString, std::shared_ptr<Expression>> cache;
    QString out;
    int pos = 0;
    int i = 0;
    // In "Total: [1+2] pcs" the bracket opens at 7 and closes at 11: "Total: " is copied, 1+2
    // evaluated, and pos moves to 12 for the rest.
    while ((i = text.indexOf(u'[', pos)) >= 0) {
        const int j = closingBracket(text, i);
        if (j < 0)
            break;
        out += text.mid(pos, i - pos);
        const QString src = text.mid(i + 1, j - i - 1);
        std::shared_ptr<Expression> e = cache.value(src);
        if (!e) {
            try {
                e = std::make_shared<Expression>(Expression::parse(src));
            } catch (const ReportError&) {
                e = nullptr;
            }
            if (e)
                cache.insert(src, e);
        }
        if (!e) {
            // A part that does not parse stays in the text as written, brackets included. Only
            // parsing is caught: an error thrown by evaluate goes on to the caller.
            out += text.mid(i, j - i + 1);
        } else {
            const QVariant v = e->evaluate(ctx);
            double d = 0;
            // Tests the value before formatting: 0.001 under 0.00 is still printed, while a text
            // reading as zero is hidden like a number.
            if (hideZeros && toNumber(v, &d) && d == 0)
                ;
            else
                out += formatValue(v, format);
        }
        pos = j + 1;
    }
    // Copies what follows the last expression, or everything from an unclosed bracket onwards.
    out += text.mid(pos);
    return out;
}

}  // namespace report
