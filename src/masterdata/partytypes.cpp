/*
 * Builds the common part of a small list dialog: a grid over the caller's dataset with a hidden
 * edit panel below it. Add and modify record their choice in mode, fill the panel and show it;
 * what OK and delete do is left to the derived window. The dataset is held by reference and read
 * at its current row, so it must outlive the dialog.
 */
#include "masterdata/partytypes.h"

#include "platform/ui/windowkeys.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TypeListWindow::TypeListWindow(const QString& tab, db::Dataset& ds, QWidget* parent) : QDialog(parent), m_ds(ds)
{
    setWindowTitle(QStringLiteral("基本资料设置"));
    resize(480, 400);
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, tab);
    outer->addWidget(tabs);
    m_top = new QVBoxLayout(page);
    cxGrid1 = new DataGrid(page);
    cxGrid1->setDataset(&ds);
    m_top->addWidget(cxGrid1, 1);
    pEdit = new QFrame(page);
    pEdit->setFrameShape(QFrame::Box);
    auto* pl = new QHBoxLayout(pEdit);
    tname = new QLineEdit(pEdit);
    cbDefault = new QCheckBox(QStringLiteral("默认选择"), pEdit);
    btnOK = new QPushButton(QStringLiteral("确定"), pEdit);
    btnCancel = new QPushButton(QStringLiteral("退出"), pEdit);
    // The field label is the tab title less its last two characters: a title 区域设置 would give 区域：.
    // A new title therefore needs a two-character ending that can be dropped.
    pl->addWidget(new QLabel(tab.left(tab.size() - 2) + QStringLiteral("："), pEdit));
    pl->addWidget(tname, 1);
    pl->addWidget(cbDefault);
    pl->addWidget(btnOK);
    pl->addWidget(btnCancel);
    m_top->addWidget(pEdit);
    pEdit->hide();
    auto* bar = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加"), page);
    btnModi = new QPushButton(QStringLiteral("修改"), page);
    btnDel = new QPushButton(QStringLiteral("删除"), page);
    btnExit = new QPushButton(QStringLiteral("退出"), page);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExit})
        bar->addWidget(b);
    m_top->addLayout(bar);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { setBtnStatus(false); });
}

// Showing the panel disables the two buttons that open it, and hiding it gives them back.
void TypeListWindow::setBtnStatus(bool shown)
{
    pEdit->setVisible(shown);
    btnAdd->setEnabled(!shown);
    btnModi->setEnabled(!shown);
}

void TypeListWindow::btnAddClick()
{
    mode = QStringLiteral("Add");
    tname->clear();
    cbDefault->setChecked(false);
    setBtnStatus(true);
}

void TypeListWindow::btnModiClick()
{
    if (m_ds.isEmpty())
        return;
    mode = QStringLiteral("Modi");
    // One window serves two tables. If the dataset has gt_name, the panel reads gt_name and
    // gt_default, otherwise z_name and z_default.
    const QString prefix = m_ds.fieldIndex(QStringLiteral("gt_name")) >= 0 ? QStringLiteral("gt_") : QStringLiteral("z_");
    tname->setText(m_ds.fieldByName(prefix + QStringLiteral("name")).asString());
    cbDefault->setChecked(m_ds.fieldByName(prefix + QStringLiteral("default")).asBoolean());
    setBtnStatus(true);
}
