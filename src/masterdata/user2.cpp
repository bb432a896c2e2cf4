/*
 * Lets the clerk pick an employee for the handler combo of a document window. FormActivate opens
 * the shared F_DataModule->Q_User with the u_jy=0 employees, searchKeys narrows the grid to the
 * typed key, and btnOKClick carries the current name over. The target window and the condition for
 * refilling its combo come from openFrom through handlerCaller. Q_User has to stay open until
 * btnOKClick has read the name; the finished signal closes it afterwards. The add and modify
 * windows work on the same dataset.
 */
#include "masterdata/user2.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/rights.h"
#include "coreui/combos.h"
#include "platform/ui/windowkeys.h"
#include "masterdata/listframe.h"
#include "masterdata/user.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Looks the key up in a table built on the first call. The match is exact, so "JH" finds nothing.
// An unknown key yields a default HandlerCaller, whose empty className makes btnOKClick skip the
// refill.
HandlerCaller handlerCaller(const QString& key)
{
    static const QString cg = QStringLiteral("where u_jy=0 and u_cg<>0");
    static const QString xs = QStringLiteral("where u_jy=0 and u_xs<>0");
    static const QString kc = QStringLiteral("where u_jy=0 and u_kc<>0");
    // The sc and bm keys share the u_cg condition of jh and th: "scrk" gives TF_Scrk with "where
    // u_jy=0 and u_cg<>0", while "kcdb" takes u_kc.
    static const QHash<QString, HandlerCaller> callers = {
        {QStringLiteral("jh"), {QStringLiteral("TF_Cgjh"), cg}},   {QStringLiteral("th"), {QStringLiteral("TF_Cgth"), cg}},
        {QStringLiteral("xs"), {QStringLiteral("TF_Spxs"), xs}},   {QStringLiteral("xsth"), {QStringLiteral("TF_Xsth"), xs}},
        {QStringLiteral("kcdb"), {QStringLiteral("TF_Kcdb"), kc}}, {QStringLiteral("kcpd"), {QStringLiteral("TF_Kcpd"), kc}},
        {QStringLiteral("bsby"), {QStringLiteral("TF_Bsby"), kc}}, {QStringLiteral("scrk"), {QStringLiteral("TF_Scrk"), cg}},
        {QStringLiteral("sctk"), {QStringLiteral("TF_Sctk"), cg}}, {QStringLiteral("bmly"), {QStringLiteral("TF_Bmly"), cg}},
        {QStringLiteral("bmth"), {QStringLiteral("TF_Bmth"), cg}},
    };
    return callers.value(key);
}

namespace {
db::Dataset& users() { return F_DataModule->Q_User; }
// The employees right of the rights table ("员工设置") governs adding and
// changing employees, here as in the employee window.
constexpr int kEmployeeRight = 16;
}  // namespace

TF_User2::TF_User2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择经办人"));
    resize(620, 400);
    auto* v = new QVBoxLayout(this);
    auto* s = new QHBoxLayout;
    tkey = new QLineEdit(this);
    windowkeys::discardSearchChars(tkey);
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    s->addWidget(new QLabel(QStringLiteral("请输入员工信息查询："), this));
    s->addWidget(tkey, 1);
    s->addWidget(btnSearch);
    v->addLayout(s);
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("员工姓名"), QStringLiteral("u_name"), 90);
    cxGrid1->addColumn(QStringLiteral("所任职务"), QStringLiteral("u_duty"), 80);
    cxGrid1->addColumn(QStringLiteral("联系电话"), QStringLiteral("u_tele"), 90);
    cxGrid1->addColumn(QStringLiteral("联系地址"), QStringLiteral("u_address"), 140);
    cxGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("u_note"), 100);
    cxGrid1->setSummary(QStringLiteral("u_name"), Summary::Count, QStringLiteral("合计人数：0"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&users());
    v->addWidget(cxGrid1, 1);
    auto* bar = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加(F8)"), this);
    btnModi = new QPushButton(QStringLiteral("修改(F9)"), this);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    bar->addWidget(btnAdd);
    bar->addWidget(btnModi);
    bar->addStretch();
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    v->addLayout(bar);
    connect(tkey, &QLineEdit::textChanged, this, [this] { searchKeys(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { searchKeys(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F8), [this] { btnAddClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F9), [this] { btnModiClick(); });
    // QDialog emits finished after accept and reject alike, so OK, a double click and cancel all
    // end in FormClose.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

void TF_User2::FormActivate()
{
    openQuery(users(), QStringLiteral("select * from jxc_user where u_jy=0 order by id"));
    // The key is not cleared on activation, so text left from the last time still filters the
    // fresh rows.
    searchKeys();
    // The click handlers test this hidden state, since F8 and F9 reach them without the buttons.
    const bool entitled = hasRight(QStringLiteral("qtcz"), kEmployeeRight);
    btnAdd->setVisible(entitled);
    btnModi->setVisible(entitled);
}

void TF_User2::FormClose() { users().close(); }

void TF_User2::searchKeys() { listframe::filterByKey(cxGrid1, tkey->text().trimmed(), employeeKeyFields()); }

void TF_User2::btnOKClick()
{
    const HandlerCaller caller = handlerCaller(openFrom);
    // A key without a registered window skips the refill, and the dialog still closes with accept.
    if (!caller.className.isEmpty() && Forms::isRegistered(caller.className)) {
        QWidget* w = Forms::byClassName(caller.className);
        if (auto* combo = w ? w->findChild<QComboBox*>(QStringLiteral("comUser")) : nullptr) {
            const QString chosen = users().isEmpty() ? QString() : users().fieldByName(QStringLiteral("u_name")).asString();
            fillKeyedComboWhere(combo, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                                QStringLiteral("id"), caller.filter, QString());
            // The grid asks only for u_jy=0, the combo also for the caller's flag. With openFrom
            // "xs", an employee whose u_xs is 0 is missing from the combo, so findText gives -1
            // and nobody is selected. Of two employees with the same name, the first in the combo
            // is taken.
            combo->setCurrentIndex(chosen.isEmpty() ? -1 : combo->findText(chosen));
        }
    }
    accept();
}

void TF_User2::btnAddClick()
{
    // isHidden reflects the setVisible(false) in FormActivate, so F8 does nothing without the
    // right.
    if (btnAdd->isHidden())
        return;
    listframe::showForm<TF_User_Add>();
}

void TF_User2::btnModiClick()
{
    // Changing also needs a current employee, which an empty list cannot give.
    if (btnModi->isHidden() || users().isEmpty())
        return;
    listframe::showForm<TF_User_Modi>();
}
