#pragma once
#include <QString>

// One-line look-ups many windows share. Default rule: the first usable row
// in id order marked as default, else the first usable row in id order.
// Suppliers and customers are usable when not forbidden; warehouses always.
// An employee counts as default when the name is empty. The code and the
// name routines of one kind always read the same row (a nameless default
// employee answers its code and an empty name).
QString getDefaultSupplierSn();
QString getDefaultSupplierName();
QString getDefaultCustomerSn();
QString getDefaultCustomerName();
QString getDefaultEmployeeSn();
QString getDefaultEmployeeName();
QString getDefaultWarehouseSn();
QString getDefaultWarehouseName();

// True when "select top 1 <column> from <table> <condition>" answers a
// non-empty value (a matching row whose column is NULL or empty counts as
// missing). The condition carries its own "where".
bool recordExists(const QString& table, const QString& column, const QString& condition);
// The stock quantity of the goods in the warehouse as text; "0" when there
// is no row or no value.
QString getStockQty(const QString& warehouseSn, const QString& goodsSn);
// The column that a spreadsheet column title maps to in the import
// catalogue, or empty. The title and table name are bound, never spliced:
// titles come from the operator's workbook.
QString getImportFieldId(const QString& caption, const QString& tableName);
