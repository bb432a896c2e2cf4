/*
 * Lets the operator arrange a list's columns and keep the result, in two steps that share the
 * global layoutHintOk. The menu item from addLayoutItem first opens the TF_GridMsg hint;
 * confirming it sets the flag to "1", and the next use of the item stores the layout through
 * saveGridLayout, which clears the flag again. loadGridLayout starts the cycle afresh when a list
 * restores its layout.
 */
#include "coreui/gridlayout.h"

#include "core/loginstate.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

void loadGridLayout(const QString& name, DataGrid* grid)
{
    // The flag is one for all lists, so a hint confirmed for another list must not let this one
    // save without its own hint.
    layoutHintOk.clear();
    grid->loadLayout(name);
}

void showLayoutHint(DataGrid* grid)
{
    // The dialog's result is not read; the confirmation comes back through layoutHintOk alone.
    auto* hint = Forms::get<TF_GridMsg>();
    Forms::showModal(hint);
    grid->setAutoWidth(false);
}

void saveGridLayout(const QString& name, DataGrid* grid)
{
    // Must come first: when storing throws, the success notice is skipped and the flag stays "1",
    // so the item still offers to save.
    grid->saveLayout(name);
    Ui::get().notice(QStringLiteral("布局调整成功！"), QStringLiteral("系统提示"));
    layoutHintOk.clear();
}

QAction* addLayoutItem(QMenu* menu, const QString& name, DataGrid* grid)
{
    QAction* item = menu->addAction(QStringLiteral("定义列表布局(&B)"), menu, [name, grid] {
        if (layoutHintOk != QLatin1String("1"))
            showLayoutHint(grid);
        else
            saveGridLayout(name, grid);
    });
    // The caption is chosen at each opening, because the flag can change between two openings
    // without the menu being told.
    QObject::connect(menu, &QMenu::aboutToShow, item, [item] {
        item->setText(layoutHintOk == QLatin1String("1") ? QStringLiteral("保存当前列表布局(&B)")
                                                         : QStringLiteral("定义列表布局(&B)"));
    });
    return item;
}

// ------------------------------------------------------------ TF_GridMsg

TF_GridMsg::TF_GridMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_GridMsg"));
    setWindowTitle(QStringLiteral("列表信息界面布局调整操作提示"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QStringLiteral("操作提示："), this);
    Label2 = new QLabel(QStringLiteral("您可以用鼠标调整当前列表中的列的宽度，"), this);
    Label3 = new QLabel(QStringLiteral("可以使用鼠标移动列的位置。"), this);
    Label4 = new QLabel(QStringLiteral("调整结束后使用"), this);
    Label5 = new QLabel(QStringLiteral("鼠标右键"), this);
    Label6 = new QLabel(QStringLiteral("保存调整的结果。"), this);
    QFont big = Label5->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label5->setFont(big);
    Label5->setStyleSheet(QStringLiteral("color: blue;"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // QDialog would otherwise let Enter press one of the buttons.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TF_GridMsg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_GridMsg::btnCancelClick);

    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    line->addWidget(Label4);
    line->addWidget(Label5);
    line->addWidget(Label6);
    line->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addLayout(line);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The window sees F5 and Esc before the focused control does.
    qApp->installEventFilter(this);
}

void TF_GridMsg::FormActivate() { layoutHintOk.clear(); }

void TF_GridMsg::btnOKClick()
{
    // Set before the dialog closes, so that the menu item's next use finds the hint confirmed.
    layoutHintOk = QStringLiteral("1");
    accept();
}

void TF_GridMsg::btnCancelClick() { reject(); }

bool TF_GridMsg::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sits on the application and receives the events of other windows too, hence the
    // tests for a visible dialog and for a target within it. isAncestorOf is false for the dialog
    // itself, so that is compared separately.
    if (e->type() == QEvent::KeyPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_F5) {
                btnOKClick();
                return true;
            }
            if (key == Qt::Key_Escape) {
                btnCancelClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}
