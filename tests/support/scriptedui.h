#pragma once
#include "platform/ui/ui.h"

#include <QQueue>
#include <QStringList>
#include <functional>

namespace db { class Connection; }

// A Ui for tests: records every message (and whether a write transaction
// was open on the book meanwhile), answers questions from a queue (a
// question with an empty queue fails the test), and runs a callback where a
// window would be shown modally.
class ScriptedUi : public Ui {
public:
    struct Message {
        QString kind;    // "notice", "ask", "askYesNoCancel"
        QString title;
        QString text;
        // a transaction was open on the data module's connection or on a
        // watched one (another workstation's) while it was on screen
        bool inTransaction = false;
    };

    QList<Message> messages;
    QQueue<Answer> answers;
    QQueue<QString> fileNames;     // answers of the file and folder dialogs
    std::function<int(QWidget*)> onModal;   // fills and presses; returns the result code
    QStringList shellOpened;
    QStringList modalShown;        // class names of the windows shown
    // Runs as a question is asked, before it is answered (a test lets
    // another workstation act while this one waits for the operator).
    std::function<void(const QString& question)> onAsk;

    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    bool saw(const QString& text) const;
    // Every message shown while a transaction was open (none may be).
    QStringList shownInTransaction() const;
    // Connections whose open transactions count besides the data module's.
    static void watch(const db::Connection* c);
    static void unwatch(const db::Connection* c);
    void clear() { messages.clear(); }

    void notice(const QString& text, const QString& title, bool plain) override;
    bool ask(const QString& text, const QString& title) override;
    Answer askYesNoCancel(const QString& text, const QString& title) override;
    int showModal(QWidget* window) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    bool shellOpen(const QString& path) override;

private:
    Answer nextAnswer(const QString& text);
};
