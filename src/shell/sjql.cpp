/*
 * Empties the open account book in a dialog of two pages. The first page leads either to the
 * set-up guide or to the second page, where the extent of the deletion is picked. FormActivate
 * puts the pages and choices into their starting state, so it has to run before the dialog is
 * used. Buttons and keys end in the same slots, and btnOK2Click is the one that offers the backup,
 * asks and deletes.
 */
#include "shell/sjql.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"
#include "shell/backup.h"
#include "shell/guide.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Sjql::TF_Sjql(QWidget* parent) : QDialog(parent), page1(new QWidget(this)), page2(new QWidget(this))
{
    setObjectName(QStringLiteral("F_Sjql"));
    setWindowTitle(QStringLiteral("软件数据清理(系统初始化)"));
    resize(520, 300);

    auto* g1 = new QGroupBox(QStringLiteral("操作方式选择"), page1);
    rSele11 = new QRadioButton(QStringLiteral("我对软件很熟悉，直接进入数据清理界面，手动处理。"), g1);
    rSele12 = new QRadioButton(QStringLiteral("我对软件不是特别了解，打开使用向导按步骤进行。"), g1);
    auto* l1 = new QVBoxLayout(g1);
    l1->addWidget(rSele11);
    l1->addWidget(rSele12);
    auto* note = new QLabel(QStringLiteral("说明：该功能用于对软件现有数据库进行清理维护。用户可以\n"
                                           "根据自己的实际情况，选择上面不同的操作方式。"),
                            page1);
    auto* ok1 = new QPushButton(QStringLiteral("确定(F5)"), page1);
    auto* exit1 = new QPushButton(QStringLiteral("退出(Esc)"), page1);
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(ok1);
    b1->addWidget(exit1);
    auto* p1 = new QVBoxLayout(page1);
    p1->addWidget(g1);
    p1->addWidget(note);
    p1->addStretch();
    p1->addLayout(b1);

    auto* g2 = new QGroupBox(QStringLiteral("操作方式选择"), page2);
    auto* warn = new QLabel(QStringLiteral("提示：1：系统初始化将删除所有营业数据；\n        2：数据删除后将不可恢复；"), g2);
    warn->setStyleSheet(QStringLiteral("color:#c0392b;"));
    rSele21 = new QRadioButton(QStringLiteral("保留基本信息"), g2);
    rSele23 = new QRadioButton(QStringLiteral("删除所有数据(admin密码为空)"), g2);
    auto* l2 = new QVBoxLayout(g2);
    l2->addWidget(warn);
    l2->addWidget(rSele21);
    l2->addWidget(rSele23);
    auto* ok2 = new QPushButton(QStringLiteral("确定(F6)"), page2);
    auto* exit2 = new QPushButton(QStringLiteral("退出(Esc)"), page2);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(ok2);
    b2->addWidget(exit2);
    auto* p2 = new QVBoxLayout(page2);
    p2->addWidget(g2);
    p2->addStretch();
    p2->addLayout(b2);

    auto* l = new QVBoxLayout(this);
    l->addWidget(page1);
    l->addWidget(page2);
    // Enter presses an auto-default button in a dialog; with that switched off, a stray Enter
    // cannot start the clean-up.
    for (QPushButton* b : {ok1, exit1, ok2, exit2})
        b->setAutoDefault(false);
    connect(ok1, &QPushButton::clicked, this, &TF_Sjql::btnOkClick);
    connect(ok2, &QPushButton::clicked, this, &TF_Sjql::btnOK2Click);
    connect(exit1, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
    connect(exit2, &QPushButton::clicked, this, &TF_Sjql::btnExitClick);
    for (int key : {int(Qt::Key_F5), int(Qt::Key_F6), int(Qt::Key_Escape)})
        windowkeys::onKey(this, QKeySequence(key), [this, key] { FormKeyDown(key); });
}

// Starts on page one with the guide chosen and the basic information kept, so deleting everything
// has to be picked by hand. Checking one radio button unchecks its neighbour in the same group
// box.
void TF_Sjql::FormActivate()
{
    page1->setVisible(true);
    page2->setVisible(false);
    rSele12->setChecked(true);
    rSele21->setChecked(true);
}

void TF_Sjql::btnExitClick() { reject(); }

void TF_Sjql::FormKeyDown(int key)
{
    // F6 clears with the choices as they stand, from either page: on the
    // first that keeps the basic information
    if (key == Qt::Key_F5 && page1->isVisibleTo(this))
        btnOkClick();
    else if (key == Qt::Key_F6)
        btnOK2Click();
    else if (key == Qt::Key_Escape)
        btnExitClick();
}

void TF_Sjql::btnOkClick()
{
    if (rSele11->isChecked()) {
        page1->setVisible(false);
        page2->setVisible(true);
        return;
    }
    // The guide runs modally while this dialog is hidden. Afterwards the dialog ends as rejected,
    // whatever was done in the guide, because nothing was cleared here.
    hide();
    Forms::showModal(Forms::get<TF_Guide>());
    reject();
}

bool TF_Sjql::backup()
{
    return backup::backupOpenBookToProgramFolder(curZtName, QStringLiteral("备份成功！备份文件保存在"));
}

// Declining the backup goes straight on to the deletion question, while a failed backup returns
// with the dialog still open.
void TF_Sjql::btnOK2Click()
{
    // a failed backup stops the clean-up: nothing is deleted without the copy asked for
    if (askYesNo(QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？")) && !backup())
        return;
    // A no closes the dialog as rejected before either clearing function has run.
    if (!askYesNo(QStringLiteral("是否要删除所有营业数据？"))) {
        reject();
        return;
    }
    // rSele21 needs no test: the two radio buttons exclude each other, so whatever is not rSele23
    // keeps the basic information.
    if (rSele23->isChecked())
        createAllTables();
    else
        clearBusinessData();
    showMessage(QStringLiteral("删除完成！"));
    accept();
}
