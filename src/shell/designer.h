#pragma once
#include "platform/report/report.h"

#include <QHash>
#include <QWidget>

class QGroupBox;
class QPushButton;

// "报表设计": one button per report template; a button opens its template
// in the report designer, which saves it back to its file.
class TF_Bbsj : public QWidget {
    Q_OBJECT
public:
    explicit TF_Bbsj(QWidget* parent = nullptr);

    struct Entry {
        const char* caption;
        const char* file;
    };
    struct Group {
        const char* name;       // object name of the group box
        const char* caption;
        QVector<Entry> entries;
    };
    static const QVector<Group>& groups();

    // The click handler every button shares, with its own file name.
    void designClick(const QString& fileName);
    QPushButton* button(const QString& fileName) const { return m_buttons.value(fileName); }

    QString bbsjFile;
    report::Report frxReport1;

private:
    QHash<QString, QPushButton*> m_buttons;
};
