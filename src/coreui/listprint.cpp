#include "coreui/listprint.h"

#include "core/reportvars.h"
#include "platform/report/expression.h"
#include "platform/report/report.h"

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
    QSet<QString> hidden;
    for (const QString& n : names)
        hidden.insert(n.toLower());
    // a field read from any data set, or a name read bare (a variable, or
    // a field of the band's own data set)
    for (const report::Band& b : r.tmpl().bands)
        for (const report::ReportObject& o : b.objects)
            for (const QString& source : report::expressionsOf(o.text)) {
                report::Expression e;
                try {
                    e = report::Expression::parse(source);
                } catch (const report::ReportError&) {
                    continue;   // printed as it stands: it reads nothing
                }
                for (const auto& f : e.fields())
                    if (hidden.contains(f.second.toLower()))
                        return false;
                for (const QString& n : e.names())
                    if (hidden.contains(n.toLower()))
                        return false;
            }
    return true;
}

bool templatePrintsNoneOf(const QString& fileName, const QSet<QString>& fields)
{
    report::Report probe;
    try {
        if (!probe.load(fileName))
            return true;
    } catch (const report::ReportError&) {
        return true;
    }
    return printsNoneOf(probe, fields);
}
