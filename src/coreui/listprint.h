#pragma once
#include <QSet>
#include <QString>

namespace db { class Dataset; }
namespace report { class Report; }

// Readies a list print: report\<name>.fr3 loaded afresh, the list offered
// under the name the template reads and the company variables set, so the
// head of the list names the company. A missing template is told to the
// operator and answers false: nothing is printed.
bool openListReport(report::Report& r, const QString& name, db::Dataset* list,
                    const QString& datasetName = {});

// Whether the loaded report reads none of the names, as a field of any of
// its data sets ([list."j_yfje"]) or bare (a variable such as [khqk]): a
// print shows no more than the window shows.
bool printsNoneOf(const report::Report& r, const QSet<QString>& names);
// The same for the template file report\<fileName>; a template that is
// missing or unreadable prints nothing and answers true. Shows nothing.
bool templatePrintsNoneOf(const QString& fileName, const QSet<QString>& names);
// Whether the loaded report reads of the data set named list only the
// fields in shown: a list printed for an operator whom a right denies
// something prints only what its grid shows him. A figure the list holds
// under another name than its column's (the stored amount beside the one
// the grid turns positive) is then no column shown and refuses the print,
// whatever it is named.
bool readsOnly(const report::Report& r, const QString& list, const QSet<QString>& shown);
// The same for the template file report\<fileName>; a template that is
// missing or unreadable prints nothing and answers true. Shows nothing.
bool templateReadsOnly(const QString& fileName, const QString& list, const QSet<QString>& shown);
