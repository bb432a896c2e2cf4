/*
 * Collects up to four search texts and passes them to the employee list window, which does the
 * filtering itself. FormActivate empties the fields for a new search; searchData stores the texts
 * in the list's criteria, starts its filter and closes the dialog.
 */
#include "masterdata/user_search.h"

#include "platform/ui/windowkeys.h"
#include "masterdata/user.h"
#include "platform/ui/forms.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_User_Search::TF_User_Search(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("员工查询"));
    auto* g = new QGridLayout(this);
    // Builds one captioned row and returns its field; the limits of 16, 16, 32 and 64 characters
    // cap what can be typed.
    auto edit = [&](const QString& caption, int max, int row) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(e, row, 1, 1, 2);
        return e;
    };
    tname = edit(QStringLiteral("员工姓名："), 16, 0);
    tduty = edit(QStringLiteral("所任职务："), 16, 1);
    ttele = edit(QStringLiteral("联系电话："), 32, 2);
    taddress = edit(QStringLiteral("联系地址："), 64, 3);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    g->addWidget(btnOK, 4, 1);
    g->addWidget(btnCancel, 4, 2);
    connect(btnOK, &QPushButton::clicked, this, [this] { searchData(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { searchData(); });
    windowkeys::enterMovesFocus(this);
}

void TF_User_Search::FormActivate()
{
    for (QLineEdit* e : {tname, tduty, ttele, taddress})
        e->clear();
    tname->setFocus();
}

void TF_User_Search::searchData()
{
    auto* list = Forms::get<TF_User>();
    // The list tells the criteria apart by position alone, so this order must stay. A blank field
    // goes over as an empty string, keeping four entries. filterData takes no arguments, so they
    // are set first.
    list->criteria = {tname->text().trimmed(), tduty->text().trimmed(), ttele->text().trimmed(),
                      taddress->text().trimmed()};
    list->filterData();
    accept();
}
