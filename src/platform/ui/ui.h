#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Everything that would block or touch the desktop goes through here, so
// tests can answer it. Nothing else in src/ opens message boxes, modal
// dialogs or file dialogs.
class Ui {
public:
    enum Answer { Yes, No, Cancel };

    virtual ~Ui() = default;

    static Ui& get();
    static void install(Ui* ui);   // takes ownership; nullptr restores the Qt one

    // "系统提示" notice with an OK button (information icon unless plain).
    virtual void notice(const QString& text, const QString& title = QStringLiteral("系统提示"),
                        bool plain = false) = 0;
    // "信息提醒" Yes/No question.
    virtual bool ask(const QString& text, const QString& title = QStringLiteral("信息提醒")) = 0;
    // "信息提醒" Yes/No/Cancel question.
    virtual Answer askYesNoCancel(const QString& text, const QString& title = QStringLiteral("信息提醒")) = 0;

    // Shows a window modally; returns its result code (QDialog::Accepted...).
    virtual int showModal(QWidget* window) = 0;

    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) = 0;
    virtual QString folderName(const QString& caption, const QString& folder) = 0;
    // The desktop's "open" action on a file (help pages, Excel templates).
    virtual bool shellOpen(const QString& path) = 0;
};

// Short forms used everywhere.
inline void showMessage(const QString& text) { Ui::get().notice(text); }
inline bool askYesNo(const QString& text) { return Ui::get().ask(text); }
