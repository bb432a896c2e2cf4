#pragma once
#include "platform/ui/ui.h"

// The real Ui on Qt's dialogs.
class QtUi : public Ui {
public:
    void notice(const QString& text, const QString& title, bool plain) override;
    bool ask(const QString& text, const QString& title) override;
    Answer askYesNoCancel(const QString& text, const QString& title) override;
    int showModal(QWidget* window) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) override;
    QString folderName(const QString& caption, const QString& folder) override;
    bool shellOpen(const QString& path) override;
};

// The entries of a file dialog's 文件类型 for a filter as the callers write
// it: Qt's "PDF 文件 (*.pdf);;…" or the older "(*.xlsx)|*.xlsx|(*.xls)|*.xls"
// (caption|patterns pairs, the patterns apart by ';'). Each entry is named
// in Chinese; an open dialog first offers all its types together; no
// filter is all files.
QStringList fileDialogFilters(const QString& filter, bool open);

// Qt's own texts (file dialogs, edit menus, standard buttons) in Chinese,
// from translations/ beside the program, else from Qt's folder, so a copied
// program folder speaks Chinese where the system has no translations.
// False when neither has them.
bool installQtTranslation();
