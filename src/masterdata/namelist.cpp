#include "masterdata/namelist.h"

#include "core/datamodule.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/windowkeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

NameListBase::NameListBase(const QString& caption, db::Dataset* ds, const QString& codeCaption,
                           const QString& codeField, const QString& nameCaption, const QString& nameField,
                           QWidget* parent)
    : QDialog(parent), m_ds(ds), m_nameField(nameField)
{
    setWindowTitle(caption);
    resize(380, 420);
    cxGrid = new DataGrid;
    cxGrid->setDataset(ds);
    cxGrid->addColumn(codeCaption, codeField, 90);
    cxGrid->addColumn(nameCaption, nameField, 180);
    btnAdd = new QPushButton(QStringLiteral("增加"));
    btnDel = new QPushButton(QStringLiteral("删除"));
    btnOK = new QPushButton(QStringLiteral("确定"));
    btnExit = new QPushButton(QStringLiteral("退出"));
    auto* b = new QHBoxLayout;
    for (auto* x : {btnAdd, btnDel, btnOK, btnExit})
        b->addWidget(x);
    auto* v = new QVBoxLayout(this);
    v->addWidget(cxGrid, 1);
    v->addLayout(b);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnOK, &QPushButton::clicked, this, &NameListBase::btnOKClick);
    connect(cxGrid->view(), &QAbstractItemView::doubleClicked, this, &NameListBase::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { m_ds->close(); });
}

void NameListBase::FormActivate()
{
    m_ds->close();
    m_ds->open();
}

void NameListBase::btnOKClick()
{
    setComValue();
    accept();
}

NameAddBase::NameAddBase(const QString& caption, const QString& label, int maxLength, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    tname = new QLineEdit;
    tname->setMaxLength(maxLength);
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(label));
    h->addWidget(tname);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSave);
    b->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(h);
    v->addLayout(b);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
}
