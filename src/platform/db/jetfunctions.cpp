/*
 * Gives a SQLite connection the Jet scalar functions plus the first and last aggregates.
 * registerFunctions binds each SQL name and argument count to a handler. A scalar handler usually
 * reads its arguments through argText or argNumber, computes with Qt types and hands text back
 * through resultText. Dates travel as text, so date handlers parse with parseDate, and cdate and
 * dateadd write with dateText. Scalar handlers keep nothing between calls; only the aggregates
 * carry state, in a per-group Holder that SQLite allocates.
 */
#include "platform/db/jetfunctions.h"

#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace jet {
namespace {

// Floats go through sqlnum::plain, so 5.0 reads as "5" where SQLite's own conversion would give
// "5.0". The type has to be read before sqlite3_value_text, which may convert the value in place.
// NULL comes back as a null QString, so handlers that must tell NULL from empty text check isNull
// first.
QString argText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return sqlnum::plain(sqlite3_value_double(v));
    const unsigned char* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// The length is in UTF-8 bytes, not characters. SQLITE_TRANSIENT makes SQLite take its own copy,
// which is needed because b is destroyed on return. A null QString ends up as empty text, not as
// SQL NULL.
void resultText(sqlite3_context* c, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// The whole trimmed text must be a number. On failure *out is left untouched, so callers set their
// default beforehand; out may be null when only the test matters.
bool parseNumber(const QString& text, double* out)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && out)
        *out = d;
    return ok;
}

// Never fails: NULL and text that is not entirely a number both count as 0. "12abc" therefore
// gives 0 here, while valOf gives 12.
double argNumber(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return 0;
    default: {
        double d = 0;
        parseNumber(argText(v), &d);
        return d;
    }
    }
}

// Jet's Val: the leading number of a text ("12abc" -> 12).
double valOf(const QString& s)
{
    // Takes an optional sign, then digits and points, and parses just that part: "-3.5kg" is cut
    // to "-3.5". With no leading number the parse fails and d stays 0.
    QString t = s.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == '.'))
        ++i;
    double d = 0;
    parseNumber(t.left(i), &d);
    return d;
}

// Tries the formats in turn and returns the first that matches the whole text; "2024-1-5" fails
// the padded forms and is caught by "yyyy-M-d". A date without a time gets midnight. Callers must
// test isValid, since empty or unknown text gives an invalid value.
QDateTime parseDate(const QString& s)
{
    const QString t = s.trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                          "yyyy-M-d H:mm:ss", "yyyy-M-d", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd", "yyyy/M/d",
                          "yyyyMMdd"}) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// A time of exactly midnight is dropped, so a pure date stays a pure date after a round trip
// through parseDate.
QString dateText(const QDateTime& d)
{
    if (d.time() == QTime(0, 0))
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Gives each handler the signature SQLite expects. The sqlite3_result_* calls return void, so
// "return sqlite3_result_null(c);" sets the result and leaves in one step.
#define FN(name) void name(sqlite3_context* c, int argc, sqlite3_value** a)

FN(fIsNumeric)
{
    const int ty = sqlite3_value_type(a[0]);
    bool yes = ty == SQLITE_INTEGER || ty == SQLITE_FLOAT;
    if (ty == SQLITE_TEXT) {
        const QString s = argText(a[0]).trimmed();
        yes = !s.isEmpty() && parseNumber(s, nullptr);
    }
    // Jet's true is -1, so predicates answer -1 or 0, not 1.
    sqlite3_result_int(c, yes ? -1 : 0);
}

FN(fLen)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    sqlite3_result_int(c, argText(a[0]).size());
}

FN(fLeft)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // The clamp to 0 matters: QString::left returns the whole string for a negative count.
    resultText(c, argText(a[0]).left(std::max(0, int(argNumber(a[1])))));
}

FN(fRight)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, argText(a[0]).right(std::max(0, int(argNumber(a[1])))));
}

FN(fMid)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // Jet positions start at 1 and QString's at 0: mid("abcdef", 2, 3) becomes s.mid(1, 3), "bcd".
    // A start below 1 is treated as 1. The length is clamped because QString::mid takes -1 as "to
    // the end".
    const int start = std::max(1, int(argNumber(a[1])));
    const QString s = argText(a[0]);
    resultText(c, argc > 2 ? s.mid(start - 1, std::max(0, int(argNumber(a[2])))) : s.mid(start - 1));
}

FN(fInstr)
{
    int start = 1;
    int i = 0;
    // With three arguments the first is the start position, which moves the two texts along by
    // one.
    if (argc == 3) {
        start = std::max(1, int(argNumber(a[0])));
        i = 1;
    }
    if (isNull(a[i]) || isNull(a[i + 1]))
        return sqlite3_result_null(c);
    const int pos = argText(a[i]).indexOf(argText(a[i + 1]), start - 1, Qt::CaseInsensitive);
    // indexOf gives -1 when nothing is found, so adding 1 yields both the 1-based position and 0
    // for "not found": instr(3, "abcABC", "b") searches from index 2, finds the "B" at 4 and
    // returns 5.
    sqlite3_result_int(c, pos + 1);
}

FN(fCstr)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, argText(a[0]));
}

// 2.5 gives 2 and 3.5 gives 4. NULL gives 0 through argNumber, unlike int and fix, which pass NULL
// on.
FN(fCint)
{
    // VB rounds to even at .5
    sqlite3_result_int64(c, qint64(std::nearbyint(argNumber(a[0]))));
}

FN(fCdbl) { sqlite3_result_double(c, argNumber(a[0])); }

FN(fVal) { sqlite3_result_double(c, valOf(argText(a[0]))); }

FN(fInt)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    // Rounds toward minus infinity, so -2.5 gives -3; fix cuts toward zero and gives -2.
    sqlite3_result_double(c, std::floor(argNumber(a[0])));
}

FN(fFix)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    sqlite3_result_double(c, std::trunc(argNumber(a[0])));
}

FN(fSgn)
{
    const double d = argNumber(a[0]);
    sqlite3_result_int(c, d > 0 ? 1 : (d < 0 ? -1 : 0));
}

// A value that is not NULL is passed through with its type intact. Without a replacement argument,
// NULL becomes empty text.
FN(fNz)
{
    if (!isNull(a[0]))
        return sqlite3_result_value(c, a[0]);
    if (argc > 1)
        return sqlite3_result_value(c, a[1]);
    resultText(c, QString());
}

FN(fIsNull) { sqlite3_result_int(c, isNull(a[0]) ? -1 : 0); }

FN(fUcase)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, argText(a[0]).toUpper());
}

FN(fLcase)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    resultText(c, argText(a[0]).toLower());
}

FN(fNow) { resultText(c, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); }
FN(fDate) { resultText(c, Clock::today().toString(QStringLiteral("yyyy-MM-dd"))); }
FN(fTime) { resultText(c, Clock::now().toString(QStringLiteral("HH:mm:ss"))); }

FN(fCdate)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QDateTime d = parseDate(argText(a[0]));
    // Unreadable text makes the whole SQL statement fail, whereas year, month and day return NULL
    // for it.
    if (!d.isValid())
        return sqlite3_result_error(c, "type mismatch in cdate", -1);
    resultText(c, dateText(d));
}

void datePart(sqlite3_context* c, sqlite3_value* v, int which)
{
    if (isNull(v))
        return sqlite3_result_null(c);
    const QDateTime d = parseDate(argText(v));
    if (!d.isValid())
        return sqlite3_result_null(c);
    sqlite3_result_int(c, which == 0 ? d.date().year() : which == 1 ? d.date().month() : d.date().day());
}
FN(fYear) { datePart(c, a[0], 0); }
FN(fMonth) { datePart(c, a[0], 1); }
FN(fDay) { datePart(c, a[0], 2); }

// format(value, pattern): the date patterns and the numeric patterns the
// system's SQL uses.
FN(fFormat)
{
    if (isNull(a[0]))
        return sqlite3_result_null(c);
    const QString pat = argc > 1 ? argText(a[1]) : QString();
    const QString low = pat.toLower();
    // Date patterns are recognised first, by their letters; a numeric pattern is considered only
    // when none of these occur.
    if (low.contains('y') || low.contains('d') || low.contains("hh") || low.contains("nn")) {
        const QDateTime d = parseDate(argText(a[0]));
        // A value that is no date is returned as its own text.
        if (!d.isValid())
            return resultText(c, argText(a[0]));
        QString q = pat;
        // Translates to Qt's letters, where MM is months, mm minutes and HH the 24-hour clock.
        // Months must be replaced before nn turns into mm, or minutes would become months:
        // "yyyy-mm-dd hh:nn" ends as "yyyy-MM-dd HH:mm".
        q.replace(QLatin1String("mm"), QLatin1String("MM"));
        q.replace(QLatin1String("nn"), QLatin1String("mm"));
        q.replace(QLatin1String("hh"), QLatin1String("HH"));
        return resultText(c, d.toString(q));
    }
    if (pat.contains('0') || pat.contains('#')) {
        const int dot = pat.indexOf('.');
        // Counts the characters after the point: "#,##0.00" has two, so 1234.5 is written
        // "1,234.50".
        const int decimals = dot < 0 ? 0 : pat.size() - dot - 1;
        const double v = argNumber(a[0]);
        QString s = QString::number(v, 'f', decimals);
        if (pat.contains(',')) {
            QLocale l(QLocale::English);
            s = l.toString(v, 'f', decimals);
        }
        return resultText(c, s);
    }
    resultText(c, argText(a[0]));
}

FN(fString)
{
    const int n = std::max(0, int(argNumber(a[0])));
    const QString ch = argText(a[1]);
    // Only the first character is repeated: string(3, "ab") gives "aaa". An empty text gives
    // spaces.
    resultText(c, QString(n, ch.isEmpty() ? QChar(' ') : ch[0]));
}

FN(fSpace) { resultText(c, QString(std::max(0, int(argNumber(a[0]))), QChar(' '))); }

FN(fChr) { resultText(c, QString(QChar(int(argNumber(a[0]))))); }

FN(fStr)
{
    const double d = argNumber(a[0]);
    // A leading space stands where the minus would be: 5 gives " 5", -5 gives "-5".
    resultText(c, (d >= 0 ? QStringLiteral(" ") : QString()) + sqlnum::plain(d));
}

// Arguments are condition and value pairs; the first condition that is not 0 wins, so both -1 and
// 1 count as true and NULL as false. No match gives NULL.
FN(fSwitch)
{
    for (int i = 0; i + 1 < argc; i += 2)
        if (argNumber(a[i]) != 0)
            return sqlite3_result_value(c, a[i + 1]);
    sqlite3_result_null(c);
}

// Years and months compare calendar fields, not elapsed time: from 2024-01-31 to 2024-02-01 is one
// month. Hours and minutes divide the elapsed seconds and drop the remainder. The result is
// negative when b is before a.
qint64 dateDiff(const QString& unit, const QDateTime& a, const QDateTime& b)
{
    const QString u = unit.toLower();
    if (u == "yyyy")
        return b.date().year() - a.date().year();
    if (u == "m")
        return (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    if (u == "h")
        return a.secsTo(b) / 3600;
    if (u == "n")
        return a.secsTo(b) / 60;
    if (u == "s")
        return a.secsTo(b);
    return a.date().daysTo(b.date());
}

FN(fDateDiff)
{
    const QDateTime x = parseDate(argText(a[1]));
    const QDateTime y = parseDate(argText(a[2]));
    if (!x.isValid() || !y.isValid())
        return sqlite3_result_null(c);
    sqlite3_result_int64(c, dateDiff(argText(a[0]), x, y));
}

// Qt moves a day that does not exist back to the month's end, so 2024-01-31 plus one month is
// 2024-02-29. The count loses any fraction before use.
FN(fDateAdd)
{
    QDateTime d = parseDate(argText(a[2]));
    if (!d.isValid())
        return sqlite3_result_null(c);
    const QString u = argText(a[0]).toLower();
    const int n = int(argNumber(a[1]));
    if (u == "yyyy")
        d = d.addYears(n);
    else if (u == "m")
        d = d.addMonths(n);
    else if (u == "h")
        d = d.addSecs(qint64(n) * 3600);
    else if (u == "n")
        d = d.addSecs(qint64(n) * 60);
    else if (u == "s")
        d = d.addSecs(n);
    else
        d = d.addDays(n);
    resultText(c, dateText(d));
}

// first() / last() aggregates: the value of the first / last row of a group.
struct Holder {
    // An owned copy made by sqlite3_value_dup, because step arguments are valid only during the
    // call.
    sqlite3_value* v;
    // Starts false without a constructor, as SQLite zero-fills the aggregate context. It is kept
    // apart from v's content so that a NULL in the first row still counts as the first value.
    bool set;
};

void firstStep(sqlite3_context* c, int, sqlite3_value** a)
{
    auto* h = static_cast<Holder*>(sqlite3_aggregate_context(c, sizeof(Holder)));
    if (h && !h->set) {
        h->v = sqlite3_value_dup(a[0]);
        h->set = true;
    }
}
void lastStep(sqlite3_context* c, int, sqlite3_value** a)
{
    auto* h = static_cast<Holder*>(sqlite3_aggregate_context(c, sizeof(Holder)));
    if (h) {
        // The previous copy must be released before it is replaced, or every row after the first
        // would leak one.
        if (h->set)
            sqlite3_value_free(h->v);
        h->v = sqlite3_value_dup(a[0]);
        h->set = true;
    }
}
void holderFinal(sqlite3_context* c)
{
    // Size 0 asks for the existing context without allocating, so a group with no rows yields a
    // null pointer and the result NULL.
    auto* h = static_cast<Holder*>(sqlite3_aggregate_context(c, 0));
    if (h && h->set) {
        // sqlite3_result_value copies, so the held value can be freed straight after.
        sqlite3_result_value(c, h->v);
        sqlite3_value_free(h->v);
    } else {
        sqlite3_result_null(c);
    }
}

}  // namespace

// Registrations belong to one connection, so this has to run for each one opened, before any SQL
// that uses these names.
void registerFunctions(sqlite3* db)
{
    struct F {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // Each argument count needs its own row; -1 accepts any number. SQL must call jet_left and
    // jet_right, as those are the names registered. The clock functions are not marked
    // deterministic, since SQLite may reuse the result of a deterministic call with equal
    // arguments.
    const F fns[] = {
        {"isnumeric", 1, fIsNumeric, true}, {"len", 1, fLen, true},        {"jet_left", 2, fLeft, true},
        {"jet_right", 2, fRight, true},        {"mid", 2, fMid, true},        {"mid", 3, fMid, true},
        {"instr", 3, fInstr, true},         {"cstr", 1, fCstr, true},      {"cint", 1, fCint, true},
        {"clng", 1, fCint, true},           {"cdbl", 1, fCdbl, true},      {"ccur", 1, fCdbl, true},
        {"csng", 1, fCdbl, true},           {"val", 1, fVal, true},        {"int", 1, fInt, true},
        {"fix", 1, fFix, true},             {"sgn", 1, fSgn, true},        {"nz", 1, fNz, true},
        {"nz", 2, fNz, true},               {"isnull", 1, fIsNull, true},  {"ucase", 1, fUcase, true},
        {"lcase", 1, fLcase, true},         {"now", 0, fNow, false},       {"date", 0, fDate, false},
        {"time", 0, fTime, false},          {"cdate", 1, fCdate, true},    {"datevalue", 1, fCdate, true},
        {"year", 1, fYear, true},           {"month", 1, fMonth, true},    {"day", 1, fDay, true},
        {"format", 1, fFormat, true},       {"format", 2, fFormat, true},  {"string", 2, fString, true},
        {"space", 1, fSpace, true},         {"chr", 1, fChr, true},        {"str", 1, fStr, true},
        {"switch", -1, fSwitch, true},      {"datediff", 3, fDateDiff, true}, {"dateadd", 3, fDateAdd, true},
    };
    for (const F& f : fns) {
        sqlite3_create_function_v2(db, f.name, f.args,
                                   SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), nullptr,
                                   f.fn, nullptr, nullptr, nullptr);
    }
    // Aggregates leave the scalar slot null and fill the step and final slots instead.
    sqlite3_create_function_v2(db, "first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, holderFinal, nullptr);
    sqlite3_create_function_v2(db, "last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, holderFinal, nullptr);
}

}  // namespace jet
