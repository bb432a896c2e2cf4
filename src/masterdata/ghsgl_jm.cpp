/*
 * Shows a small dialog for editing a short code of at most 20 characters. The button and F5 both
 * end in btnSaveClick, which stores nothing in the database; the typed text simply stays in tjm.
 */
#include "masterdata/ghsgl_jm.h"

#include "core/loginstate.h"
#include "platform/ui/windowkeys.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_Ghsgl_Jm::TF_Ghsgl_Jm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改简码"));
    auto* g = new QGridLayout(this);
    lName = new QLabel(this);
    lName->setStyleSheet(QStringLiteral("color: blue"));
    tjm = new QLineEdit(this);
    tjm->setMaxLength(20);
    windowkeys::discardSearchChars(tjm);
    btnSave = new QPushButton(QStringLiteral("保存(F5)"), this);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    g->addWidget(lName, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("简        码："), this), 1, 0);
    g->addWidget(tjm, 1, 1);
    g->addWidget(btnSave, 2, 0);
    g->addWidget(btnExit, 2, 1);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
}

void TF_Ghsgl_Jm::btnSaveClick()
{
    // Set only on the save path, and before accept() ends the dialog; leaving through btnExit does
    // not touch it.
    curGoodsSn = QStringLiteral("1");
    accept();
}
