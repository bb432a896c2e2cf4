#pragma once
#include "coreui/partyfinder.h"
#include "platform/db/dataset.h"

#include <QObject>
#include <functional>

class QDateEdit;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The filter row of the finance lists: "查询日期：" from "至" to with the
// period menu, "<noun>名称：" with the party box and its picker button,
// "单据号/备注：" with its box; a period item sets the dates and searches.
struct ListFilterRow {
    QDateEdit *from, *to;
    QToolButton* menuButton;
    QMenu* menu;
    QLineEdit *party, *key;
    QPushButton* picker;
    ListFilterRow(QHBoxLayout* row, const QString& noun, QWidget* owner, const std::function<void()>& search);
};
// The first day of this month to today.
void setThisMonth(QDateEdit* from, QDateEdit* to);

// A button of a finance window's button row: where it is kept, its object
// name and caption, what it runs.
struct ListButton {
    QPushButton** into;
    const char* name;
    QString caption;
    std::function<void()> run;
};
// The row of buttons, left-aligned, added to the window's layout.
void addButtonRow(QVBoxLayout* layout, QWidget* owner, std::initializer_list<ListButton> buttons);

// Sets the statement on a shared dataset with the values its :names bind
// (those of the dataset's earlier statement go), and opens it.
void openBound(db::Dataset& list, const QString& sql, const db::Params& values);

// The party box of a list window: typing in it opens the finder filtered
// on the text, the button opens it unfiltered, confirming puts the name in
// the box and the code in the login state's chosen party and searches. The
// filter is that code while the box is not empty.
class PartyPick : public QObject {
public:
    PartyPick(const PartySource& source, QWidget* window, QLineEdit* box, QPushButton* button,
              std::function<void()> search);
    PartyFinder* finder;

    void keyUp();
    void open();
    void confirm();
    // While the finder shows F5 takes its party, Esc hides it and F2
    // filters it on its search box; otherwise F2 searches the list. True
    // when the key was taken.
    bool key(QKeyEvent* e);
    // No party chosen: the code and the box cleared, the finder hidden
    // with its list open.
    void reset();
    bool chosen() const;
    QString code() const { return *m_source.current; }

private:
    PartySource m_source;
    QLineEdit* m_box;
    std::function<void()> m_search;
};
