/*
 * Turns a statement in Jet's SQL into statements for SQLite. The text is cut into tokens, so that
 * the rewrites leave the inside of strings and bracketed names alone. A create table with a column
 * list, and an alter table that adds or alters columns, are answered first and end there. Other
 * statements pass through the rewrites of select into, of top and of the operators, which edit one
 * token list in place, and are then joined back into text. The schema's callback, which knows the
 * text columns, helps decide whether a plus adds or joins.
 */
#include "platform/db/jetdialect.h"

#include "platform/db/connection.h"

#include <QRegularExpression>
#include <vector>

namespace jet {
namespace {

// A name in brackets or backquotes is a Word with its quoting kept in the text, and a date literal
// is a String.
enum class T { Space, Word, Number, String, Op, Param };

struct Tok {
    T type;
    QString text;
    QString lower() const { return text.toLower(); }
    // The whole text is compared, brackets included, so a column written [top] or [select] does
    // not pass for the keyword.
    bool is(const char* w) const { return (type == T::Word) && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
    bool op(const char* o) const { return type == T::Op && text == QLatin1String(o); }
};

using Toks = std::vector<Tok>;

bool isWordStart(QChar c) { return c.isLetter() || c == '_' || c.unicode() > 127; }
// The dollar sign belongs to a word so that left$ or mid$ stays one token and can be found in
// textFunctions.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c.unicode() > 127; }

// Cuts the text from left to right, with i at the start of a token and j moving to its end. Each
// branch must leave j beyond i, or the loop would not end. Spaces become tokens as well, so that
// join gives back the spacing as it was written.
Toks tokenize(const QString& s)
{
    Toks out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        int j = i;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            out.push_back({T::Space, s.mid(i, j - i)});
        } else if (c == '\'' || c == '"') {
            // Jet takes both quotes as string delimiters; a doubled quote escapes.
            QString body;
            ++j;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        body += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                body += s[j++];
            }
            // The body has its doubled delimiters undone by now, and the new delimiter is the
            // single quote, so those inside are doubled again: "it's" becomes 'it''s', and "say
            // ""hi""" becomes 'say "hi"'.
            body.replace('\'', QLatin1String("''"));
            out.push_back({T::String, '\'' + body + '\''});
        } else if (c == '[') {
            while (j < n && s[j] != ']')
                ++j;
            if (j < n)
                ++j;
            out.push_back({T::Word, s.mid(i, j - i)});
        } else if (c == '`') {
            ++j;
            while (j < n && s[j] != '`')
                ++j;
            if (j < n)
                ++j;
            out.push_back({T::Word, s.mid(i, j - i)});
        } else if (c == '#') {
            // #2020-01-31# date literal
            int k = s.indexOf('#', i + 1);
            // The date keeps its text as written and loses the padding: # 2020-01-31 # becomes
            // '2020-01-31'. A # with no partner further on passes through as an operator.
            if (k > i) {
                out.push_back({T::String, '\'' + s.mid(i + 1, k - i - 1).trimmed() + '\''});
                j = k + 1;
            } else {
                out.push_back({T::Op, QString(c)});
                j = i + 1;
            }
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            while (j < n && (s[j].isDigit() || s[j] == '.'))
                ++j;
            // The exponent is taken only when a digit follows, directly or after a sign: 1e5 and
            // 1.5E-3 are one number each, while 2e gives the number 2 and the word e.
            if (j < n && (s[j] == 'e' || s[j] == 'E') && j + 1 < n
                && (s[j + 1].isDigit() || ((s[j + 1] == '+' || s[j + 1] == '-') && j + 2 < n && s[j + 2].isDigit()))) {
                j += 2;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            out.push_back({T::Number, s.mid(i, j - i)});
        } else if (isWordStart(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            out.push_back({T::Word, s.mid(i, j - i)});
        } else if ((c == ':' || c == '@') && i + 1 < n && isWordStart(s[i + 1])) {
            // The marker stays with its name, as in :id. A colon or @ with no name behind it goes
            // to the operators instead.
            ++j;
            while (j < n && isWordChar(s[j]))
                ++j;
            out.push_back({T::Param, s.mid(i, j - i)});
        } else if (c == '?') {
            out.push_back({T::Param, QStringLiteral("?")});
            j = i + 1;
        } else {
            // two-character operators
            const QString two = s.mid(i, 2);
            // A || already in the statement has to stay one token, since rewriteOperators looks
            // for it when it follows a chain of joins.
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("!=") || two == QLatin1String("||")) {
                out.push_back({T::Op, two});
                j = i + 2;
            } else {
                out.push_back({T::Op, QString(c)});
                j = i + 1;
            }
        }
        i = j;
    }
    return out;
}

// Index of the next non-space token at or after i, or -1.
int nextTok(const Toks& t, int i)
{
    for (int k = i; k < int(t.size()); ++k)
        if (t[k].type != T::Space)
            return k;
    // Check for -1 before adding one to the result: a search from -1 + 1 starts again at token 0.
    return -1;
}
// Mirror of nextTok, going backwards from i. An i below zero gives -1, so the token before index 0
// can be asked for without a check.
int prevTok(const Toks& t, int i)
{
    for (int k = i; k >= 0; --k)
        if (t[k].type != T::Space)
            return k;
    return -1;
}

// Takes the tokens from "from" up to, but not including, "to"; a negative "to" means up to the
// end. The space between minus signs matters after the rewrites as well: 5-true has become 5 - and
// -1 by then, and is written 5- -1.
QString join(const Toks& t, int from = 0, int to = -1)
{
    if (to < 0)
        to = int(t.size());
    QString out;
    for (int i = from; i < to; ++i) {
        const Tok& k = t[i];
        // Two minus signs must never touch: "--" starts a comment in SQLite.
        if (!out.isEmpty() && out.endsWith('-') && k.text.startsWith('-'))
            out += ' ';
        out += k.text;
    }
    return out;
}

// The schema's callback is asked for bare names, so [Name] and `Name` both give Name. A word
// without a matching pair comes back as it is.
QString stripBrackets(const QString& w)
{
    if (w.size() >= 2 && ((w.startsWith('[') && w.endsWith(']')) || (w.startsWith('`') && w.endsWith('`'))))
        return w.mid(1, w.size() - 2);
    return w;
}

// Functions whose result counts as a text beside a plus. Both left and jet_left are listed because
// rewriteOperators renames as it goes: a call on the left of the plus already has its new name,
// one on the right still has the old.
const QSet<QString>& textFunctions()
{
    static const QSet<QString> f = {"left", "right", "jet_left", "jet_right", "mid", "trim", "ltrim", "rtrim", "ucase", "lcase",
                                    "upper", "lower", "cstr", "format", "str", "string", "space",
                                    "replace", "substr", "chr", "left$", "right$", "mid$", "trim$",
                                    "format$", "str$", "ucase$", "lcase$", "date", "time", "now"};
    return f;
}

// Is the operand that ends at token index e (non-space) a text?
bool operandEndsText(const Toks& t, int e, const Schema& schema)
{
    if (e < 0)
        return false;
    const Tok& k = t[e];
    if (k.type == T::String)
        return true;
    // In a qualified name such as a.col the last token is the column already, so no dots need to
    // be followed here. The callback gets the column without its table, and with no callback set
    // no column counts as text.
    if (k.type == T::Word)
        return schema.isTextColumn && schema.isTextColumn(stripBrackets(k.text).toLower());
    if (k.op(")")) {
        int depth = 0;
        for (int i = e; i >= 0; --i) {
            if (t[i].op(")"))
                ++depth;
            else if (t[i].op("(")) {
                // Depth is back at zero at the bracket that matches the one at e. For trim(a) the
                // word before it is trim, which is in the set, so the operand is a text; for (n +
                // 'x') the answer comes from 'x'.
                if (--depth == 0) {
                    const int f = prevTok(t, i - 1);
                    if (f >= 0 && t[f].type == T::Word)
                        return textFunctions().contains(t[f].lower());
                    // a parenthesised expression: look at its last operand
                    return operandEndsText(t, prevTok(t, e - 1), schema);
                }
            }
        }
    }
    return false;
}

// Is the operand that starts at token index b (non-space) a text?
bool operandStartsText(const Toks& t, int b, const Schema& schema)
{
    // nextTok gives -1 when nothing follows the plus.
    if (b < 0)
        return false;
    const Tok& k = t[b];
    if (k.type == T::String)
        return true;
    if (k.type == T::Word) {
        // qualified name a.col: the column is the last part
        int e = b;
        // Steps over each dot and word, so that for a.b.col e ends on col. A dot with no word
        // behind it ends the walk.
        while (true) {
            const int dot = nextTok(t, e + 1);
            if (dot >= 0 && t[dot].op(".")) {
                const int nx = nextTok(t, dot + 1);
                if (nx >= 0 && t[nx].type == T::Word) {
                    e = nx;
                    continue;
                }
            }
            break;
        }
        const int after = nextTok(t, e + 1);
        if (after >= 0 && t[after].op("("))
            return textFunctions().contains(t[e].lower());
        return schema.isTextColumn && schema.isTextColumn(stripBrackets(t[e].text).toLower());
    }
    // Brackets on this side are judged by the first operand inside, through as many levels as
    // there are.
    if (k.op("(")) {
        const int inner = nextTok(t, b + 1);
        return operandStartsText(t, inner, schema);
    }
    return false;
}

// First token of the operand that ends at e.
int operandStart(const Toks& t, int e)
{
    if (e < 0)
        return e;
    int b = e;
    if (t[e].op(")")) {
        int depth = 0;
        // Walks back to the matching bracket; a word right before it is then taken in as the
        // function's name, so for trim(x) the operand starts at trim.
        for (int i = e; i >= 0; --i) {
            if (t[i].op(")"))
                ++depth;
            else if (t[i].op("(") && --depth == 0) {
                b = i;
                break;
            }
        }
        const int f = prevTok(t, b - 1);
        if (f >= 0 && t[f].type == T::Word)
            b = f;
    }
    // qualified names: a.col
    while (true) {
        const int dot = prevTok(t, b - 1);
        if (dot >= 0 && t[dot].op(".")) {
            const int q = prevTok(t, dot - 1);
            if (q >= 0 && t[q].type == T::Word) {
                b = q;
                continue;
            }
        }
        break;
    }
    return b;
}

// One pass from left to right that replaces tokens but neither adds nor removes them, so the
// indexes stay good. At a plus, the tokens before it are already rewritten and those after it are
// not; the tests on both sides count on that.
void rewriteOperators(Toks& t, const Schema& schema)
{
    for (int i = 0; i < int(t.size()); ++i) {
        Tok& k = t[i];
        if (k.type == T::Word) {
            const QString l = k.lower();
            const int nx = nextTok(t, i + 1);
            // A bracket after the word tells the call left(x, 2), which is renamed, from the left
            // of a left join, which must stay.
            const bool call = nx >= 0 && t[nx].op("(");
            // True is -1 in Jet, while SQLite's own true is 1, so a comparison with a stored -1
            // would fail if the word were kept.
            if (!call && l == QLatin1String("true"))
                k = {T::Number, QStringLiteral("-1")};
            else if (!call && l == QLatin1String("false"))
                k = {T::Number, QStringLiteral("0")};
            else if (l == QLatin1String("mod"))
                k = {T::Op, QStringLiteral("%")};
            else if (call && (l == QLatin1String("left") || l == QLatin1String("right")))
                k.text = QStringLiteral("jet_") + l;   // keywords in SQLite
            else if (l == QLatin1String("distinctrow"))
                k.text = QStringLiteral("distinct");
        } else if (k.op("&")) {
            k.text = QStringLiteral("||");
        } else if (k.op("/")) {
            // Jet divides as real numbers; SQLite divides integers as integers.
            k.text = QStringLiteral("*1.0/");
        } else if (k.op("+")) {
            // A mod on the left has already become the operator %, so the plus in a mod +b is seen
            // as unary too.
            const int p = prevTok(t, i - 1);
            // A unary plus (after an operator, an opening bracket or a
            // clause's keyword) stays.
            if (p < 0 || (t[p].type == T::Op && !t[p].op(")")) || t[p].is("select") || t[p].is("where")
                || t[p].is("and") || t[p].is("or") || t[p].is("not") || t[p].is("by"))
                continue;
            // In a chain a+b+c, once one "+" joins texts, the rest join too.
            const int before = prevTok(t, operandStart(t, p) - 1);
            // With a number column n, 'x'+n+1 becomes 'x'||n||1: the second plus has no text
            // beside it, but the operator before n has just been turned into ||.
            const bool chained = before >= 0 && t[before].op("||");
            if (chained || operandEndsText(t, p, schema) || operandStartsText(t, nextTok(t, i + 1), schema))
                k.text = QStringLiteral("||");
        }
    }
}

// Covers union all through its first word. An order by does not end the scope, because SQLite
// wants the limit after it.
bool isClauseEnd(const Tok& k)
{
    return k.is("union");
}

// Rewrites "select top N" into "limit N" for every select, innermost first.
void rewriteTop(Toks& t)
{
    // Going backwards keeps i good: tokens are erased and inserted at i or beyond it, so the
    // selects still to be visited do not move.
    for (int i = int(t.size()) - 1; i >= 0; --i) {
        if (!t[i].is("select"))
            continue;
        int a = nextTok(t, i + 1);
        if (a >= 0 && (t[a].is("distinct") || t[a].is("all")))
            a = nextTok(t, a + 1);
        if (a < 0 || !t[a].is("top"))
            continue;
        const int num = nextTok(t, a + 1);
        // Without a number behind it, top is left alone, as in select top from t, where it is a
        // column.
        if (num < 0 || t[num].type != T::Number)
            continue;
        const QString limit = t[num].text;
        int afterNum = num + 1;
        const int pc = nextTok(t, afterNum);
        bool percent = pc >= 0 && t[pc].is("percent");
        if (percent)
            afterNum = pc + 1;
        // remove "top N [percent]"
        t.erase(t.begin() + a, t.begin() + afterNum);
        // find the end of this select's scope
        int depth = 0;
        // The scope runs to the end of the text unless a union, a semicolon or a closing bracket
        // ends it sooner. A bracket does so only at depth 0, where its opening one stands before
        // this select.
        int end = int(t.size());
        bool inCompound = false;
        for (int k = i + 1; k < int(t.size()); ++k) {
            if (t[k].op("("))
                ++depth;
            else if (t[k].op(")")) {
                if (depth == 0) {
                    end = k;
                    break;
                }
                --depth;
            } else if (depth == 0 && isClauseEnd(t[k])) {
                end = k;
                inCompound = true;
                break;
            } else if (depth == 0 && t[k].op(";")) {
                end = k;
                break;
            }
        }
        // a union before this select at the same depth?
        {
            // The last select of a union has no union after it, so the tokens before it are
            // searched as well. Going backwards, a closing bracket goes one level down, and an
            // opening one at level 0 is the bracket around this select, where the search stops.
            int d = 0;
            for (int k = i - 1; k >= 0; --k) {
                if (t[k].op(")"))
                    ++d;
                else if (t[k].op("(")) {
                    if (d == 0)
                        break;
                    --d;
                } else if (d == 0 && isClauseEnd(t[k])) {
                    inCompound = true;
                    break;
                }
            }
        }
        const QString lim = percent ? QString() : QStringLiteral(" limit ") + limit;
        if (lim.isEmpty())
            continue;
        // The spaces at both ends keep the limit apart from the word before it and from a union
        // right after it.
        Toks ins = {{T::Space, QStringLiteral(" ")}, {T::Word, QStringLiteral("limit")},
                    {T::Space, QStringLiteral(" ")}, {T::Number, limit}, {T::Space, QStringLiteral(" ")}};
        t.insert(t.begin() + end, ins.begin(), ins.end());
        // Apart from spacing, select top 2 a from t union select b from u becomes select * from
        // (select a from t limit 2) union select b from u.
        if (inCompound) {
            // LIMIT inside a compound must sit in a sub-select of its own.
            Toks close = {{T::Op, QStringLiteral(")")}, {T::Space, QStringLiteral(" ")}};
            // The closing part goes in before the opening one, because tokens inserted at i would
            // shift end.
            t.insert(t.begin() + end + int(ins.size()), close.begin(), close.end());
            Toks open = {{T::Word, QStringLiteral("select")}, {T::Space, QStringLiteral(" ")},
                         {T::Op, QStringLiteral("*")}, {T::Space, QStringLiteral(" ")},
                         {T::Word, QStringLiteral("from")}, {T::Space, QStringLiteral(" ")},
                         {T::Op, QStringLiteral("(")}};
            t.insert(t.begin() + i, open.begin(), open.end());
        }
    }
}

// "select a,b into t from ..." -> "create table t as select a,b from ..."
bool rewriteSelectInto(Toks& t)
{
    // The first word must be select, so an insert into is not touched.
    const int s = nextTok(t, 0);
    if (s < 0 || !t[s].is("select"))
        return false;
    // A from or into inside brackets belongs to a sub-select among the columns and is passed over.
    // The first from outside brackets means a plain select.
    int depth = 0;
    for (int k = s + 1; k < int(t.size()); ++k) {
        if (t[k].op("("))
            ++depth;
        else if (t[k].op(")"))
            --depth;
        else if (depth == 0 && t[k].is("from"))
            return false;
        else if (depth == 0 && t[k].is("into")) {
            const int name = nextTok(t, k + 1);
            if (name < 0)
                return false;
            // Copied, since the erase below removes the token it comes from.
            const QString table = t[name].text;
            t.erase(t.begin() + k, t.begin() + name + 1);
            Toks head = {{T::Word, QStringLiteral("create")}, {T::Space, QStringLiteral(" ")},
                         {T::Word, QStringLiteral("table")},  {T::Space, QStringLiteral(" ")},
                         {T::Word, table},                    {T::Space, QStringLiteral(" ")},
                         {T::Word, QStringLiteral("as")},     {T::Space, QStringLiteral(" ")}};
            t.insert(t.begin() + s, head.begin(), head.end());
            return true;
        }
    }
    return false;
}

// Rewrites the type of one column definition (tokens from b to e, exclusive).
QString columnDef(const Toks& t, int b, int e)
{
    int name = nextTok(t, b);
    if (name < 0 || name >= e)
        return join(t, b, e);
    // A table constraint in the column list has no type to map and is kept as written.
    if (t[name].is("constraint") || t[name].is("primary") || t[name].is("unique") || t[name].is("foreign")) {
        return join(t, b, e);
    }
    int ty = nextTok(t, name + 1);
    if (ty < 0 || ty >= e)
        return join(t, b, e);
    // the type: a word, optionally followed by "(...)"
    int tyEnd = ty + 1;
    const int paren = nextTok(t, tyEnd);
    // The bracket counts as part of the type only when it lies within this definition; beyond e it
    // belongs to something else.
    if (paren >= 0 && paren < e && t[paren].op("(")) {
        int k = paren;
        while (k < e && !t[k].op(")"))
            ++k;
        tyEnd = k + 1;
    }
    QString typeText = join(t, ty, tyEnd);
    // "varchar (16)" and friends
    QString mapped = mapType(typeText);
    QString rest = join(t, tyEnd, e);
    if (t[ty].is("counter") || t[ty].is("autoincrement") || t[ty].is("identity")) {
        // auto-numbered; the primary key constraint makes it SQLite's rowid
        rest.remove(QRegularExpression(QStringLiteral("^\\s*\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\)")));
    }
    // The name and its spacing stay as written: name varchar(16) not null becomes name TEXT
    // COLLATE NOCASE not null.
    return join(t, b, ty) + mapped + rest;
}

// "alter table t alter column c type": SQLite cannot change a column. Texts
// have no length here, so making a text column wider or narrower is already
// true and runs nothing; a change to another kind of type cannot be made in
// place and is refused before anything runs.
QStringList alterColumn(const Toks& t, int name, int verb, const Schema& schema)
{
    // The word column may be left out, so col is first the token after the verb and moves on if
    // that was the keyword.
    int col = nextTok(t, verb + 1);
    if (col >= 0 && t[col].is("column"))
        col = nextTok(t, col + 1);
    const int ty = col >= 0 ? nextTok(t, col + 1) : -1;
    if (ty < 0)
        throw db::DbError(QStringLiteral("alter column 语句不完整：") + join(t).trimmed());
    const QString table = stripBrackets(t[name].text);
    const QString column = stripBrackets(t[col].text);
    const bool wantText = mapType(t[ty].text).startsWith(QLatin1String("TEXT"));
    // With no callback set the column does not count as text, so a change from text to text is
    // refused as well.
    const bool haveText = schema.isTextColumn && schema.isTextColumn(column.toLower());
    if (wantText && haveText)
        return {};
    throw db::DbError(QStringLiteral("不能修改表 %1 中列 %2 的类型：数据库不支持把已有的列改为另一种类型（%3）")
                          .arg(table, column, join(t, ty).trimmed()));
}

// When handled comes back true the list is the whole answer, even if empty. When it is false the
// list means nothing, and the tokens, which are read here but not changed, go on to the other
// rewrites.
QStringList rewriteDdl(Toks& t, const Schema& schema, bool* handled)
{
    *handled = false;
    const int a = nextTok(t, 0);
    if (a < 0)
        return {};
    const int b = nextTok(t, a + 1);
    if (b < 0)
        return {};
    if (t[a].is("create") && t[b].is("table")) {
        // find the column list
        int open = -1;
        // An "as" before the first bracket means create table t as select, which is left to the
        // other rewrites. Without this test a bracket in that select, such as the one in count(*),
        // would pass for the start of the column list.
        for (int k = b + 1; k < int(t.size()); ++k)
            if (t[k].op("(")) {
                open = k;
                break;
            } else if (t[k].is("as"))
                return {};
        if (open < 0)
            return {};
        *handled = true;
        QString out = join(t, 0, open + 1);
        // Counted from inside the list, so the comma in numeric(10,2) stands at depth 1 and does
        // not split the column.
        int depth = 0;
        int start = open + 1;
        int close = int(t.size());
        for (int k = open + 1; k < int(t.size()); ++k) {
            if (t[k].op("("))
                ++depth;
            else if (t[k].op(")")) {
                // A closing bracket at depth 0 ends the list, and the last column is written here
                // because no comma follows it.
                if (depth == 0) {
                    out += columnDef(t, start, k);
                    close = k;
                    break;
                }
                --depth;
            } else if (depth == 0 && t[k].op(",")) {
                out += columnDef(t, start, k) + ',';
                start = k + 1;
            }
        }
        out += join(t, close);
        return {out};
    }
    if (t[a].is("alter") && t[b].is("table")) {
        const int name = nextTok(t, b + 1);
        const int verb = name >= 0 ? nextTok(t, name + 1) : -1;
        if (verb >= 0 && t[verb].is("alter")) {
            *handled = true;
            return alterColumn(t, name, verb, schema);
        }
        // Other changes, such as drop, are not handled here and pass on to the later steps.
        if (verb < 0 || !t[verb].is("add"))
            return {};
        *handled = true;
        int first = nextTok(t, verb + 1);
        if (first >= 0 && t[first].is("column"))
            first = first + 1;
        // SQLite adds one column per statement, so a list is split: add a int, b varchar(5) on
        // table t gives alter table t add column a INTEGER and alter table t add column b TEXT
        // COLLATE NOCASE.
        const QString head = QStringLiteral("alter table ") + t[name].text + QStringLiteral(" add column ");
        QStringList out;
        int depth = 0;
        int start = first;
        // k runs one past the last token so that the final definition, with no comma after it, is
        // written by the same branch. The end is tested first, so t[k] is not read there.
        for (int k = first; k <= int(t.size()); ++k) {
            if (k == int(t.size()) || (depth == 0 && t[k].op(","))) {
                QString def = columnDef(t, start, k).trimmed();
                if (def.startsWith(QLatin1String("column "), Qt::CaseInsensitive))
                    def = def.mid(7).trimmed();
                // The semicolon that ends the statement falls into the last definition.
                if (def.endsWith(';'))
                    def.chop(1);
                if (!def.isEmpty())
                    out << head + def;
                start = k + 1;
                continue;
            }
            if (t[k].op("("))
                ++depth;
            else if (t[k].op(")"))
                --depth;
        }
        return out;
    }
    return {};
}

}  // namespace

// Gives the SQLite type for a Jet type in any case, with or without a length. A type that is in
// none of the lists becomes text. alterColumn relies on the result for a text starting with TEXT.
QString mapType(const QString& jetType)
{
    QString ty = jetType.trimmed().toLower();
    // Cuts from the first bracket on, so varchar (16) is compared as varchar.
    ty.remove(QRegularExpression(QStringLiteral("\\s*\\(.*$")));
    // The auto-numbered types must come out as exactly INTEGER, because SQLite makes a primary key
    // its rowid only under that type name.
    if (ty == "counter" || ty == "autoincrement" || ty == "identity" || ty == "int" || ty == "integer"
        || ty == "long" || ty == "smallint" || ty == "short" || ty == "byte" || ty == "tinyint"
        || ty == "bigint")
        return QStringLiteral("INTEGER");
    // SQLite gives a type with INT in its name integer affinity, so the values are stored as
    // integers while the declared type still tells these columns from numbers.
    if (ty == "bit" || ty == "yesno" || ty == "logical" || ty == "boolean" || ty == "bool")
        return QStringLiteral("BOOLINT");
    if (ty == "numeric" || ty == "decimal" || ty == "money" || ty == "currency" || ty == "float"
        || ty == "double" || ty == "real" || ty == "single" || ty == "number")
        return QStringLiteral("REAL");
    if (ty == "image" || ty == "longbinary" || ty == "binary" || ty == "varbinary" || ty == "oleobject"
        || ty == "blob")
        return QStringLiteral("BLOB");
    // text, varchar, nvarchar, char, nchar, memo, longtext, ntext, datetime, date, time
    return QStringLiteral("TEXT COLLATE NOCASE");
}

// Returns the statements to run, in order. There may be none, as for a text column altered to
// text, or several, as for an add of several columns. A column change that cannot be made throws
// DbError.
QStringList translate(const QString& jetSql, const Schema& schema)
{
    Toks t = tokenize(jetSql);
    bool ddl = false;
    QStringList out = rewriteDdl(t, schema, &ddl);
    if (ddl)
        return out;
    // Comes before rewriteTop, which may wrap a select of a union in select * from ( and so put a
    // from ahead of the into, where this search gives up. rewriteTop looks at every select and
    // still finds the one behind create table t as.
    rewriteSelectInto(t);
    rewriteTop(t);
    rewriteOperators(t, schema);
    return {join(t)};
}

}  // namespace jet
