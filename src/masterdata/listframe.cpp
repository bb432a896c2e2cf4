#include "masterdata/listframe.h"

#include "platform/office/excel.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/windowkeys.h"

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

void filterByKey(DataGrid* grid, const QString& key, const QStringList& fields)
{
    grid->quickSearch(key, fields);
}

QString withXlsExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path;
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QStringLiteral(".xls");
}

QString exportGrid(const DataGrid* grid)
{
    const QString chosen = Ui::get().saveFileName(QStringLiteral("导出"), QString(), QStringLiteral("(*.xls)|*.xls"));
    if (chosen.isEmpty())
        return {};
    const GridTable t = grid->exportTable();
    QString error, written;
    if (!office::writeXlsx(withXlsExtension(chosen), QStringLiteral("Sheet1"), t.headers, t.rows, &error, &written)) {
        showMessage(error);
        return {};
    }
    return written;
}

void printList(const QString& report, db::Dataset& ds)
{
    if (ds.isEmpty())
        return;
    report::Report r;
    r.load(report + QStringLiteral(".fr3"));
    r.setDataset(report, &ds);
    r.showPreview();
}

}  // namespace listframe
