/*
 * Turns a report template into XML and back, and answers small questions about its bands. Reading
 * is one forward pass: fromXml walks the elements, opens a band when it meets one and hands the
 * objects inside to readObject, which leaves the reader past the object's end tag. Writing mirrors
 * it through toXml and writeObject, leaving out several attributes that stand at their defaults.
 * The defaults on the two sides must therefore agree: one changed in the reader alone alters what
 * already saved files mean.
 */
#include "platform/report/template.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

// Also the list fromXml checks against: a band type missing here makes it refuse the whole
// template.
QStringList band::all()
{
    return {ReportTitle, PageHeader, Header, MasterData, Footer, ReportSummary, PageFooter};
}

// A type not known here is shown under its own identifier rather than as an empty name.
QString band::caption(const QString& type)
{
    if (type == ReportTitle) return QStringLiteral("报表标题");
    if (type == PageHeader) return QStringLiteral("页眉");
    if (type == Header) return QStringLiteral("列标题");
    if (type == MasterData) return QStringLiteral("主数据");
    if (type == Footer) return QStringLiteral("数据合计");
    if (type == ReportSummary) return QStringLiteral("报表合计");
    if (type == PageFooter) return QStringLiteral("页脚");
    return type;
}

namespace {

// A missing attribute reads as an empty string, which fails to convert and so gives def; "12mm"
// fails the same way and gives def too, without an error.
double num(const QXmlStreamAttributes& a, const char* name, double def)
{
    const QString s = a.value(QLatin1String(name)).toString();
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : def;
}

// Missing and empty both give def. Other text than "1" or "true" in whatever case counts as false,
// even where def is true: keepAspect="yes" turns it off.
bool flag(const QXmlStreamAttributes& a, const char* name, bool def)
{
    const QString s = a.value(QLatin1String(name)).toString();
    if (s.isEmpty())
        return def;
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Unlike num and flag, an attribute present but empty is kept as empty and does not fall back to
// def.
QString str(const QXmlStreamAttributes& a, const char* name, const QString& def = {})
{
    return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
}

// Ten significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3, and 210
// as 210.
QString fmt(double v) { return QString::number(v, 'g', 10); }

// Text is returned for an unknown tag as well, so the caller must look at ok before using the
// kind.
ObjectKind kindOf(QStringView tag, bool* ok)
{
    *ok = true;
    if (tag == u"text") return ObjectKind::Text;
    if (tag == u"line") return ObjectKind::Line;
    if (tag == u"picture") return ObjectKind::Picture;
    if (tag == u"barcode") return ObjectKind::Barcode;
    *ok = false;
    return ObjectKind::Text;
}

QString tagOf(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Text: return QStringLiteral("text");
    case ObjectKind::Line: return QStringLiteral("line");
    case ObjectKind::Picture: return QStringLiteral("picture");
    case ObjectKind::Barcode: return QStringLiteral("barcode");
    }
    return {};
}

// Expects the reader on the object's start tag. Attributes are read without regard to kind;
// missing ones mostly keep the initial values of ReportObject, such as 30 by 6 mm.
ReportObject readObject(QXmlStreamReader& r, ObjectKind kind)
{
    const auto a = r.attributes();
    ReportObject o;
    o.kind = kind;
    o.name = str(a, "name");
    o.left = num(a, "left", 0);
    o.top = num(a, "top", 0);
    o.width = num(a, "width", o.width);
    o.height = num(a, "height", o.height);
    o.fontFamily = str(a, "font", o.fontFamily);
    o.fontSize = num(a, "size", o.fontSize);
    o.bold = flag(a, "bold", false);
    o.italic = flag(a, "italic", false);
    o.underline = flag(a, "underline", false);
    o.hAlign = str(a, "align", o.hAlign);
    o.vAlign = str(a, "valign", o.vAlign);
    o.wordWrap = flag(a, "wrap", false);
    o.shrinkToFit = flag(a, "shrink", false);
    o.frame = str(a, "frame");
    o.lineWidth = num(a, "lineWidth", o.lineWidth);
    // Tested first because a colour made from an empty string is invalid and would replace the
    // default black.
    if (a.hasAttribute(QLatin1String("color")))
        o.color = QColor(str(a, "color"));
    if (a.hasAttribute(QLatin1String("fill")))
        o.fill = QColor(str(a, "fill"));
    o.format = str(a, "format");
    o.hideZeros = flag(a, "hideZeros", false);
    o.keepAspect = flag(a, "keepAspect", true);
    o.barcodeType = str(a, "type", o.barcodeType);
    o.showText = flag(a, "showText", true);
    // Moves the reader to the object's end tag, so the attributes had to be taken before. A child
    // element inside the object raises a reader error here, which ends fromXml's loop and makes it
    // throw.
    const QString body = r.readElementText();
    if (kind == ObjectKind::Picture)
        o.imageData = QByteArray::fromBase64(body.trimmed().toLatin1());
    else
        o.text = body;
    return o;
}

// Attributes have to be written before the body, as the writer accepts none once characters have
// followed. What is saved depends on the kind; the rest comes back from readObject's defaults.
void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    w.writeStartElement(tagOf(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("left"), fmt(o.left));
    w.writeAttribute(QStringLiteral("top"), fmt(o.top));
    w.writeAttribute(QStringLiteral("width"), fmt(o.width));
    w.writeAttribute(QStringLiteral("height"), fmt(o.height));
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), fmt(o.fontSize));
    }
    if (o.kind == ObjectKind::Text) {
        if (o.bold) w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (o.italic) w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        if (o.underline) w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("align"), o.hAlign);
        w.writeAttribute(QStringLiteral("valign"), o.vAlign);
        if (o.wordWrap) w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
        if (o.shrinkToFit) w.writeAttribute(QStringLiteral("shrink"), QStringLiteral("1"));
        if (!o.frame.isEmpty()) w.writeAttribute(QStringLiteral("frame"), o.frame);
        if (!o.format.isEmpty()) w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.hideZeros) w.writeAttribute(QStringLiteral("hideZeros"), QStringLiteral("1"));
        // An invalid colour means no fill, but its name() is "#000000": written out, it would come
        // back as a black fill.
        if (o.fill.isValid()) w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    }
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Line) {
        if (o.color != QColor(Qt::black)) w.writeAttribute(QStringLiteral("color"), o.color.name());
        w.writeAttribute(QStringLiteral("lineWidth"), fmt(o.lineWidth));
    }
    if (o.kind == ObjectKind::Picture)
        w.writeAttribute(QStringLiteral("keepAspect"), o.keepAspect ? QStringLiteral("1") : QStringLiteral("0"));
    if (o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("type"), o.barcodeType);
        w.writeAttribute(QStringLiteral("showText"), o.showText ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Image bytes cannot stand in XML as they are, so they travel as base64. A line has no body.
    if (o.kind == ObjectKind::Picture)
        w.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
    else if (o.kind != ObjectKind::Line)
        w.writeCharacters(o.text);
    w.writeEndElement();
}

}  // namespace

namespace {
// Why a template's text cannot be read, in the clerk's words rather than
// the parser's English, with where a damaged file goes wrong.
QString unreadableBecause(const QXmlStreamReader& r, const QByteArray& xml, bool sawReport)
{
    // The order matters: an empty file has no report element and also ends too early, so it would
    // otherwise get one of the later reasons.
    if (xml.trimmed().isEmpty())
        return QStringLiteral("文件是空的");
    if (!sawReport)
        return QStringLiteral("不是报表模板文件");
    if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("文件不完整，在第%1行中断").arg(r.lineNumber());
    return QStringLiteral("文件第%1行第%2列的内容有误").arg(r.lineNumber()).arg(r.columnNumber());
}
}  // namespace

Template Template::fromXml(const QByteArray& xml)
{
    Template t;
    QXmlStreamReader r(xml);
    bool sawReport = false;
    // Points into t.bands, whose append may move the bands; it is set again after each append.
    // Null outside a band.
    Band* current = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView tag = r.name();
            const auto a = r.attributes();
            if (tag == u"report") {
                sawReport = true;
                t.name = str(a, "name");
            } else if (!sawReport) {
                // A root other than report stops the reading with no parser error; the sawReport
                // test after the loop turns that into the exception.
                break;
            } else if (tag == u"page") {
                t.page.width = num(a, "width", 210);
                t.page.height = num(a, "height", 297);
                t.page.marginLeft = num(a, "marginLeft", 10);
                t.page.marginTop = num(a, "marginTop", 10);
                t.page.marginRight = num(a, "marginRight", 10);
                t.page.marginBottom = num(a, "marginBottom", 10);
            } else if (tag == u"band") {
                Band b;
                b.type = str(a, "type", band::MasterData);
                if (!band::all().contains(b.type))
                    throw ReportError(QStringLiteral("报表模板的区域类型无效：") + b.type);
                b.name = str(a, "name");
                b.height = num(a, "height", 8);
                b.dataset = str(a, "dataset");
                // A fraction is cut and the result is at least one: "2.7" gives 2, "0" and "-3"
                // give 1.
                b.columns = qMax(1, int(num(a, "columns", 1)));
                b.reprintOnNewPage = flag(a, "reprint", true);
                b.startNewPage = flag(a, "startNewPage", false);
                t.bands.append(b);
                current = &t.bands.last();
            } else {
                bool ok = false;
                const ObjectKind k = kindOf(tag, &ok);
                // Unknown elements, and objects outside a band, are skipped without an error,
                // whereas an unknown band type throws.
                if (ok && current)
                    current->objects.append(readObject(r, k));
            }
        } else if (r.isEndElement() && r.name() == u"band") {
            current = nullptr;
        }
    }
    // A damaged file yields no half-read template, even if some bands were already read.
    if (r.hasError() || !sawReport)
        throw ReportError(QStringLiteral("报表模板无法读取：") + unreadableBecause(r, xml, sawReport));
    return t;
}

QByteArray Template::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // fromXml does not look at the version.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), fmt(page.width));
    w.writeAttribute(QStringLiteral("height"), fmt(page.height));
    w.writeAttribute(QStringLiteral("marginLeft"), fmt(page.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), fmt(page.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), fmt(page.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), fmt(page.marginBottom));
    w.writeEndElement();
    for (const Band& b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), b.type);
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), fmt(b.height));
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (b.columns > 1)
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
        // Written only when off, since fromXml takes a missing reprint as true.
        if (!b.reprintOnNewPage)
            w.writeAttribute(QStringLiteral("reprint"), QStringLiteral("0"));
        if (b.startNewPage)
            w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("1"));
        for (const ReportObject& o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool Template::hasObjects() const
{
    return std::any_of(bands.cbegin(), bands.cend(), [](const Band& b) { return !b.objects.isEmpty(); });
}

// Names come in the order of their first band, without repeats: data bands over a, b, a give a, b.
// A dataset on another band type is ignored.
QStringList Template::datasetNames() const
{
    QStringList names;
    for (const Band& b : bands)
        if (b.type == band::MasterData && !b.dataset.isEmpty() && !names.contains(b.dataset))
            names << b.dataset;
    return names;
}

}  // namespace report
