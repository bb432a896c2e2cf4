#include "coreui/listprint.h"

#include "core/reportvars.h"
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
