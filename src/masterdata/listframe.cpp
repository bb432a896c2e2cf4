/*
 * Builds the common parts of the list windows: button bars, the key row and the wiring of
 * commands, plus filtering, export and print preview of a list. The builders create widgets owned
 * by the given window and hand them back through the caller's pointers. Filtering and export pass
 * to the grid; printing works on the dataset.
 */
#include "masterdata/listframe.h"

#include "platform/office/excel.h"
#include "coreui/listprint.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/windowkeys.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace listframe {

void buttonBar(QBoxLayout* into, QWidget* owner, std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
               bool right)
{
    auto* bar = new QHBoxLayout;
    // The stretch before the buttons pushes them right; the one after them keeps them left.
    if (right)
        bar->addStretch();
    for (const auto& [member, caption] : buttons) {
        *member = new QPushButton(QString::fromUtf8(caption), owner);
        bar->addWidget(*member);
    }
    if (!right)
        bar->addStretch();
    into->addLayout(bar);
}

void keyRow(QBoxLayout* into, QWidget* owner, const QString& caption, QLineEdit*& key, QPushButton*& button,
            const std::function<void()>& search)
{
    auto* row = new QHBoxLayout;
    // Both references are filled before the search is connected, so search may read the key
    // through the caller's member.
    key = new QLineEdit(owner);
    windowkeys::discardSearchChars(key);
    button = new QPushButton(QStringLiteral("查询(F2)"), owner);
    row->addWidget(new QLabel(caption, owner));
    row->addWidget(key, 1);
    row->addWidget(button);
    into->addLayout(row);
    QObject::connect(button, &QPushButton::clicked, owner, [search] { search(); });
    windowkeys::onKey(owner, QKeySequence(Qt::Key_F2), search);
}

void commands(QWidget* owner, std::initializer_list<Command> list)
{
    for (const Command& c : list) {
        // Copied out of the list, whose elements are gone by the time the button or menu item
        // fires.
        const std::function<void()> run = c.run;
        if (c.button)
            QObject::connect(c.button, &QPushButton::clicked, owner, [run] { run(); });
        if (c.item)
            QObject::connect(c.item, &QAction::triggered, owner, [run] { run(); });
    }
}

void filterByKey(DataGrid* grid, const QString& key, const QStringList& fields)
{
    grid->quickSearch(key, fields);
}

QString exportGrid(const DataGrid* grid)
{
    return gridexport::exportGrid(*grid);
}

void printList(const QString& report, db::Dataset& ds)
{
    if (ds.isEmpty())
        return;
    report::Report r;
    if (openListReport(r, report, &ds))
        r.showPreview();
}

}  // namespace listframe
