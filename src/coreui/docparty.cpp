/*
 * Puts a picked party into the right box and turns a box's text into the pattern the searches use.
 * On the entry page the finder yields a name and a code, and the code goes out through
 * partySource.current. On the pending and query pages the chooser writes a name or one of its
 * words into the active page's box and searches at once. buildChooser creates partyChooser before
 * connecting the handlers that use it.
 */
#include "coreui/docframe.h"

#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// The frame's party: the entry page's finder and the chooser of the
// pending and query pages.

void TF_DocFrame::setGhsList(const QString& order)
{
    if (entry->partyFinder)
        entry->partyFinder->openList(order);
}

void TF_DocFrame::ghsFilter(const QString& key)
{
    if (entry->partyFinder)
        entry->partyFinder->filter(key);
}

void TF_DocFrame::tghsKeyUp()
{
    entry->partyFinder->showPanel(true);
    ghsFilter(entry->partyBox->text().trimmed());
}

void TF_DocFrame::btnSeleGhsClick()
{
    entry->partyFinder->openUnfiltered();
}

void TF_DocFrame::btnGhsOKClick()
{
    QString name, code;
    // Without a successful take the box and the current code both stay as they were, so they
    // cannot come to name different parties.
    if (!entry->partyFinder || !entry->partyFinder->take(name, code))
        return;
    entry->partyBox->setText(name);
    if (m_kind.partySource.current)
        *m_kind.partySource.current = code;
    entry->partyFinder->showPanel(false);
}

void TF_DocFrame::btnGhsExitClick()
{
    if (entry->partyFinder)
        entry->partyFinder->showPanel(false);
}

void TF_DocFrame::btnGhsAddClick()
{
    Forms::showByClassName(m_kind.partySource.addWindow);
    if (entry->partyFinder->order)
        entry->partyFinder->order->setCurrentIndex(1);
    // Called explicitly because the combo signals no index change when it already stands at 1.
    setGhsList(QStringLiteral("1"));
}

void TF_DocFrame::btnGhsModiClick()
{
    if (!m_kind.partySource.list)
        return;
    db::Dataset& q = *m_kind.partySource.list;
    if (!q.active() || q.isEmpty())
        return;
    Forms::showByClassName(m_kind.partySource.modiWindow);
    q.requery();
}

void TF_DocFrame::buildChooser()
{
    const bool on = m_kind.chooserWords && m_kind.partySource.list;
    if (pending->btnSearchGhs)
        pending->btnSearchGhs->setVisible(on);
    // Visibility is set before the early return, so a kind without a chooser shows no button that
    // would do nothing.
    for (DocQueryPage* p : queryPages)
        p->btnGhsSele->setVisible(on);
    if (!on)
        return;
    partyChooser = new PartyChooser(m_kind.partySource, this);
    connect(pending->btnSearchGhs, &QPushButton::clicked, this, [this] { showChooser(); });
    // textEdited fires for typing but not for setText, so writing the chosen name into the box
    // does not open the chooser again.
    connect(pending->tGhsName, &QLineEdit::textEdited, this, [this] { chooserTyped(pending->tGhsName); });
    for (DocQueryPage* p : queryPages) {
        connect(p->btnGhsSele, &QPushButton::clicked, this, [this] { showChooser(); });
        QLineEdit* box = p->tGhsname3;
        connect(box, &QLineEdit::textEdited, this, [this, box] { chooserTyped(box); });
    }
    connect(partyChooser->allBox, &QCheckBox::clicked, this, [this] { chkGhsAllClick(); });
    connect(partyChooser->currentBox, &QCheckBox::clicked, this, [this] { chkGhsCurrClick(); });
    connect(partyChooser->okButton, &QPushButton::clicked, this, [this] { btnGhs2OKClick(); });
}

QLineEdit* TF_DocFrame::chooserBox() const
{
    const int i = cxPage->currentIndex();
    // Tab 0 is the entry page, 1 the pending page and the query pages follow: tab 3 gives
    // queryPages[1]. searchActivePage splits at the same index, so change both together.
    return i >= 2 ? queryPages.value(i - 2)->tGhsname3 : pending->tGhsName;
}

void TF_DocFrame::showChooser()
{
    if (partyChooser)
        partyChooser->openUnder(chooserBox());
}

void TF_DocFrame::chooserTyped(QLineEdit* box)
{
    if (!partyChooser)
        return;
    partyChooser->showUnder(box);
    partyChooser->filter(box->text().trimmed());
}

namespace {
void searchActivePage(TF_DocFrame* w)
{
    if (w->cxPage->currentIndex() >= 2)
        w->searchQuery();
    else
        w->searchPending();
}
}  // namespace

void TF_DocFrame::chkGhsAllClick()
{
    chooserBox()->setText(m_kind.partySource.allWord());
    partyChooser->hide();
    searchActivePage(this);
}

void TF_DocFrame::chkGhsCurrClick()
{
    chooserBox()->setText(m_kind.partySource.currentWord());
    partyChooser->hide();
    searchActivePage(this);
}

void TF_DocFrame::btnGhs2OKClick()
{
    const QString name = partyChooser ? partyChooser->selectedName() : QString();
    // With nothing selected the chooser stays open and no search runs.
    if (name.isEmpty())
        return;
    chooserBox()->setText(name);
    partyChooser->hide();
    searchActivePage(this);
}

QString TF_DocFrame::partyPattern(const QLineEdit* box) const
{
    QString t = box->text().trimmed();
    const PartySource& p = m_kind.partySource;
    // Either chooser word becomes an empty key, giving "%%", which matches any party name. Kinds
    // without chooserWords search for the words literally.
    if (m_kind.chooserWords && (t == p.allWord() || t == p.currentWord()))
        t.clear();
    return QStringLiteral("%") + sanitizeSql(t) + QStringLiteral("%");
}
