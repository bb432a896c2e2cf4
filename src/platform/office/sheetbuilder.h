#pragma once
#include "platform/office/excel.h"

#include <functional>

namespace office::detail {

// Excel's own limits; a reference beyond them means a damaged file.
constexpr qint64 kMaxRows = 1048576;
constexpr qint64 kMaxColumns = 16384;

// Collects the cells a reader finds, in any order and with gaps, and lays
// them out as the rectangle of a Sheet.
class SheetBuilder {
public:
    // Null values and texts of nothing but spaces are not kept: an empty
    // cell does not widen the sheet. shown is the formatted text when it
    // differs from the value. row and column are within Excel's limits.
    void add(qint64 row, qint64 column, QVariant value, const QString& shown = {});
    // A formula cell whose result the file does not carry: no value, but
    // part of the sheet.
    void addUncomputed(qint64 row, qint64 column);
    // An area of merged cells (inclusive; its value is in its top left cell).
    void addMerge(qint64 top, qint64 left, qint64 bottom, qint64 right);
    // False with a reason when the rectangle would be too large to hold.
    bool build(Sheet* sheet, QString* reason);

private:
    void widen(qint64 row, qint64 column);
    QVector<QVector<QVariant>> m_rows;   // ragged, from A1
    QHash<qint64, QHash<int, QString>> m_shown;
    QHash<qint64, QSet<int>> m_uncomputed;
    QVector<Sheet::Area> m_merged;
    qint64 m_top = -1, m_left = -1, m_right = -1;
};

// A worksheet a reader has read, in the workbook's order (hidden sheets
// are passed over). The receiver answers true to stop the reading.
using SheetFound = std::function<bool(Sheet&&)>;

// The readers of the two formats. Both answer a reason (without the
// "无法读取Excel文件：" prefix) on failure, and "工作簿中没有工作表" when no
// visible worksheet was found.
bool readXls(const QString& path, const SheetFound& found, QString* reason);
bool readXlsx(const QString& path, const SheetFound& found, QString* reason);

// Texts of the reasons shared by both readers.
QString reasonDamaged();
QString reasonNotExcel();
QString reasonNoSheet();

}
