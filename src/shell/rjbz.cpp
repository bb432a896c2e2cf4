/*
 * Builds the help dialog and points its browser at readme.htm in the program folder on each
 * activation. The support button hands productUrl to the shell, the tip and about buttons show
 * their windows modally, and the exit button or Esc rejects the dialog.
 */
#include "shell/rjbz.h"

#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "shell/about.h"
#include "platform/ui/windowkeys.h"
#include "shell/loading.h"
#include "shell/mryt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TF_Rjbz::TF_Rjbz(QWidget* parent) : QDialog(parent), WebBrowser1(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("F_Rjbz"));
    setWindowTitle(QStringLiteral("软件帮助"));
    resize(760, 520);
    // Web links in the page go to the system's browser; without this QTextBrowser would try to
    // load them itself.
    WebBrowser1->setOpenExternalLinks(true);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(WebBrowser1, QStringLiteral("在线帮助"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    // Pairs each caption with its slot, in the order of the buttons from left to right; another
    // button takes one more row here.
    const std::pair<const char*, void (TF_Rjbz::*)()> buttons[] = {
        {"技术支持", &TF_Rjbz::btnSupportClick}, {"每日一贴", &TF_Rjbz::btnTipClick},
        {"关于软件", &TF_Rjbz::btnAboutClick}};
    for (auto [t, slot] : buttons) {
        auto* x = new QPushButton(QString::fromUtf8(t), this);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one.
        x->setAutoDefault(false);
        connect(x, &QPushButton::clicked, this, slot);
        b->addWidget(x);
    }
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    b->addWidget(exit);
    auto* l = new QVBoxLayout(this);
    l->addWidget(tabs, 1);
    l->addLayout(b);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

void TF_Rjbz::FormActivate()
{
    WebBrowser1->setSource(QUrl::fromLocalFile(ProgramFolder::file(QStringLiteral("readme.htm"))));
}

void TF_Rjbz::btnSupportClick() { Ui::get().shellOpen(productUrl); }
void TF_Rjbz::btnTipClick() { Forms::showModal(Forms::get<TF_Mryt>()); }
void TF_Rjbz::btnAboutClick() { Forms::showModal(Forms::get<TF_About>()); }
