#include "platform/ui/exportfooter.h"

#include "platform/ui/datagrid.h"

#include <QRegularExpression>
#include <algorithm>

namespace gridexport {

namespace {

const QString kTotals = QStringLiteral("合计");
const QString kGeneral = QStringLiteral("General");

// How the lists' footers are labelled: the export's own 合计, or a
// window's caption of its count or totals, with a colon and the count after
// it or none. A caption of something else ("螺母：30", "批号：2026") is a
// row's own text.
bool footerLabel(const QString& text)
{
    static const QRegularExpression label(
        QStringLiteral("^\\p{Han}{0,4}(合计|总计|数|数量)(\\s*[:：]\\s*[-+]?[\\d,.]*)?$"));
    return label.match(text).hasMatch();
}

// A cell's text, as the export wrote it: a text, or what a number shows
// (its format may carry a caption: "记录数：8"). Empty for anything else.
QString written(const office::Sheet& s, int row, int column)
{
    switch (s.cell(row, column).typeId()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return s.text(row, column).trimmed();
    default:
        return {};
    }
}

}  // namespace

void putTotals(const DataGrid& grid, const office::FormattedRowSink& put)
{
    QVector<QVariant> totals;
    QStringList formats, captions;
    const auto excel = [](const QString& display) {
        return display.isEmpty() ? kGeneral : office::excelNumberFormat(display);
    };
    for (const QString& field : grid.visibleFields()) {
        QString format, caption;
        const QVariant v = grid.footerValue(field, &format, &caption);
        totals << v;
        captions << caption;
        formats << (v.isNull() ? QString() : excel(format));
    }
    for (qsizetype c = 0; c < totals.size(); ++c) {
        if (captions[c].isEmpty())
            continue;
        if (c + 1 < totals.size() && totals[c + 1].isNull()) {
            totals[c + 1] = totals[c];
            formats[c + 1] = formats[c];
            totals[c] = captions[c];
            formats[c] = kGeneral;
        } else {
            // the caption quoted before the figure's own format
            formats[c] = office::excelNumberFormat(captions[c])
                         + (formats[c] == kGeneral ? QStringLiteral("0") : formats[c]);
        }
    }
    // a caption carried in a count's format labels the row as well
    const auto label = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
    const auto named = [](const QString& caption) { return !caption.isEmpty(); };
    if (std::none_of(totals.cbegin(), totals.cend(), label) && std::none_of(captions.cbegin(), captions.cend(), named))
        if (const auto empty = std::find_if(totals.begin(), totals.end(), [](const QVariant& v) { return v.isNull(); });
            empty != totals.end()) {
            formats[empty - totals.begin()] = kGeneral;
            *empty = kTotals;
        }
    put(totals, formats);
}


bool endsWithTotals(const office::Sheet& s, RowKeys keys)
{
    if (s.dataRowCount() < 1)
        return false;
    const int last = s.rowCount() - 1;
    int label = -1, firstEmpty = -1;
    for (int c = 0; c < s.columnCount(); ++c) {
        if (!s.holds(last, c)) {
            if (firstEmpty < 0)
                firstEmpty = c;
            continue;
        }
        const QString text = s.isUncomputed(last, c) ? QString() : written(s, last, c);
        // a figure: a number, also a count kept as text
        if (office::shownNumber(text).isValid())
            continue;
        // a second text, a date, a tick or a formula: a row of data
        if (label >= 0 || !footerLabel(text))
            return false;
        label = c;
    }
    if (label < 0)
        return false;
    const QString text = written(s, last, label);
    // the export puts its own 合计 in the first cell the footer left empty
    if (text == kTotals && firstEmpty >= 0 && firstEmpty < label)
        return false;
    if (keys.code >= 0 && keys.code != label && s.holds(last, keys.code))
        return false;   // a code, also one that is a figure
    return keys.name < 0 || keys.name != label;
}

QString totalsLeftOutNote() { return QStringLiteral("最后一行为导出的合计行，未导入"); }

}  // namespace gridexport
