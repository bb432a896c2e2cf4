#pragma once
#include <QColor>
#include <QIcon>

// The pictures of the main window's buttons, drawn rather than shipped: a
// coloured tile with a white pictogram.
enum class Pictogram {
    Receipt,      // goods coming in
    Issue,        // goods going out
    Return,       // a document going back
    Production,
    Rework,
    Requisition,
    Stats,        // bar chart
    Stock,        // boxes
    Transfer,
    LossOverflow,
    Stocktake,
    Alarm,
    Receivable,
    Payable,
    Ledger,
    Goods,
    Supplier,
    Customer,
    Department,
    Settings,
    Operator,
    Role,
    Warehouse,
    Employee,
    Cleanup,
    Design,
    Opening,
    Skin,
    AccountSet,
    Backup,
    Settlement,
    Note,
    ShiftChange,
    Password,
    Search,
    Help,
    Book,
    Exit,
    Payment,
};

QIcon mainIcon(Pictogram kind, const QColor& tile, int size = 64);
QPixmap mainPixmap(Pictogram kind, const QColor& tile, int size = 64);
