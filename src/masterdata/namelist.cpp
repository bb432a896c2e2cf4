/*
 * One list window and one add window, each driven by a descriptor, serve the tables of units,
 * colours and shelves. The list shows the dataset its descriptor names; the add window inserts a
 * row, reopens that same dataset and moves it to the new code, so the list follows without being
 * told. The constructor only gives the dataset its SQL: FormActivate opens it, and closing the
 * window closes it again. Each concrete pair of windows at the end only binds one descriptor and
 * says which add window belongs to the list.
 */
#include "masterdata/namelist.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace namelists {

const NameListDesc& units()
{
    // Built on the first call and kept until the program ends, so the windows can hold a reference
    // to it. The dataset is given as a function, so F_DataModule is read at each use and not when
    // the descriptor is built. keptCode stays empty: btnDelClick then holds back no row.
    static const NameListDesc d{.table = "jxc_dw", .codeField = "dw_sn", .nameField = "dw_name", .order = "id desc",
                                .dataset = [] { return &F_DataModule->Q_Dw; },
                                .caption = "单位管理", .codeCaption = "编号", .nameCaption = "单位名称",
                                .deleteQuestion = "您确定要删除该单位信息吗！",
                                .addCaption = "增加单位", .addLabel = "单位名称：", .maxLength = 32,
                                .emptyRefusal = "单位名称必须填写！"};
    return d;
}

const NameListDesc& colours()
{
    static const NameListDesc d{.table = "jxc_color", .codeField = "color_sn", .nameField = "color_name",
                                .order = "id desc", .dataset = [] { return &F_DataModule->Q_Color; },
                                .caption = "颜色管理", .codeCaption = "编号", .nameCaption = "颜色名称",
                                .deleteQuestion = "您确定要删除该颜色信息吗！",
                                .addCaption = "颜色", .addLabel = "颜色名称：", .maxLength = 16,
                                .emptyRefusal = "颜色名称必须填写！"};
    return d;
}

const NameListDesc& shelves()
{
    // Of the three lists this one alone has a kept row, code 100001, and an add window that leaves
    // its old text standing; it is also the one sorted by ascending id.
    static const NameListDesc d{.table = "jxc_hjxx", .codeField = "hj_sn", .nameField = "hj_name", .order = "id",
                                .dataset = [] { return &F_DataModule->Q_Hjxx; },
                                .caption = "货架信息", .codeCaption = "货架编号", .nameCaption = "货架名称",
                                .deleteQuestion = "您确定要删除该货架信息吗！",
                                .keptCode = "100001", .keptRefusal = "默认货架不能删除！",
                                .addCaption = "增加货架信息", .addLabel = "货架名称：", .maxLength = 16,
                                .emptyRefusal = "货架名称必须填写！", .addKeepsText = true};
    return d;
}

}  // namespace namelists

NameListBase::NameListBase(const NameListDesc& desc, QWidget* parent) : QDialog(parent), m_desc(desc)
{
    setWindowTitle(desc.caption);
    resize(380, 420);
    // Table and order are put into the text because SQL can bind values but no identifiers; for
    // units this gives "select * from jxc_dw order by id desc".
    desc.dataset()->setSql(QStringLiteral("select * from %1 order by %2").arg(desc.table, desc.order));
    cxGrid = new DataGrid;
    cxGrid->setDataset(desc.dataset());
    cxGrid->addColumn(desc.codeCaption, desc.codeField, 90);
    cxGrid->addColumn(desc.nameCaption, desc.nameField, 180);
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
    connect(btnAdd, &QPushButton::clicked, this, &NameListBase::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &NameListBase::btnDelClick);
    connect(btnOK, &QPushButton::clicked, this, &NameListBase::btnOKClick);
    connect(cxGrid->view(), &QAbstractItemView::doubleClicked, this, &NameListBase::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // finished comes after accept and reject alike, so the dataset is closed however the window
    // ends.
    connect(this, &QDialog::finished, this, [this] { m_desc.dataset()->close(); });
}

// Clears the result of an earlier showing and reads the rows afresh, so chosenName and
// namesChanged speak of this showing only.
void NameListBase::FormActivate()
{
    m_chosen.clear();
    m_changed = false;
    m_desc.dataset()->close();
    m_desc.dataset()->open();
}

// The name is copied before accept(), because accept() emits finished and its handler closes the
// dataset. An empty list still accepts, so the opener can meet an accepted window with an empty
// name.
void NameListBase::btnOKClick()
{
    db::Dataset* ds = m_desc.dataset();
    m_chosen = ds->active() && !ds->isEmpty() ? ds->fieldByName(m_desc.nameField).asString() : QString();
    accept();
}

void NameListBase::btnAddClick()
{
    // A save reopens the list on the new row.
    if (Forms::showModal(addWindow()) == QDialog::Accepted)
        m_changed = true;
}

void NameListBase::btnDelClick()
{
    db::Dataset* ds = m_desc.dataset();
    if (!ds->active() || ds->isEmpty())
        return;
    // The test for an empty keptCode comes first, or in a list without a kept row a record with an
    // empty code would be refused.
    if (!m_desc.keptCode.isEmpty() && ds->fieldByName(m_desc.codeField).asString() == m_desc.keptCode) {
        showMessage(m_desc.keptRefusal);
        return;
    }
    if (!askYesNo(m_desc.deleteQuestion))
        return;
    // The row after the deleted one becomes current.
    ds->deleteRecord();
    m_changed = true;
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

NameListAdd::NameListAdd(const NameListDesc& desc, QWidget* parent)
    : NameAddBase(desc.addCaption, desc.addLabel, desc.maxLength, parent), m_desc(desc)
{
}

void NameListAdd::FormActivate()
{
    if (!m_desc.addKeepsText)
        tname->clear();
}

void NameListAdd::btnSaveClick()
{
    // Emptiness is tested after trimming and cleaning, so a name of spaces alone is refused as
    // well.
    const QString name = sanitizeSql(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(m_desc.emptyRefusal);
        return;
    }
    // Kept in a variable because the same code is needed again below to find the new row.
    const QString code = getNextCode(m_desc.table, m_desc.codeField);
    accountDb().exec(QStringLiteral("insert into %1 (%2,%3) values (:c,:n)").arg(m_desc.table, m_desc.codeField,
                                                                                 m_desc.nameField),
                     db::Params::of({{"c", code}, {"n", name}}));
    db::Dataset* ds = m_desc.dataset();
    ds->close();
    ds->open();
    ds->locate(m_desc.codeField, code);
    accept();
}

TF_Dwgl_Add::TF_Dwgl_Add(QWidget* parent) : NameListAdd(namelists::units(), parent) {}
TF_Dwgl::TF_Dwgl(QWidget* parent) : NameListBase(namelists::units(), parent) {}
// The add window must use the same descriptor as its list, since the new row reaches the list
// through the descriptor's dataset.
NameListAdd* TF_Dwgl::addWindow() { return Forms::get<TF_Dwgl_Add>(); }

TF_Color_Add::TF_Color_Add(QWidget* parent) : NameListAdd(namelists::colours(), parent) {}
TF_Color::TF_Color(QWidget* parent) : NameListBase(namelists::colours(), parent) {}
NameListAdd* TF_Color::addWindow() { return Forms::get<TF_Color_Add>(); }

TF_Hjxx_Add::TF_Hjxx_Add(QWidget* parent) : NameListAdd(namelists::shelves(), parent) {}
TF_HJxx::TF_HJxx(QWidget* parent) : NameListBase(namelists::shelves(), parent) {}
NameListAdd* TF_HJxx::addWindow() { return Forms::get<TF_Hjxx_Add>(); }
