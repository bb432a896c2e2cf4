#pragma once
#include "platform/ui/ui.h"

#include <QQueue>
#include <QStringList>
#include <functional>

// A Ui for tests: records every message, answers questions from a queue
// (a question with an empty queue fails the test), and runs a callback
// where a window would be shown modally.
class ScriptedUi : public Ui {
public:
    struct Message {
        QString kind;    // "notice", "ask", "askYesNoCancel"
        QString title;
        QString text;
    };

    QList<Message> messages;
    QQueue<Answer> answers;
    QQueue<QString> fileNames;     // answers of the file and folder dialogs
    std::function<int(QWidget*)> onModal;   // fills and presses; returns the result code
    QStringList shellOpened;
    QStringList modalShown;        // class names of the windows shown

    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    bool saw(const QString& text) const;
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
