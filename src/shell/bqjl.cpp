/*
 * Edits a single rich-text note kept in a file in the program folder. FormActivate loads the file
 * and done writes it back, so FormActivate must run before the window closes, or an empty note
 * would replace the stored one. The buttons and pickers format the selection or, without one, what
 * is typed next. In the other direction, showCaretFont makes the pickers follow the caret.
 */
#include "shell/bqjl.h"

#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/ui/windowkeys.h"

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int kNoteSize = 12;
}

// Despite the extension the content is HTML in UTF-8, as done writes it and FormActivate reads it.
QString TF_Bqjl::noteFile() { return ProgramFolder::file(QStringLiteral("note.rtf")); }

TF_Bqjl::TF_Bqjl(QWidget* parent)
    : QDialog(parent)
    , bqNote(new QTextEdit(this))
    , tword(new QLineEdit(this))
    , comFont(new QFontComboBox(this))
    , sSize(new QSpinBox(this))
{
    setObjectName(QStringLiteral("F_Bqjl"));
    setWindowTitle(QStringLiteral("便签记录"));
    resize(640, 460);
    sSize->setRange(6, 72);
    // text without a size of its own (an empty note, one saved empty)
    // reads at the note's size, not the window's small one
    QFont base = bqNote->document()->defaultFont();
    base.setPointSize(kNoteSize);
    bqNote->document()->setDefaultFont(base);
    auto* bar = new QHBoxLayout;
    // Makes a format button and returns it for further styling. The width goes by UTF-16 units:
    // "B" has one and the clock sign two, so both get 30; "颜色" also has two and is widened to 50
    // afterwards.
    auto add = [&](const QString& t, void (TF_Bqjl::*slot)()) {
        auto* b = new QPushButton(t, this);
        b->setAutoDefault(false);
        b->setFixedWidth(t.size() > 2 ? 80 : 30);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    add(QStringLiteral("B"), &TF_Bqjl::btnBClick)->setStyleSheet(QStringLiteral("font-weight:bold"));
    add(QStringLiteral("I"), &TF_Bqjl::btnIClick)->setStyleSheet(QStringLiteral("font-style:italic"));
    add(QStringLiteral("U"), &TF_Bqjl::btnUClick)->setStyleSheet(QStringLiteral("text-decoration:underline"));
    bar->addWidget(comFont);
    bar->addWidget(sSize);
    add(QStringLiteral("颜色"), &TF_Bqjl::btnColorClick)->setFixedWidth(50);
    add(QStringLiteral("🕒"), &TF_Bqjl::btnTimeClick);
    bar->addStretch();
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("请输入要查找的文字信息："), this));
    find->addWidget(tword, 1);
    auto* fb = new QPushButton(QStringLiteral("查找(F5)"), this);
    // Keeps Return in the search field from pressing the button.
    fb->setAutoDefault(false);
    find->addWidget(fb);
    auto* l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addWidget(bqNote, 1);
    l->addLayout(find);
    connect(fb, &QPushButton::clicked, this, &TF_Bqjl::btnFindClick);
    connect(comFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        bqNote->setFontFamily(f.family());
    });
    connect(sSize, &QSpinBox::valueChanged, this, [this](int s) { bqNote->setFontPointSize(s); });
    connect(bqNote, &QTextEdit::currentCharFormatChanged, this, &TF_Bqjl::showCaretFont);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnFindClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormClose(); });
}

void TF_Bqjl::FormActivate()
{
    bqNote->clear();
    // These formats apply to typing in a note that is missing or cannot be read; they come after
    // clear so that they act on the emptied document.
    bqNote->setFontPointSize(kNoteSize);
    bqNote->setFontFamily(QStringLiteral("宋体"));
    bqNote->setTextColor(Qt::black);
    QFile f(noteFile());
    if (f.open(QIODevice::ReadOnly))
        bqNote->setHtml(QString::fromUtf8(f.readAll()));
    tword->clear();
    showCaretFont();
}

void TF_Bqjl::showCaretFont()
{
    // the pickers show the text at the caret as the note keeps it (the size
    // the clerk chose for it), not their own first values; shown, not set
    const QFont f = bqNote->currentCharFormat().font().resolve(bqNote->document()->defaultFont());
    // Without the blockers the pickers would write back what they show. The size box holds whole
    // numbers, so 10.5 points shows as 11, and merely moving the caret there would change the
    // format to 11.
    const QSignalBlocker sizeQuiet(sSize);
    const QSignalBlocker fontQuiet(comFont);
    sSize->setValue(qRound(f.pointSizeF()));
    comFont->setCurrentFont(f);
}

void TF_Bqjl::FormClose() { reject(); }

// accept and reject both end in done, so the note is saved however the dialog is closed, Escape
// included.
void TF_Bqjl::done(int r)
{
    QFile f(noteFile());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bqNote->toHtml().toUtf8());
    QDialog::done(r);
}

void TF_Bqjl::btnBClick()
{
    // Any weight above normal counts as bold, so a semi-bold text turns normal at the first click.
    bqNote->setFontWeight(bqNote->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
}
void TF_Bqjl::btnIClick() { bqNote->setFontItalic(!bqNote->fontItalic()); }
void TF_Bqjl::btnUClick() { bqNote->setFontUnderline(!bqNote->fontUnderline()); }

void TF_Bqjl::btnColorClick()
{
    // a small fixed palette: no modal colour dialog
    auto* menu = findChild<QMenu*>(QStringLiteral("colourMenu"));
    // Built at the first click and found by its object name afterwards; the dialog owns it.
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("colourMenu"));
        const std::pair<QColor, const char*> colours[] = {
            {QColor(Qt::black), "黑色"},     {QColor(Qt::red), "红色"},
            {QColor(Qt::darkRed), "深红色"}, {QColor(Qt::blue), "蓝色"},
            {QColor(Qt::darkBlue), "深蓝色"}, {QColor(Qt::darkGreen), "深绿色"},
            {QColor(0xff, 0x8c, 0x00), "橙色"}, {QColor(Qt::darkMagenta), "紫色"},
            {QColor(Qt::gray), "灰色"}};
        for (const auto& [c, name] : colours) {
            QPixmap swatch(16, 16);
            swatch.fill(c);
            // The colour is captured by value, since the table is gone by the time an entry is
            // clicked.
            menu->addAction(QIcon(swatch), QString::fromUtf8(name), this, [this, c] { bqNote->setTextColor(c); });
        }
    }
    // popup returns at once; the colour is set later, by the chosen action.
    menu->popup(QCursor::pos());
}

void TF_Bqjl::btnTimeClick()
{
    // A cursor of its own puts the time at the top of the note without taking the clerk's caret
    // there.
    QTextCursor c(bqNote->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

void TF_Bqjl::btnFindClick()
{
    const QString w = tword->text().trimmed();
    if (w.isEmpty())
        return;
    // Each search starts from the top, so it selects the first match wherever the caret was. Case
    // is ignored, and without a match the caret stays at the start.
    bqNote->moveCursor(QTextCursor::Start);
    bqNote->find(w, QTextDocument::FindWholeWords);
}
