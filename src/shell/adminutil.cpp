/*
 * Builds buttons that the administration dialogs share, wired to mouse and keyboard alike.
 */
#include "shell/adminutil.h"

#include "platform/ui/windowkeys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace adminutil {

QHBoxLayout* okExitButtons(QDialog* dialog, const QString& okText, const QString& exitText,
                           std::function<void()> ok, std::function<void()> exit, std::function<void()> esc)
{
    if (!exit)
        exit = [dialog] { dialog->reject(); };
    // Has to follow the default for exit: with neither given, Esc then rejects the dialog too.
    if (!esc)
        esc = exit;
    auto* okButton = new QPushButton(okText, dialog);
    auto* exitButton = new QPushButton(exitText, dialog);
    // Keeps Enter in a field from pressing either button.
    okButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(exitButton);
    // The button takes a copy of ok before F5 takes the original by move; in the other order the
    // button would be left without its function.
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(exitButton, &QPushButton::clicked, dialog, exit);
    windowkeys::onKey(dialog, QKeySequence(Qt::Key_F5), std::move(ok));
    windowkeys::onKey(dialog, QKeySequence(Qt::Key_Escape), std::move(esc));
    // The row has no parent yet, so the caller must add it to a layout, which then owns it.
    return row;
}

QPushButton* pickButton(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(30);
    b->setAutoDefault(false);
    return b;
}

}  // namespace adminutil
