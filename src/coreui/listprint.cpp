#include "coreui/listprint.h"

#include "core/reportvars.h"
#include "platform/report/report.h"

#include <QRegularExpression>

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

bool printsNoneOf(const report::Report& r, const QSet<QString>& fields)
{
    if (fields.isEmpty())
        return true;
    static const QRegularExpression field(QStringLiteral("\\w+\\.&quot;(\\w+)&quot;|\\w+\\.\"(\\w+)\""));
    const QString xml = QString::fromUtf8(r.tmpl().toXml());
    for (auto it = field.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (fields.contains(m.captured(1)) || fields.contains(m.captured(2)))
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
