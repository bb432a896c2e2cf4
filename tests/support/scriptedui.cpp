/*
 * Stands in for the person at the screen: messages and questions are recorded, and answers and
 * file names come from queues the test fills beforehand. Each message is stored with whether a
 * database transaction was open at that moment, which shownInTransaction filters on later. Windows
 * run modally go to onModal instead and leave only their class name.
 */
#include "support/scriptedui.h"

#include "core/datamodule.h"
#include "platform/db/connection.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
// One list shared by every ScriptedUi. It holds plain pointers that transactionOpen follows, so a
// connection must be unwatched before it is destroyed.
QList<const db::Connection*>& watched()
{
    static QList<const db::Connection*> list;
    return list;
}

bool transactionOpen()
{
    if (F_DataModule && F_DataModule->ADOConn.transactionDepth() > 0)
        return true;
    for (const db::Connection* c : watched())
        if (c->transactionDepth() > 0)
            return true;
    return false;
}
}  // namespace

void ScriptedUi::watch(const db::Connection* c) { watched().append(c); }
void ScriptedUi::unwatch(const db::Connection* c) { watched().removeAll(c); }

QStringList ScriptedUi::shownInTransaction() const
{
    QStringList out;
    for (const auto& m : messages)
        if (m.inTransaction)
            out << m.text;
    return out;
}

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

bool ScriptedUi::saw(const QString& text) const
{
    for (const auto& m : messages)
        if (m.text == text)
            return true;
    return false;
}

void ScriptedUi::notice(const QString& text, const QString& title, bool)
{
    messages.push_back({QStringLiteral("notice"), title, text, transactionOpen()});
}

Ui::Answer ScriptedUi::nextAnswer(const QString& text)
{
    // An unplanned question fails the test but still gets No, so the calling code runs on.
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return No;
    }
    return answers.dequeue();
}

bool ScriptedUi::ask(const QString& text, const QString& title)
{
    messages.push_back({QStringLiteral("ask"), title, text, transactionOpen()});
    // a copy runs: a handler may clear itself, which would free the
    // closure it is running in
    if (const auto handler = onAsk)
        handler(text);
    // Taken after the handler has run, so onAsk may itself queue the answer.
    return nextAnswer(text) == Yes;
}

Ui::Answer ScriptedUi::askYesNoCancel(const QString& text, const QString& title)
{
    messages.push_back({QStringLiteral("askYesNoCancel"), title, text, transactionOpen()});
    // onAsk is not called for these questions.
    return nextAnswer(text);
}

int ScriptedUi::showModal(QWidget* window)
{
    modalShown << QString::fromLatin1(window->metaObject()->className());
    const auto handler = onModal;   // may clear itself, as above
    return handler ? handler(window) : 0;
}

QString ScriptedUi::openFileName(const QString&, const QString&, const QString&)
{
    // The open, save and folder boxes draw on this one queue, so names must be queued in the order
    // the boxes appear; an empty queue gives an empty name.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedUi::saveFileName(const QString&, const QString&, const QString&)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedUi::folderName(const QString&, const QString&)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedUi::shellOpen(const QString& path)
{
    shellOpened << path;
    return true;
}
