#include "coreui/listprint.h"

#include "core/reportvars.h"
#include "platform/report/expression.h"
#include "platform/report/report.h"

#include <functional>

namespace {

// Whether any expression of the report's objects reads what refused says.
bool readsAny(const report::Report& r, const std::function<bool(const report::Expression&)>& refused)
{
    for (const report::Band& b : r.tmpl().bands)
        for (const report::ReportObject& o : b.objects)
            for (const QString& source : report::expressionsOf(o.text)) {
                report::Expression e;
                try {
                    e = report::Expression::parse(source);
                } catch (const report::ReportError&) {
                    continue;   // printed as it stands: it reads nothing
                }
                if (refused(e))
                    return true;
            }
    return false;
}

// The template file as a report to look into; false when it is missing or
// unreadable (it prints nothing).
bool probe(report::Report& r, const QString& fileName)
{
    try {
        return r.load(fileName);
    } catch (const report::ReportError&) {
        return false;
    }
}

QSet<QString> lowered(const QSet<QString>& names)
{
    QSet<QString> l;
    for (const QString& n : names)
        l.insert(n.toLower());
    return l;
}

}  // namespace

bool openListReport(report::Report& r, const QString& name, db::Dataset* list, const QString& datasetName)
{
    r.clearVariables();
    r.clearDatasets();
    if (!r.loadForPrint(name + QStringLiteral(".fr3")))
        return false;
    r.setDataset(datasetName.isEmpty() ? name : datasetName, list);
    const ReportVariables company = companyVariables();
    for (auto it = company.begin(); it != company.end(); ++it)
        r.setVariable(it.key(), it.value());
    return true;
}

bool printsNoneOf(const report::Report& r, const QSet<QString>& names)
{
    if (names.isEmpty())
        return true;
    const QSet<QString> hidden = lowered(names);
    // a field read from any data set, or a name read bare (a variable, or
    // a field of the band's own data set)
    return !readsAny(r, [&](const report::Expression& e) {
        for (const auto& f : e.fields())
            if (hidden.contains(f.second.toLower()))
                return true;
        for (const QString& n : e.names())
            if (hidden.contains(n.toLower()))
                return true;
        return false;
    });
}

bool readsOnly(const report::Report& r, const QString& list, const QSet<QString>& shown)
{
    const QSet<QString> allowed = lowered(shown);
    return !readsAny(r, [&](const report::Expression& e) {
        for (const auto& f : e.fields())
            if (f.first.compare(list, Qt::CaseInsensitive) == 0 && !allowed.contains(f.second.toLower()))
                return true;
        return false;
    });
}

bool templatePrintsNoneOf(const QString& fileName, const QSet<QString>& fields)
{
    report::Report r;
    return !probe(r, fileName) || printsNoneOf(r, fields);
}

bool templateReadsOnly(const QString& fileName, const QString& list, const QSet<QString>& shown)
{
    report::Report r;
    return !probe(r, fileName) || readsOnly(r, list, shown);
}
