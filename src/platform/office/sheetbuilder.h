#pragma once
#include "platform/office/excel.h"


namespace office::detail {

// Excel's own limits; a reference beyond them means a damaged file.
constexpr qint64 kMaxRows = 1048576;
constexpr qint64 kMaxColumns = 16384;

// Collects the cells a reader finds, in any order and with gaps, and lays
// them out as the rectangle of a Sheet.
class SheetBuilder {
public:
    // Null values and empty texts are not kept: an empty cell does not
    // widen the sheet. row and column are within Excel's limits.
    void add(qint64 row, qint64 column, QVariant value);
    // False with a reason when the rectangle would be too large to hold.
    bool build(Sheet* sheet, QString* reason);

private:
    QVector<QVector<QVariant>> m_rows;   // ragged, from A1
    qint64 m_top = -1, m_left = -1, m_right = -1;
};

// The readers of the two formats. Both answer a reason (without the
// "无法读取Excel文件：" prefix) on failure.
bool readXls(const QString& path, Sheet* sheet, QString* reason);
bool readXlsx(const QString& path, Sheet* sheet, QString* reason);

// Texts of the reasons shared by both readers.
QString reasonDamaged();
QString reasonNotExcel();

// The date/time texts freexl answers, as Excel day numbers.
QVariant excelDayNumber(const QString& isoText);

}
