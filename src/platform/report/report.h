#pragma once
#include "platform/report/engine.h"
#include "platform/report/template.h"

#include <QObject>

class QPrinter;

namespace report {

// The report component of a window (frxReport1...): a template loaded by
// file name, datasets and text variables offered by name, preview, print
// and exports.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);

    // Loads a template file. A missing file leaves the report empty (never
    // with the template held before) and returns false. A file that cannot
    // be read or is not a template throws ReportError naming the file.
    bool loadFromFile(const QString& path);
    // The same for report\<fileName> of the program folder ("cgjh.fr3").
    bool load(const QString& fileName);
    // load() for a print: a missing file, one that cannot be read and one
    // that holds nothing to print are told to the operator by name (the
    // path as it is) and false is returned, so that the caller prints nothing.
    bool loadForPrint(const QString& fileName);
    static QString templatePath(const QString& fileName);
    // The file last loaded (or asked for), where the designer saves.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    Template& tmpl() { return m_template; }
    const Template& tmpl() const { return m_template; }
    void setTemplate(const Template& t) { m_template = t; }
    void clear() { m_template = Template(); }

    void setDataset(const QString& name, db::Dataset* dataset);
    db::Dataset* dataset(const QString& name) const;
    void clearDatasets() { m_datasets.clear(); }
    const Datasets& datasets() const { return m_datasets; }

    // value is an expression: "'" + text + "'" gives the text.
    void setVariable(const QString& name, const QString& value);
    bool hasVariable(const QString& name) const { return m_variables.contains(name); }
    QString variable(const QString& name) const { return m_variables.expression(name); }
    QString variableText(const QString& name) const;   // what the report shows
    void clearVariables() { m_variables.clear(); }
    // What Date and Time show (see Variables::setMoment); unset, the clock.
    void setMoment(const QDateTime& at) { m_variables.setMoment(at); }
    const Variables& variables() const { return m_variables; }

    PreparedReport prepare() const;

    // Shows the preview modally (through the Ui seam); print and the
    // exports are offered from it. A template without anything to print
    // is told to the operator instead of a blank page (answers 0).
    int showPreview();
    // Opens the designer on this report modally, titled with the template's
    // name (its file's name when none is given).
    int design(const QString& name = {});

    bool print(QPrinter* printer, QString* error = nullptr) const;
    bool exportPdf(const QString& path, QString* error = nullptr) const;
    // One JPEG per page: path itself for one page, else name_1.jpg, name_2.jpg...
    bool exportJpeg(const QString& path, QStringList* written = nullptr, QString* error = nullptr,
                    int dpi = 150) const;
    // The table exports lay the report out and write it a page at a time,
    // telling progress (done and total pages; false stops the export) or,
    // without it, showing the print's progress dialog with 取消. A stopped
    // or failed export leaves no file under the path (nor replaces one).
    using Progress = std::function<bool(int done, int total)>;
    bool exportXlsx(const QString& path, QString* error = nullptr, const Progress& progress = {}) const;
    bool exportHtml(const QString& path, QString* error = nullptr, const Progress& progress = {}) const;
    bool exportRtf(const QString& path, QString* error = nullptr, const Progress& progress = {}) const;

private:
    Template m_template;
    QString m_fileName;
    Datasets m_datasets;
    Variables m_variables;
};

}  // namespace report
