#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>
#include <stdexcept>

// A report template: pages of bands, bands of objects, all measures in
// millimetres. Stored as the XML of report/<name>.fr3.
namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class ObjectKind { Text, Line, Picture, Barcode };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    // Position inside the band. A line runs from (left, top) to
    // (left + width, top + height).
    double left = 0, top = 0, width = 30, height = 6;
    // Text: literal text with [expressions]. Barcode: the expression (or
    // text with [expressions]) that gives the data to encode.
    QString text;
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10;       // points
    bool bold = false, italic = false, underline = false;
    QString hAlign = QStringLiteral("left");     // left, center, right
    QString vAlign = QStringLiteral("center");   // top, center, bottom
    bool wordWrap = false;
    bool shrinkToFit = false;   // a text too long for its cell prints smaller
    QString frame;              // sides drawn: any of "LTRB"
    double lineWidth = 0.2;     // frame and line width
    QColor color = Qt::black;
    QColor fill;                // invalid: no fill
    QString format;             // number format of values: "0.00", "#,##0.00", "0.##", date "yyyy-MM-dd"
    bool hideZeros = false;
    // Picture: the image itself travels inside the template.
    QByteArray imageData;
    bool keepAspect = true;
    // Barcode: code128, code39, ean13, qr.
    QString barcodeType = QStringLiteral("code128");
    bool showText = true;
    // Laid out: a text of the page rather than of the report (its header
    // or footer again on a later page, the column titles again, a page
    // number), which the table exports leave out.
    bool ofPage = false;
};

namespace band {
inline const QString ReportTitle = QStringLiteral("ReportTitle");
inline const QString PageHeader = QStringLiteral("PageHeader");
inline const QString Header = QStringLiteral("Header");         // column titles of the data band after it
inline const QString MasterData = QStringLiteral("MasterData");
inline const QString Footer = QStringLiteral("Footer");         // totals of the data band before it
inline const QString ReportSummary = QStringLiteral("ReportSummary");
inline const QString PageFooter = QStringLiteral("PageFooter");
QStringList all();
QString caption(const QString& type);   // the designer's name of the band type
}

struct Band {
    QString type = band::MasterData;
    QString name;
    double height = 8;
    QString dataset;            // MasterData: the dataset name it runs over
    int columns = 1;            // MasterData: records side by side (labels)
    bool reprintOnNewPage = true;   // Header: repeated on every page of its data
    bool startNewPage = false;
    QVector<ReportObject> objects;
};

struct PageSetup {
    double width = 210, height = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    double printableWidth() const { return width - marginLeft - marginRight; }
};

struct Template {
    QString name;
    PageSetup page;
    QVector<Band> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    // Whether any band holds an object: a template without one prints a blank page.
    bool hasObjects() const;
    // Throws ReportError when the content is not a template.
    static Template fromXml(const QByteArray& xml);
    QByteArray toXml() const;
    // The dataset names the data bands run over.
    QStringList datasetNames() const;
};

}  // namespace report
