#pragma once
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class DataGrid;
class QAction;
class QBoxLayout;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

// The pieces the master-data list windows share.
namespace listframe {

// A bar of buttons in order, kept left (the list windows' top bar) or
// right (the dialogs' bottom bar).
void buttonBar(QBoxLayout* into, QWidget* owner, std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
               bool right = false);

// The key row "<caption> [key] 查询(F2)": the key refuses the search
// characters; the button and F2 run search.
void keyRow(QBoxLayout* into, QWidget* owner, const QString& caption, QLineEdit*& key, QPushButton*& button,
            const std::function<void()>& search);

// One command of a list window: run from its button, its menu item or both
// (either may be null).
struct Command {
    QPushButton* button;
    QAction* item;
    std::function<void()> run;
};
void commands(QWidget* owner, std::initializer_list<Command> list);

// Shows the rows with any of the fields like %key%; all rows for an empty key.
void filterByKey(DataGrid* grid, const QString& key, const QStringList& fields);

// The grid export of the list windows (gridexport::exportGrid). Answers
// the file written, empty otherwise.
QString exportGrid(const DataGrid* grid);

// Previews the list report "<report>.fr3" over the dataset as it stands
// (its filter included); nothing for an empty list.
void printList(const QString& report, db::Dataset& ds);

// Opens a window of this subsystem: its activation, then modal.
template <class T>
T* showForm()
{
    T* w = Forms::get<T>();
    w->FormActivate();
    Ui::get().showModal(w);
    return w;
}

}  // namespace listframe
