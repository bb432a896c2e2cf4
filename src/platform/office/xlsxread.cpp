/*
 * Reads an .xlsx package and hands its visible worksheets, one at a time, to a callback. readXlsx
 * opens the zip, finds the workbook through the package relationships, and takes the sheet list
 * and two flags from it. Shared strings and style formats are loaded before any worksheet, because
 * cells refer to both by index. readWorksheet then walks the XML once and feeds a SheetBuilder,
 * which builds the Sheet passed on. Failures come back as false with a message in *reason, while
 * missing relationships or styles just give empty lists.
 */
#include "platform/office/cellformat.h"
#include "platform/office/sheetbuilder.h"

#include <QDateTime>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <zip.h>

namespace office::detail {

namespace {

// A part larger than this is not a sheet anyone imports; refusing it keeps
// a packed bomb from eating the memory.
constexpr zip_uint64_t kMaxPartSize = 1024ull * 1024 * 1024;

// Owns the zip handle, so each return in readXlsx releases it. Pass it by reference: a copy would
// hold the same handle and discard it a second time.
struct Package {
    zip_t* zip = nullptr;
    ~Package()
    {
        if (zip)
            zip_discard(zip);
    }

    // The lookup ignores case, as in read(), so a part found here is also found there.
    bool has(const QString& part) const
    {
        return zip_name_locate(zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // False when the part is missing or cannot be unpacked.
    bool read(const QString& part, QByteArray* out, QString* reason) const
    {
        const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
        zip_stat_t st;
        zip_stat_init(&st);
        if (index < 0 || zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0) {
            *reason = reasonNotExcel();
            return false;
        }
        // The declared size is checked first, so that an oversized part is refused before anything
        // is unpacked or reserved.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartSize) {
            *reason = QStringLiteral("文件太大");
            return false;
        }
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!f) {
            *reason = reasonDamaged();
            return false;
        }
        out->clear();
        if (st.valid & ZIP_STAT_SIZE)
            out->reserve(qsizetype(st.size));
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
            out->append(buf, qsizetype(n));
            // The declared size may be absent or wrong, so the bytes really unpacked are counted
            // too. The buffer passes the limit by at most one 64 KB block.
            if (zip_uint64_t(out->size()) > kMaxPartSize)
                break;
        }
        zip_fclose(f);
        // A read error leaves n negative, the end of the part leaves 0, and the break above leaves
        // it positive. That keeps damage apart from the size refusal that follows.
        if (n < 0) {
            *reason = reasonDamaged();
            return false;
        }
        if (zip_uint64_t(out->size()) > kMaxPartSize) {
            *reason = QStringLiteral("文件太大");
            return false;
        }
        return true;
    }
};

// The relationships file of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relsOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // An empty part stands for the package itself: with no slash found, the result is
    // "_rels/.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target is relative to the folder of its source part
// unless it starts with "/".
QString resolve(const QString& source, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target).mid(1);
    const int slash = source.lastIndexOf(QLatin1Char('/'));
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "/xl/styles.xml" becomes "xl/styles.xml" above. Zip entries
    // have no leading slash, hence the mid(1) there.
    QString p = QDir::cleanPath(source.left(slash + 1) + target);
    // A target that climbs above the package root is held at the root: "../../a.xml" from "xl/"
    // cleans to "../a.xml" and ends as "a.xml".
    while (p.startsWith(QLatin1String("../")))
        p = p.mid(3);
    return p;
}

// The target is already resolved to a part path, ready for Package::has and read.
struct Relationship {
    QString id, type, target;
};

// Having no relationships is not an error here: a missing or unreadable file gives an empty list
// and the reason is dropped. The callers decide what they can do without.
QVector<Relationship> readRelationships(const Package& pkg, const QString& part)
{
    QVector<Relationship> out;
    QByteArray xml;
    QString ignored;
    if (!pkg.has(relsOf(part)) || !pkg.read(relsOf(part), &xml, &ignored))
        return out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship"))
            continue;
        const auto a = r.attributes();
        // External targets, such as web links, are not parts of the package and must not be
        // resolved as paths in it.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        out.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                       resolve(part, a.value(QLatin1String("Target")).toString())});
    }
    return out;
}

// Excel writes characters XML cannot carry as "_xHHHH_" ("_x005F_" for a
// literal underscore of such a sequence).
QString unescapeText(QString s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A sequence takes seven characters, so i + 6 must still be inside the text. Anything
        // shorter, or without hex digits in the middle, is copied as it stands.
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x')
            && s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                // Together with the loop's own step this passes the whole sequence, so its result
                // is not examined again: "_x005F_x000D_" becomes the literal text "_x000D_", not a
                // carriage return.
                i += 6;
                continue;
            }
        }
        out.append(s.at(i));
    }
    return out;
}

// The text of a string item (<si> or <is>) the reader stands on: the <t>
// of every run, without the phonetic guide (<rPh>).
QString readStringItem(QXmlStreamReader& r)
{
    // Kept now because the reader's name changes with each token. It lets the same loop end at
    // </si> or </is>, leaving the reader on that end tag.
    const QString end = r.name().toString();
    QString text;
    int phonetic = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (r.name() == QLatin1String("t") && phonetic == 0)
                text += r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("rPh"))
                --phonetic;
            else if (r.name() == end)
                break;
        }
    }
    // Unescaping happens once, here, after the runs are joined. Callers must not repeat it.
    return unescapeText(text);
}

bool readSharedStrings(const Package& pkg, const QString& part, QStringList* out, QString* reason)
{
    QByteArray xml;
    if (!pkg.read(part, &xml, reason))
        return false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // Every <si> adds an entry, even an empty one, since cells name their string by its
        // position in this list.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            out->append(readStringItem(r));
    }
    if (r.hasError()) {
        *reason = reasonDamaged();
        return false;
    }
    return true;
}

// "AB12" -> column 27, row 11 (from 0). Answers false for a malformed or
// out-of-range reference; a reference without a row leaves *row as it was.
bool parseReference(QStringView ref, qint64* row, qint64* column)
{
    qsizetype i = 0;
    qint64 col = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref.at(i).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            break;
        // Letters count in base 26 with A as 1: for "AB", A gives 1 and B gives 1 * 26 + 2 = 28,
        // stored as column 27. Stopping at the limit also keeps a long run of letters from
        // overflowing.
        col = col * 26 + (ch - u'A' + 1);
        if (col > kMaxColumns)
            return false;
    }
    if (col == 0)
        return false;
    *column = col - 1;
    // *column is already written at this point, so a bad row number returns false with the column
    // changed. Callers must not use either value after false.
    if (i < ref.size()) {
        bool ok = false;
        const qint64 r = ref.mid(i).toLongLong(&ok);
        if (!ok || r < 1 || r > kMaxRows)
            return false;
        *row = r - 1;
    }
    return true;
}

// The number format code of each cell style (index of <xf> in <cellXfs>).
QStringList readCellFormats(const Package& pkg, const QString& part)
{
    QStringList out;
    QByteArray xml;
    QString ignored;
    if (part.isEmpty() || !pkg.has(part) || !pkg.read(part, &xml, &ignored))
        return out;
    QHash<int, QString> custom;
    QXmlStreamReader r(xml);
    // <xf> also occurs under <cellStyleXfs>. Counting those would shift the indexes that the
    // cells' s attribute uses.
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("numFmt")) {
            custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (r.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && r.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            // A code defined in the file wins over the built-in one for the same id. This single
            // pass relies on <numFmts> standing before <cellXfs>, as the format orders them. Each
            // <xf> must add an entry to keep the positions right.
            out << custom.value(id, builtInFormat(id));
            r.skipCurrentElement();
        }
    }
    return out;
}

// "2024-03-05T10:30:00" (a cell of type d) as a day number of the 1900 system.
QVariant isoDayNumber(const QString& iso)
{
    // Day 0 is 30 December 1899 because the 1900 system counts a 29 February 1900 that never
    // existed. Numbers from 1 March 1900 on agree with Excel's.
    static const QDate epoch(1899, 12, 30);
    const QString date = iso.section(QLatin1Char('T'), 0, 0);
    // Eight characters keep "HH:mm:ss" and drop fractions of a second or a zone suffix.
    const QString time = iso.section(QLatin1Char('T'), 1, 1).left(8);
    const QDate d = QDate::fromString(date, Qt::ISODate);
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    // Text that is neither a date nor a time is returned unchanged as a string, and the caller
    // tells the cases apart by the variant's type.
    if (!d.isValid() && !t.isValid())
        return iso;
    // "2024-03-05T10:30:00" gives 45356 days plus 37800000 / 86400000 = 0.4375, so 45356.4375. A
    // time alone gives just the fraction, a date alone a whole number.
    return double(d.isValid() ? epoch.daysTo(d) : 0) + (t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0);
}

// What the cells need from the workbook and its styles part. formats is indexed by a cell's s
// attribute.
struct Styles {
    QStringList formats;
    bool date1904 = false;
    // The workbook asks for every formula to be computed on opening: the
    // results it carries are not to be trusted (generators write 0 there).
    bool recalculate = false;
};

bool readWorksheet(const QByteArray& xml, const QStringList& shared, const Styles& styles, SheetBuilder* builder,
                   QString* reason)
{
    QXmlStreamReader r(xml);
    // The current position, counted from 0. It starts at -1 so that a first row or cell without a
    // reference steps to 0.
    qint64 row = -1, column = -1;
    bool inData = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("sheetData"))
            inData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == QLatin1String("sheetData")) {
            inData = true;
            continue;
        }
        // Handled before the inData test, because merges are listed after </sheetData>. A
        // reference without a colon covers one cell and needs no merge.
        if (name == QLatin1String("mergeCell")) {
            const QStringView ref = r.attributes().value(QLatin1String("ref"));
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            qint64 top = -1, left = -1, bottom = -1, right = -1;
            if (colon > 0 && parseReference(ref.left(colon), &top, &left)
                && parseReference(ref.mid(colon + 1), &bottom, &right))
                builder->addMerge(top, left, bottom, right);
            continue;
        }
        if (!inData)
            continue;
        if (name == QLatin1String("row")) {
            const QStringView rr = r.attributes().value(QLatin1String("r"));
            if (rr.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const qint64 n = rr.toLongLong(&ok);
                if (!ok || n < 1 || n > kMaxRows) {
                    *reason = reasonDamaged();
                    return false;
                }
                // The row number is given from 1, so r="5" makes row 4, and a following row
                // without a number becomes 5.
                row = n - 1;
            }
            // Each row starts its own count of columns, otherwise cells without references would
            // carry on from the previous row.
            column = -1;
            continue;
        }
        if (name != QLatin1String("c"))
            continue;

        const auto attrs = r.attributes();
        const QStringView ref = attrs.value(QLatin1String("r"));
        // A cell without a reference follows its neighbour: after "B2" it is column 2, that is C.
        // A full reference sets the row as well as the column.
        if (ref.isEmpty()) {
            ++column;
        } else if (!parseReference(ref, &row, &column)) {
            *reason = reasonDamaged();
            return false;
        }
        // Catches what parseReference cannot: cells counted past the last column, and a cell for
        // which neither a <row> nor its reference gave a row.
        if (row < 0 || column >= kMaxColumns) {
            *reason = reasonDamaged();
            return false;
        }
        const QStringView type = attrs.value(QLatin1String("t"));
        const int style = attrs.value(QLatin1String("s")).toInt();
        // A missing s attribute reads as 0, the first cell style. An index outside the list gives
        // an empty format, which leaves the number without a formatted text.
        const QString format = style >= 0 && style < styles.formats.size() ? styles.formats.at(style) : QString();

        QString value;
        bool hasValue = false, formula = false;
        // Consumes the cell up to </c>, so the outer loop never meets its children.
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("c"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == QLatin1String("v")) {
                value = r.readElementText(QXmlStreamReader::IncludeChildElements);
                hasValue = true;
            } else if (r.name() == QLatin1String("is")) {
                value = readStringItem(r);
                hasValue = true;
            } else if (r.name() == QLatin1String("f")) {
                formula = true;
                r.skipCurrentElement();
            } else {
                r.skipCurrentElement();   // the formula and extensions
            }
        }
        // A formula's result: missing, or empty where only a text result
        // may be empty, it was never computed.
        if (formula && (styles.recalculate || !hasValue
                        || (value.isEmpty() && type != QLatin1String("str") && type != QLatin1String("inlineStr")))) {
            // Only the position is reported, and a stored result is dropped. With recalculate set,
            // a formula holding <v>0</v> ends here; without it, that 0 is taken as the result.
            builder->addUncomputed(row, column);
            continue;
        }
        // A cell that carries only a style has no value and is not added.
        if (!hasValue)
            continue;

        QVariant cell;
        QString shown;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // An index without a string refuses the file, because going on would put missing or
            // wrong text in the cell.
            if (!ok || index < 0 || index >= shared.size()) {
                *reason = reasonDamaged();
                return false;
            }
            cell = shared.at(index);
        } else if (type == QLatin1String("inlineStr")) {
            // Text from <is> was already unescaped by readStringItem. A second pass would turn a
            // literal "_x000D_" into a control character.
            cell = value;
        } else if (type == QLatin1String("str")) {
            // This text came straight from <v>, so it still has its escapes.
            cell = unescapeText(value);
        } else if (type == QLatin1String("d")) {
            // The number counts from the 1900 system's epoch whatever date1904 says, since the
            // cell holds a calendar date and not a serial number.
            cell = isoDayNumber(value.trimmed());
            if (cell.typeId() == QMetaType::Double)
                shown = dateText(cell.toDouble(), false, isDateFormat(format) ? format : QStringLiteral("yyyy-mm-dd"));
        } else if (type == QLatin1String("b")) {
            cell = value.trimmed() == QLatin1String("1") || value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (type == QLatin1String("e")) {
            // "#DIV/0!" and the like: what the cell shows, so that a number
            // column refuses it rather than read it as nothing
            cell = value.trimmed();
        } else {
            bool ok = false;
            // Text that does not parse as a number is kept as a string rather than refused.
            const double d = value.toDouble(&ok);
            cell = ok ? QVariant(d) : QVariant(value);
            if (ok && !format.isEmpty()) {
                // The cell keeps the raw number, and date1904 affects only the text shown. That
                // text is stored only when it differs from the general form, so an empty one means
                // the format changes nothing.
                const QString t = formatNumber(d, format, styles.date1904);
                if (t != generalText(d))
                    shown = t;
            }
        }
        builder->add(row, column, std::move(cell), shown);
    }
    // A parse error ends the loop like the normal end, so it has to be asked for here. The cells
    // already in the builder are then discarded by the caller.
    if (r.hasError()) {
        *reason = reasonDamaged();
        return false;
    }
    return true;
}

// Relationship types are long URIs whose beginning differs between the transitional and strict
// forms of the format, so only the tail is compared. The slash in the tail keeps a longer last
// word from matching.
bool endsWith(const QString& type, const char* tail)
{
    return type.endsWith(QLatin1String(tail));
}

}

// Sheets reach found as they are read, so a damaged later sheet gives false after earlier ones
// were delivered. A workbook without visible worksheets gives true without a call.
bool readXlsx(const QString& path, const SheetFound& found, QString* reason)
{
    Package pkg;
    int zerr = 0;
    pkg.zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr);
    if (!pkg.zip) {
        // A package cut short still starts like one: that is damage.
        QFile f(path);
        const bool looksPacked = f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04");
        *reason = zerr == ZIP_ER_NOZIP && !looksPacked ? reasonNotExcel()
                : zerr == ZIP_ER_OPEN || zerr == ZIP_ER_READ ? QStringLiteral("文件无法打开")
                                                             : reasonDamaged();
        return false;
    }

    QString workbook;
    for (const Relationship& rel : readRelationships(pkg, QString()))
        if (endsWith(rel.type, "/officeDocument"))
            workbook = rel.target;
    // Without a usable package relationship the customary location is tried.
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!pkg.has(workbook)) {
        *reason = reasonNotExcel();
        return false;
    }

    // The visible worksheets in the workbook's order (chart sheets and
    // hidden sheets are skipped).
    QByteArray xml;
    if (!pkg.read(workbook, &xml, reason))
        return false;
    const QVector<Relationship> rels = readRelationships(pkg, workbook);
    struct Part {
        QString name, part;
    };
    QVector<Part> sheets;
    Styles styles;
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                styles.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
                continue;
            }
            if (r.name() == QLatin1String("calcPr")) {
                const auto v = a.value(QLatin1String("fullCalcOnLoad"));
                styles.recalculate = v == QLatin1String("1") || v == QLatin1String("true");
                continue;
            }
            if (r.name() != QLatin1String("sheet"))
                continue;
            const auto state = a.value(QLatin1String("state"));
            if (state == QLatin1String("hidden") || state == QLatin1String("veryHidden"))
                continue;
            QString id;
            // The relationship id is the attribute with a namespace (r:id). It is matched by local
            // name, so the prefix the file chose does not matter.
            for (const auto& at : a)
                if (at.name() == QLatin1String("id") && !at.namespaceUri().isEmpty())
                    id = at.value().toString();
            for (const Relationship& rel : rels)
                if (rel.id == id && endsWith(rel.type, "/worksheet"))
                    sheets.push_back({a.value(QLatin1String("name")).toString(), rel.target});
        }
        if (r.hasError()) {
            *reason = reasonDamaged();
            return false;
        }
    }

    QStringList shared;
    QString sharedPart, stylesPart;
    for (const Relationship& rel : rels) {
        if (endsWith(rel.type, "/sharedStrings"))
            sharedPart = rel.target;
        else if (endsWith(rel.type, "/styles"))
            stylesPart = rel.target;
    }
    // A missing part is accepted, as a workbook without text needs none. If a cell does refer to a
    // shared string, readWorksheet then finds the empty list and reports damage.
    if (!sharedPart.isEmpty() && pkg.has(sharedPart) && !readSharedStrings(pkg, sharedPart, &shared, reason))
        return false;
    styles.formats = readCellFormats(pkg, stylesPart);

    for (const Part& p : sheets) {
        if (!pkg.read(p.part, &xml, reason))
            return false;
        // A new builder for each sheet keeps cells and merges from running into the next one.
        SheetBuilder builder;
        Sheet sheet;
        if (!readWorksheet(xml, shared, styles, &builder, reason) || !builder.build(&sheet, reason))
            return false;
        sheet.name = p.name;
        // An answer of true means the caller has what it wants. The remaining sheets stay unread
        // and the result is still success.
        if (found(std::move(sheet)))
            break;
    }
    return true;
}

}
