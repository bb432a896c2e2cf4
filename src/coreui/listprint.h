#pragma once
#include <QString>

namespace db { class Dataset; }
namespace report { class Report; }

// Readies a list print: report\<name>.fr3 loaded afresh, the list offered
// under the name the template reads and the company variables set, so the
// head of the list names the company. A missing template is told to the
// operator and answers false: nothing is printed.
bool openListReport(report::Report& r, const QString& name, db::Dataset* list,
                    const QString& datasetName = {});
