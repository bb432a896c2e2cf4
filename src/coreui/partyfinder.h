#pragma once
#include "core/dockinds.h"
#include "coreui/gridtools.h"

#include <QFrame>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DataGrid;
namespace db { class Dataset; }

// The party of a kind of document (suppliers, customers, departments): its
// table and columns, the list the finder shows, the windows that add or
// change one, the login-state code of the chosen party, the word that names
// it in texts, and the object names of the party box, finder and chooser.
struct PartySource {
    PartyType type = PartyType::None;
    QString noun;                  // "供货商": "请选择供货商！", "全部供货商" ...
    QString table;                 // "jxc_ghsxx"
    // the columns the finder searches and reads; empty ones are not there
    QString code, name, shortCode, tele, address, forbid;
    QList<DocColumn> finderColumns;
    db::Dataset* list = nullptr;
    QString addWindow;
    QString modiWindow;            // empty: the finder has no change button
    bool orderChoice = true;       // "编号顺序" / "编号倒序" beside the add button
    QString* current = nullptr;    // curGhsSn
    QString (*defaultName)() = nullptr;
    QString (*defaultCode)() = nullptr;
    QString boxName;               // the entry page's party box: "tghs", "tkh"
    QString finderName;            // "RzPanelGhs"
    QString finderLabel;           // empty: "查找<noun>(F2)："
    QString searchName = QStringLiteral("tkey");   // the finder's search box
    QString finderButtons;         // infix of the finder's buttons: btn<Ghs>OK, btn<Ghs>Add ...
    QString chooserName;           // "RzPanel_Ghs2"

    bool none() const { return type == PartyType::None; }
    QString finderCaption() const;     // "查找供货商(F2)：", or finderLabel
    QString allWord() const;           // "全部供货商": a chooser word meaning any party
    QString currentWord() const;       // "当前供货商"
    QString missingMessage() const;    // "请选择供货商！"
};

// The party source of a party kind (the kinds master data keeps); an empty
// source for documents without a party.
PartySource partySourceOf(PartyType type);
// The name of the party under the code ("" when there is none).
QString partyNameOf(const PartySource& p, const QString& code);
// The code of the one party not forbidden whose name is the text (spaces
// around either aside); "" when no party, or more than one, has that name.
QString partyCodeNamed(const PartySource& p, const QString& name);

// The finder panel of the entry page: a search box over the party list,
// add and change buttons, and the grid the operator picks from.
class PartyFinder : public QFrame {
    Q_OBJECT
public:
    PartyFinder(const PartySource& source, bool addButton, QWidget* parent);
    const PartySource& source() const { return m_source; }

    QLabel* caption;
    QLineEdit* search;
    QPushButton* addButton = nullptr;
    QComboBox* order = nullptr;    // "编号顺序" / "编号倒序"
    QPushButton* modifyButton = nullptr;
    QPushButton *okButton, *exitButton;
    DataGrid* grid;

    // Opens the list of parties not forbidden, newest first with order "1".
    void openList(const QString& order);
    // Filters the grid on name, short code, code, phone and address (those
    // the source has).
    void filter(const QString& key);
    // F2: the search box's text filters the list at once, the focus in the box.
    void searchNow();
    // The picker button: the whole list shown, the search box emptied and
    // the cursor in it, so what the clerk types next filters.
    void openUnfiltered();
    void showPanel(bool on);
    // The selected party's name and code; false when none is selected.
    bool selected(QString& name, QString& code) const;
    // F5: the party a filter still waiting for a pause in the typing would
    // leave selected, that filter applied first.
    bool take(QString& name, QString& code);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    PartySource m_source;
};

// The party chooser of the pending and query pages: the party list and two
// words meaning "any party" ("全部供货商", "当前供货商").
class PartyChooser : public QFrame {
    Q_OBJECT
public:
    PartyChooser(const PartySource& source, QWidget* parent);
    QCheckBox *allBox, *currentBox;
    QPushButton *okButton, *exitButton;
    DataGrid* grid;

    // Shows the panel under the box, within its window, with both words
    // unticked; Down in the box goes to the list.
    void showUnder(QLineEdit* box);
    // The "…" button: the whole list shown under the box, and the cursor
    // in the box with its text selected, so that what the clerk types next
    // filters the list.
    void openUnder(QLineEdit* box);
    // Filters on the key; the chooser's words filter nothing.
    void filter(const QString& key);
    // The selected party's name, a filter still waiting for a pause in the
    // typing applied first; empty when none is selected.
    QString selectedName();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    PartySource m_source;
    QLineEdit* m_box = nullptr;   // the box the panel was last shown under
};
