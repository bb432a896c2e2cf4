/*
 * Loads a report template, checks that it has something to print, and turns it, with its datasets
 * and variables, into a preview, a print or a file. The print and the exports first count the
 * pages, then have layOutPages hand them over one at a time, so a page can be painted or written
 * and dropped. Printer and PDF share paintAll, the JPEG export draws an image per page, and HTML,
 * RTF and XLSX take table rows from forEachTableRow. Template, datasets and variables have to be
 * set before an output method runs. A stopped or failed output returns false, with the reason in
 * error when the caller passed one.
 */
#include "platform/report/report.h"

#include "platform/db/dataset.h"
#include "platform/office/excel.h"
#include "platform/os/programfolder.h"
#include "platform/report/designer.h"
#include "platform/report/pdftext.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <memory>

namespace report {

Report::Report(QObject* parent) : QObject(parent) {}

QString Report::templatePath(const QString& fileName)
{
    return ProgramFolder::file(QStringLiteral("report\\") + fileName);
}

// A missing file returns false, while a file that cannot be opened or parsed throws ReportError.
// The name is stored and the old template dropped before anything can fail, so after a failure
// m_fileName names the file tried and m_template is blank, not the report loaded before.
bool Report::loadFromFile(const QString& path)
{
    m_fileName = path;
    m_template = Template();
    QFile f(path);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法打开报表模板：") + QDir::toNativeSeparators(path));
    try {
        m_template = Template::fromXml(f.readAll());
    } catch (const ReportError& e) {
        // fromXml gets only the bytes and cannot know the file, so the path is added to its
        // message here.
        throw ReportError(e.message() + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）"));
    }
    return true;
}

bool Report::load(const QString& fileName) { return loadFromFile(templatePath(fileName)); }

namespace {
// One wording for both places that refuse a template without objects, loadForPrint and
// showPreview.
QString emptyTemplateText(const QString& path)
{
    return QStringLiteral("报表模板中没有任何内容，无法打印：") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\n\r\n请先在“报表设计”中设计该报表。");
}
}  // namespace

// Every failure is shown to the user here and becomes false, so a caller only has to give up and
// not report it again. A template that loads but holds no objects counts as a failure too,
// although load returns true for it.
bool Report::loadForPrint(const QString& fileName)
{
    bool found = false;
    try {
        found = load(fileName);
    } catch (const ReportError& e) {
        // told here, not by the program's error handler, which would show the path in lower case
        showMessage(e.message());
        return false;
    }
    if (!found) {
        // load has already put the full path into m_fileName, even though the file was not found.
        showMessage(QStringLiteral("找不到报表模板文件：") + QDir::toNativeSeparators(m_fileName) +
                    QStringLiteral("，无法打印。"));
        return false;
    }
    if (!m_template.hasObjects()) {
        showMessage(emptyTemplateText(m_fileName));
        return false;
    }
    return true;
}

bool Report::saveToFile(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // open or write leaves the existing template as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_template.toXml()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法保存报表模板：") + path;
        return false;
    }
    return true;
}

void Report::setDataset(const QString& name, db::Dataset* dataset) { m_datasets.insert(name, dataset); }

// Null when no dataset was set under the name.
db::Dataset* Report::dataset(const QString& name) const { return m_datasets.value(name); }

void Report::setVariable(const QString& name, const QString& value) { m_variables.set(name, value); }

QString Report::variableText(const QString& name) const
{
    // The qualifier is needed: inside the class the plain name finds this member and not the
    // function of the namespace. The same holds for prepare below.
    return report::variableText(m_variables, m_datasets, name);
}

PreparedReport Report::prepare() const { return report::prepare(m_template, m_datasets, m_variables); }

// Returns the dialog's result, or 0 when no preview was shown because the template is empty or the
// count of the pages was stopped.
int Report::showPreview()
{
    if (!m_template.hasObjects()) {
        showMessage(emptyTemplateText(m_fileName));
        return 0;
    }
    auto* w = new PreviewWindow(this);
    // The constructor counts the pages, so a stop is already known here, before the window is
    // shown. Deleting the window also matters for the report: its destructor clears the moment the
    // constructor set.
    if (!w->counted()) {   // stopped by the clerk
        delete w;
        return 0;
    }
    const int rc = Ui::get().showModal(w);
    delete w;
    return rc;
}

int Report::design(const QString& name)
{
    auto* w = new DesignerWindow(this, name);
    const int rc = Ui::get().showModal(w);
    delete w;
    return rc;
}

namespace {

// QPageSize wants the portrait size, and the orientation turns it. A page 297 wide and 210 high
// becomes a 210 × 297 sheet set to Landscape; passing 297 × 210 with Landscape would turn it
// twice. The margins are zero so that drawing starts at the sheet's corner.
QPageLayout layoutOf(const PageSetup& page)
{
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Shown once a print takes a moment: how many pages are out, and a way to
// stop. Pages are laid out and painted one at a time, so the window keeps
// painting between them.
class PrintProgress : public WorkProgress {
public:
    explicit PrintProgress(int total) : WorkProgress(QStringLiteral("正在输出报表，请稍候……"), total) {}
};

// Lays the report out and paints it page by page onto dev: one page is
// held at a time however long the result.
bool paintAll(QPagedPaintDevice& dev, const Template& t, const Datasets& ds, const Variables& vars, double dpi,
              QString* error, const std::function<void(const PreparedPage&)>& painted = {})
{
    // This pass lays nothing out for painting; it gives the total that both the progress box and
    // layOutPages need before the first page.
    const int total = pageCount(t, ds, vars);
    QPainter p;
    if (!p.begin(&dev)) {
        if (error)
            *error = QStringLiteral("无法输出报表");
        return false;
    }
    PrintProgress progress(total);
    const int done = layOutPages(t, ds, vars, total, [&](int page, PreparedPage& laidOut) {
        // The device already has its first page when the painter begins, so a new one is started
        // only before the second and later pages. Doing it after each page would leave a blank
        // sheet at the end.
        if (page > 0)
            dev.newPage();
        renderPage(p, laidOut, dpi, dpi);
        if (painted)
            painted(laidOut);
        // page counts from 0 and the progress from 1. A false from step stops the layout, which
        // then returns a negative number.
        return progress.step(page + 1);
    });
    p.end();
    if (done < 0) {
        if (error)
            *error = QStringLiteral("报表输出已取消");
        return false;
    }
    return true;
}

// The number a printed text shows when the template gives its object a
// number format ("0.00", "#,##0.00"); invalid for any other text.
QVariant printedNumber(const QString& printed, const QString& format)
{
    // Letters that mark a date or time format. "#,##0.00" has none of them and passes,
    // "yyyy-MM-dd" already fails for want of a 0 or #, and "0.0 h" is turned away by its h.
    static const QRegularExpression dateParts(QStringLiteral("[yMdHhms]"));
    if (format.isEmpty() || !(format.contains(u'0') || format.contains(u'#')) || format.contains(dateParts))
        return {};
    return office::shownNumber(printed);
}

// The line breaks are replaced after the escaping; the other way round, the brackets of the <br>
// would be escaped as well.
QString htmlEscape(const QString& s) { return s.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); }

// Returns pure ASCII, which exportRtf relies on when it converts the row to Latin-1. Backslash and
// braces are RTF syntax and get a backslash before them.
QString rtfEscape(const QString& s)
{
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\line ");
        else if (u < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

const QString kCancelled = QStringLiteral("报表输出已取消");

// Lays the report out a page at a time and hands each row of its table on
// with the number formats of its cells, the page then dropped; false once
// the operator (or progress) stopped it.
// The table's columns (left edges, see tableOf) and the page count come from
// the pass that counts the pages; columns empty: that pass is made here.
bool forEachTableRow(const Template& t, const Datasets& ds, const Variables& vars, const Report::Progress& progress,
                     const std::function<void(const QStringList& row, const QStringList& formats)>& put,
                     QList<int> columns = {}, int total = -1)
{
    // A negative total means the caller has not counted yet. columns is a copy, so it can be
    // filled here without touching the caller's list; a caller that passes a total has to pass the
    // columns of the same count with it.
    if (total < 0)
        total = pageCount(t, ds, vars, &columns);
    // The box is made only when the caller gave no progress function; otherwise that function
    // alone reports the pages and decides whether to go on.
    std::unique_ptr<PrintProgress> dialog;
    if (!progress)
        dialog = std::make_unique<PrintProgress>(total);
    return layOutPages(t, ds, vars, total, [&](int page, PreparedPage& laidOut) {
               QVector<QStringList> formats;
               // Every page is cut by the same columns, so a cell keeps its column from the first
               // page to the last.
               const QVector<QStringList> rows = tableOf(laidOut, columns, &formats);
               for (int r = 0; r < rows.size(); ++r)
                   put(rows[r], formats[r]);
               return progress ? progress(page + 1, total) : dialog->step(page + 1);
           }) >= 0;
}

// A text export streamed into a file beside the target, which takes its
// name only when complete: stopped or failed, nothing is left behind.
bool writeTextRows(const QString& path, const QByteArray& head, const QByteArray& tail, const Template& t,
                   const Datasets& ds, const Variables& vars, const Report::Progress& progress,
                   const std::function<QByteArray(const QStringList& row)>& rowText, QString* error)
{
    QSaveFile f(path);
    bool written = f.open(QIODevice::WriteOnly) && f.write(head) >= 0;
    // put cannot stop the layout: after a failed write, written stays false, the later rows are
    // skipped and the failure is reported below.
    const bool whole = written && forEachTableRow(t, ds, vars, progress, [&](const QStringList& row, const QStringList&) {
        written = written && f.write(rowText(row)) >= 0;
    });
    if (!whole) {
        f.cancelWriting();
        // whole is also false when the file could not be opened or the head not written, so
        // written tells a stop by the operator from a file error.
        if (error)
            *error = written ? kCancelled : QStringLiteral("无法写入文件：") + path;
        return false;
    }
    // Returning without commit is enough to drop the temporary file, as QSaveFile discards what
    // was not committed.
    if (!written || f.write(tail) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return true;
}

}  // namespace

bool Report::print(QPrinter* printer, QString* error) const
{
    printer->setPageLayout(layoutOf(m_template.page));
    // Puts the painter's origin at the corner of the paper and not of the printable area, so
    // positions on the page match the template.
    printer->setFullPage(true);
    return paintAll(*printer, m_template, m_datasets, m_variables, printer->resolution(), error);
}

bool Report::exportPdf(const QString& path, QString* error) const
{
    // Written beside the name and put in place only when whole: a stopped
    // or failed export leaves no half file and an existing one as it was.
    const QString part = path + QStringLiteral(".part");
    // Removes the partial file on each way out. An empty reason leaves error as paintAll set it,
    // so a stop is not reported as a write failure.
    auto fail = [&](const QString& why) {
        QFile::remove(part);
        if (error && !why.isEmpty())
            *error = why;
        return false;
    };
    // Collects the texts of each page as it is painted; restoreDrawnText needs them once the file
    // is complete.
    DrawnText drawn;
    {
        QPdfWriter pdf(part);
        // The same 300 is passed to paintAll below. The two have to agree, or the drawing would be
        // scaled differently from the sheet.
        pdf.setResolution(300);
        pdf.setPageLayout(layoutOf(m_template.page));
        pdf.setCreator(QStringLiteral("jxc"));
        pdf.setTitle(m_template.name);
        if (!paintAll(pdf, m_template, m_datasets, m_variables, 300, error,
                      [&](const PreparedPage& page) { drawn.add(page); }))
            return fail(QString());
    }
    QFile f(part);
    // An empty file here means that the writer produced nothing, and is treated as a failed write.
    if (!f.open(QIODevice::ReadWrite) || f.size() == 0)
        return fail(QStringLiteral("无法写入文件：") + path);
    QByteArray data = f.readAll();
    restoreDrawnText(data, drawn);
    // The corrected data goes over the old from the start. Corrections are only appended, so data
    // is never shorter than the file and no old bytes remain after it.
    f.seek(0);
    const bool written = f.write(data) == data.size() && f.flush();
    f.close();
    if (!written)
        return fail(QStringLiteral("无法写入文件：") + path);
    QFile::remove(path);
    if (!QFile::rename(part, path))
        return fail(QStringLiteral("无法写入文件：") + path);
    return true;
}

// A single page is saved under path itself. Several pages get numbered names beside it: a.jpg with
// three pages gives a_1.jpg, a_2.jpg and a_3.jpg. Pages saved before a stop or a failure stay on
// disk, and written lists them.
bool Report::exportJpeg(const QString& path, QStringList* written, QString* error, int dpi) const
{
    const PageSetup& page = m_template.page;
    const int total = pageCount(m_template, m_datasets, m_variables);
    const QFileInfo fi(path);
    const QString base = fi.path() + u'/' + fi.completeBaseName();
    PrintProgress progress(total);
    QString failed;
    const int done = layOutPages(m_template, m_datasets, m_variables, total, [&](int i, PreparedPage& laidOut) {
        // Millimetres to pixels: a 210 × 297 page at 96 dpi gives 794 × 1123. The dots per metre,
        // here 3780, let the image keep its paper size.
        QImage img(qRound(page.width / 25.4 * dpi), qRound(page.height / 25.4 * dpi), QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        QPainter p(&img);
        renderPage(p, laidOut, dpi, dpi);
        p.end();
        const QString file = total == 1 ? path : QStringLiteral("%1_%2.jpg").arg(base).arg(i + 1);
        if (!img.save(file, "JPG", 90)) {
            failed = QStringLiteral("无法写入文件：") + file;
            return false;
        }
        if (written)
            *written << file;
        return progress.step(i + 1);
    });
    // A failed save and a stop by the operator both end the layout with a negative result; failed
    // is filled only by the first.
    if (done < 0) {
        if (error)
            *error = failed.isEmpty() ? QStringLiteral("报表输出已取消") : failed;
        return false;
    }
    return true;
}

bool Report::exportXlsx(const QString& path, QString* error, const Progress& progress) const
{
    // Only what the template formats as a number becomes one: barcodes,
    // codes and model numbers ("1E3") print as they are and stay texts. A
    // column's numbers take the format of its first.
    QStringList columnFormats;
    // each column as wide as on the page: from its left edge to the next,
    // the last to the printable right edge
    QList<int> edges;
    const int total = pageCount(m_template, m_datasets, m_variables, &edges);
    QVector<office::ColumnFormat> widths;
    const double right = m_template.page.width - m_template.page.marginRight;
    for (int c = 0; c < edges.size(); ++c) {
        // Edges are in half millimetres. With edges 20 and 60 and the printable right edge at 200
        // mm, the first column is 30 - 10 = 20 mm or 76 pixels, the last 200 - 30 = 170 mm or 643
        // pixels. The last is at least 20 mm wide, even where it starts close to the right edge or
        // beyond it.
        const double mm = (c + 1 < edges.size() ? edges[c + 1] / 2.0 : std::max(right, edges[c] / 2.0 + 20)) -
                          edges[c] / 2.0;
        office::ColumnFormat f;
        f.widthPixels = std::max(1, qRound(mm / 25.4 * 96));
        widths << f;
    }
    const bool ok = office::writeXlsxFormattedRows(
        path, m_template.name.isEmpty() ? QStringLiteral("Sheet1") : m_template.name, {},
        [&](const office::FormattedRowSink& put) {
            return forEachTableRow(m_template, m_datasets, m_variables, progress,
                                   [&](const QStringList& row, const QStringList& formats) {
                                       QVector<QVariant> out;
                                       QStringList numberFormats;
                                       // Rows may differ in length, so the list grows to the
                                       // longest seen. It lives outside the callback because a
                                       // column's format has to last across rows and pages.
                                       while (columnFormats.size() < row.size())
                                           columnFormats << QString();
                                       for (int c = 0; c < row.size(); ++c) {
                                           const QVariant number = printedNumber(row[c], formats.value(c));
                                           // Only a cell that really is a number sets the column's
                                           // format, so a heading above the figures leaves it
                                           // open. After a first "0.00", a later "#,##0.00" in
                                           // that column is written as "0.00" too.
                                           if (number.isValid() && columnFormats[c].isEmpty())
                                               columnFormats[c] = formats.value(c);
                                           out << (number.isValid() ? number : QVariant(row[c]));
                                           numberFormats << (number.isValid() ? columnFormats[c] : QString());
                                       }
                                       put(out, numberFormats);
                                   },
                                   edges, total);
        },
        error, widths);
    // A failure for which the writer gave no reason is taken as a stop of the rows.
    if (!ok && error && error->isEmpty())
        *error = kCancelled;
    return ok;
}

bool Report::exportHtml(const QString& path, QString* error, const Progress& progress) const
{
    // The charset named here has to match the toUtf8 used for the head and for each row.
    const QString head = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>table{border-collapse:collapse;font-family:'Noto Sans CJK SC',sans-serif}"
                                        "td{border:1px solid #999;padding:2px 6px}</style></head><body>\n<table>\n")
                             .arg(htmlEscape(m_template.name));
    return writeTextRows(path, head.toUtf8(), "</table>\n</body></html>\n", m_template, m_datasets, m_variables, progress,
                         [](const QStringList& row) {
                             QString html = QStringLiteral("<tr>");
                             for (const QString& s : row)
                                 html += QStringLiteral("<td>") + htmlEscape(s) + QStringLiteral("</td>");
                             return (html + QStringLiteral("</tr>\n")).toUtf8();
                         },
                         error);
}

bool Report::exportRtf(const QString& path, QString* error, const Progress& progress) const
{
    return writeTextRows(path, "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Noto Sans CJK SC;}}\\f0\\fs20\n", "}\n",
                         m_template, m_datasets, m_variables, progress,
                         [](const QStringList& row) {
                             QString rtf = QStringLiteral("\\trowd\\trgaph60");
                             // All cell borders and right edges must come before the first cell's
                             // text. The edges are counted from the left of the table, not as
                             // widths: three cells get 1600, 3200 and 4800.
                             for (int c = 0; c < row.size(); ++c)
                                 rtf += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                                            .arg((c + 1) * 1600);
                             rtf += u'\n';
                             for (const QString& s : row)
                                 rtf += QStringLiteral("\\pard\\intbl ") + rtfEscape(s) + QStringLiteral("\\cell ");
                             return (rtf + QStringLiteral("\\row\n")).toLatin1();
                         },
                         error);
}

}  // namespace report
