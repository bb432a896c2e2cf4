/*
 * Builds the shared pieces of the finance list windows: the filter row, the button row, the
 * opening of a bound query and the party choice. PartyPick joins a text box and a button to a
 * PartyFinder; a confirmed party puts its name in the box and its code in the string that
 * source.current points to, then runs the search callback. Editing the box leaves the code alone,
 * so chosen() has to be asked before code() is used.
 */
#include "finance/partypick.h"

#include "core/datamodule.h"
#include "core/textutil.h"
#include "coreui/inputrules.h"
#include "coreui/periodmenu.h"
#include "coreui/statframe.h"
#include "platform/os/clock.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

ListFilterRow::ListFilterRow(QHBoxLayout* row, const QString& noun, QWidget* owner,
                             const std::function<void()>& search)
{
    row->addWidget(new QLabel(QStringLiteral("查询日期：")));
    from = dateBox(QStringLiteral("tdate11"));
    to = dateBox(QStringLiteral("tdate12"));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(to);
    menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("btnMenu1"));
    // The menu's handler outlives this constructor, so it holds copies of the widget pointers and
    // not this; the ListFilterRow need not live as long as the menu.
    QDateEdit *a = from, *b = to;
    menu = periodMenu(menuButton, [a, b, search](const QString& item) {
        const auto [first, last] = periodOf(item, Clock::today());
        a->setDate(first);
        b->setDate(last);
        search();
    });
    row->addWidget(menuButton);
    row->addWidget(new QLabel(noun + QStringLiteral("名称：")));
    party = new QLineEdit;
    party->setObjectName(QStringLiteral("tKhName1"));
    refuseSearchChars(party);
    showNameFromStart(party);
    row->addWidget(party);
    picker = namedButton(QStringLiteral("btnGhsSele"), QStringLiteral("…"), owner);
    picker->setMaximumWidth(28);
    row->addWidget(picker);
    row->addWidget(new QLabel(QStringLiteral("单据号/备注：")));
    key = new QLineEdit;
    key->setObjectName(QStringLiteral("tkey"));
    refuseSearchChars(key);
    row->addWidget(key);
}

void setThisMonth(QDateEdit* from, QDateEdit* to)
{
    // One reading of the clock serves both ends, so the range cannot straddle two months at
    // midnight.
    const QDate t = Clock::today();
    from->setDate(QDate(t.year(), t.month(), 1));
    to->setDate(t);
}

void addButtonRow(QVBoxLayout* layout, QWidget* owner, std::initializer_list<ListButton> buttons)
{
    auto* bar = new QHBoxLayout;
    for (const ListButton& b : buttons) {
        *b.into = namedButton(QLatin1String(b.name), b.caption, owner);
        // owner is the context object: the connection ends when it is destroyed.
        QObject::connect(*b.into, &QPushButton::clicked, owner, b.run);
        bar->addWidget(*b.into);
    }
    bar->addStretch();
    layout->addLayout(bar);
}

void openBound(db::Dataset& list, const QString& sql, const db::Params& values)
{
    setQuerySql(list, sql);
    list.params() = values;
    list.open();
}

PartyPick::PartyPick(const PartySource& source, QWidget* window, QLineEdit* box, QPushButton* button,
                     std::function<void()> search)
    : QObject(window), finder(new PartyFinder(source, false, window)), m_source(source), m_box(box),
      m_search(std::move(search))
{
    // textEdited fires for typing and not for setText or clear, so confirm() and reset() can
    // change the box without opening the finder again.
    connect(box, &QLineEdit::textEdited, this, [this] { keyUp(); });
    connect(button, &QPushButton::clicked, this, [this] { open(); });
    connect(finder->okButton, &QPushButton::clicked, this, [this] { confirm(); });
}

void PartyPick::keyUp()
{
    finder->showPanel(true);
    finder->filter(m_box->text().trimmed());
}

void PartyPick::open() { finder->openUnfiltered(); }

void PartyPick::confirm()
{
    // Without a party to take, the box, code and panel stay as they are and no search runs.
    QString name, code;
    if (!finder->take(name, code))
        return;
    m_box->setText(name);
    *m_source.current = code;
    finder->showPanel(false);
    m_search();
}

bool PartyPick::key(QKeyEvent* e)
{
    // F2 has two meanings, so the finder's state is tested first; with the finder hidden, F5 and
    // Esc return false and are left to the caller.
    if (finder->isHidden()) {
        if (e->key() != Qt::Key_F2)
            return false;
        m_search();
    } else if (e->key() == Qt::Key_F5) {
        confirm();
    } else if (e->key() == Qt::Key_Escape) {
        finder->showPanel(false);
    } else if (e->key() == Qt::Key_F2) {
        finder->searchNow();
    } else {
        return false;
    }
    return true;
}

void PartyPick::reset()
{
    *m_source.current = QString();
    finder->showPanel(false);
    m_box->clear();
    finder->openList(QStringLiteral("0"));
}

// A box of blanks counts as no choice, even while the code of an earlier party is still kept.
bool PartyPick::chosen() const { return !m_box->text().trimmed().isEmpty(); }
