/*
 * Holds the rules that dialogs share for typed text, captions and dates. Search edits get a
 * validator over a fixed set of characters, while typed figures go through numberinput::read, to
 * which readTyped adds that empty means 0 and a refusal naming the box. The layout helpers build
 * on one another: addValueLabel calls addCaptioned, which calls captionFollows, so a caption made
 * this way hides with its field. The date questions keep no state of their own; askFutureDateOnce
 * works on a string its caller holds.
 */
#include "coreui/inputrules.h"

#include "core/bookvalues.h"
#include "core/numberinput.h"
#include "platform/os/clock.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <stdexcept>

bool isRefusedSearchChar(QChar c)
{
    static const QString refused = QStringLiteral("!\"%&',=?[\\]^@");
    return refused.contains(c);
}

void refuseSearchChars(QLineEdit* edit)
{
    // The same characters as in isRefusedSearchChar, so a change belongs in both. A validator
    // stops typing and pasting, but not setText. The edit owns it as its parent.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]\\^@]*")), edit));
}

void showNameFromStart(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& name) {
        box->setToolTip(name);
        // Moving the cursor while the user types would send the next letter to the front.
        if (!box->hasFocus())
            box->setCursorPosition(0);
    });
}

double parseTypedNumber(const QString& text)
{
    QString why;
    const std::optional<double> v = numberinput::read(text, numberinput::Sign::Any, &why);
    if (!v)
        throw std::invalid_argument(why.toStdString());
    return *v;
}

std::optional<double> readTyped(const QString& text, numberinput::Sign sign, QString* why, const QString& what)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> v = numberinput::read(text, sign, why);
    if (v || what.isEmpty() || !why)
        return v;
    // The first read fails both for text that is no number and for a wrong sign, so a second read
    // without the sign tells them apart. "-3" under NotNegative reads as -3 here and gets the
    // refusal by name; "abc" fails again and keeps the first reason.
    if (const std::optional<double> any = numberinput::read(text); any) {
        *why = bookvalues::signRefusal(what, *any, sign);
        if (why->endsWith(u'！'))
            why->chop(1);   // the callers end the sentence
    }
    return v;
}

namespace {
// The innermost layout under `in` that holds the widget itself.
QLayout* layoutHolding(QLayout* in, const QWidget* w)
{
    if (!in)
        return nullptr;
    // indexOf finds direct items only, hence the recursion. An item that is no layout gives null,
    // which the first test ends.
    if (in->indexOf(const_cast<QWidget*>(w)) >= 0)
        return in;
    for (int i = 0; i < in->count(); ++i)
        if (QLayout* found = layoutHolding(in->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}
}  // namespace

QString fieldCaption(const QWidget* field)
{
    const QWidget* parent = field ? field->parentWidget() : nullptr;
    if (!parent)
        return {};
    // A buddy label wins over the layout; the neighbour is looked up only when there is none.
    const QLabel* caption = nullptr;
    for (const QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == field)
            caption = l;
    if (QLayout* lay = caption ? nullptr : layoutHolding(parent->layout(), field)) {
        const int at = lay->indexOf(const_cast<QWidget*>(field));
        QLayoutItem* before = nullptr;
        if (auto* grid = qobject_cast<QGridLayout*>(lay)) {
            int row = 0, col = 0, rows = 0, cols = 0;
            // An index in a grid follows the order of adding, not the place, so the cell to the
            // left is found by row and column.
            grid->getItemPosition(at, &row, &col, &rows, &cols);
            before = col > 0 ? grid->itemAtPosition(row, col - 1) : nullptr;
        } else if (at > 0) {
            before = lay->itemAt(at - 1);
        }
        caption = before ? qobject_cast<const QLabel*>(before->widget()) : nullptr;
    }
    if (!caption)
        return {};
    QString t = caption->text().trimmed();
    while (t.endsWith(u'：') || t.endsWith(u':'))
        t.chop(1);
    return t.trimmed();
}

bool isTypedNumber(const QString& text)
{
    return text.trimmed().isEmpty() || numberinput::read(text).has_value();
}

bool settingOff(const QString& text) { return text == QLatin1String("0") || text == QLatin1String("False"); }

namespace {
class CaptionFollower : public QObject {
public:
    CaptionFollower(QLabel* caption, QWidget* field) : QObject(field), m_caption(caption)
    {
        field->installEventFilter(this);
    }
    // These two events tell of the field itself being shown or hidden, not of its whole window, so
    // closing a window leaves the caption alone. The event is passed on, never swallowed.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
            m_caption->setVisible(e->type() == QEvent::ShowToParent);
        return QObject::eventFilter(o, e);
    }

private:
    QLabel* m_caption;
};
}  // namespace

void captionFollows(QLabel* caption, QWidget* field)
{
    // Owned by the field, so no pointer is kept. It sees later changes only; the present state is
    // applied once below.
    new CaptionFollower(caption, field);
    // a field not yet in its window is hidden only when hidden on purpose
    if (field->isHidden() && field->testAttribute(Qt::WA_WState_ExplicitShowHide))
        caption->hide();
}

QLabel* addCaptioned(QGridLayout* grid, const QString& caption, QWidget* field, int row, int col)
{
    auto* c = new QLabel(caption);
    grid->addWidget(c, row, col);
    grid->addWidget(field, row, col + 1);
    captionFollows(c, field);
    return c;
}

QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col)
{
    auto* l = new QLabel;
    addCaptioned(grid, caption, l, row, col);
    return l;
}

QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

bool futureDateMeant(const QString& date)
{
    const QString t = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Dates in yyyy-MM-dd sort as text in calendar order, "2024-09-30" before "2024-10-01", so
    // date must come in that form.
    return date <= t ||
           Ui::get().ask(QStringLiteral("您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？").arg(date, t));
}

bool askFutureDateOnce(QDateTimeEdit* date, QString& state, const QString& oldDate)
{
    if (state != QLatin1String("0"))
        return false;
    const QString d = date->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (d <= Clock::today().toString(QStringLiteral("yyyy-MM-dd")))
        return false;
    if (futureDateMeant(d)) {
        state = QStringLiteral("2");
        return false;
    }
    // Set ahead of setDate, whose change signal may lead back here: the state is then no longer
    // "0" and no second question comes up.
    state = QStringLiteral("1");
    date->setDate(QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    return true;
}
