// The keys every window inherits, sent as a clerk types them: a number
// edit reads what it shows (F5 right after typing included) and selects
// its text on entry, and names itself when it refuses a sign; Enter moves
// through the fields in the order of the form and never presses a button;
// a field keeping its Enter keeps it; a whole date typed into a date box
// is its date.
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/windowkeys.h"
#include "support/clerkkeys.h"
#include "support/scriptedui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A dialog as the windows build theirs: F5 in keyPressEvent reads the
// amount; an OK button counting its clicks.
class Form : public QDialog {
public:
    Form()
    {
        auto* g = new QGridLayout(this);
        name = new QLineEdit;
        more = new QPushButton(QStringLiteral("…"));
        type = new QComboBox;
        type->addItems({QStringLiteral("一般"), QStringLiteral("重要")});
        amount = new CurrencyEdit;
        qty = new CurrencyEdit;
        shown = new CurrencyEdit;
        shown->setReadOnly(true);
        date = new QDateEdit;
        check = new QCheckBox(QStringLiteral("禁用"));
        ok = new QPushButton(QStringLiteral("确定(F5)"));
        cancel = new QPushButton(QStringLiteral("取消(Esc)"));
        g->addWidget(name, 0, 0);
        g->addWidget(more, 0, 1);
        g->addWidget(type, 1, 0);
        g->addWidget(amount, 2, 0);
        g->addWidget(qty, 2, 1);
        g->addWidget(shown, 3, 0);
        g->addWidget(date, 3, 1);
        g->addWidget(check, 4, 0);
        g->addWidget(ok, 5, 0);
        g->addWidget(cancel, 5, 1);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(more, &QPushButton::clicked, this, [this] { ++moreClicks; });
        amount->setDecimalPlaces(2);
        amount->setDisplayFormat(moneyFormat(2, QStringLiteral("￥")));
        amount->setValue(15);
        qty->setDecimalPlaces(2);
        qty->setValue(1);
        resize(400, 240);
    }
    QLineEdit* name;
    QPushButton* more;
    QComboBox* type;
    CurrencyEdit *amount, *qty, *shown;
    QDateEdit* date;
    QCheckBox* check;
    QPushButton *ok, *cancel;
    int okClicks = 0, moreClicks = 0, f5 = 0;
    double amountAtF5 = -1, qtyAtF5 = -1;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F5) {
            ++f5;
            amountAtF5 = amount->value();
            qtyAtF5 = qty->value();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLoginState();
        amountDecimals = 2;
        qtyDecimals = 2;
        sysParams.cs_hbfh = QStringLiteral("￥");
        ui = new ScriptedUi;
        Ui::install(ui);
    }
    void TearDown() override
    {
        Ui::install(nullptr);
        resetLoginState();
    }
    ScriptedUi* ui = nullptr;   // owned by Ui
};

TEST_F(WindowKeys, NumberTypedJustBeforeF5IsTheNumberRead)
{
    Form f;
    windowkeys::enterMovesFocus(&f);
    clerk::showActive(&f);
    QSignalSpy changed(f.amount, &CurrencyEdit::valueChanged);
    f.amount->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("7"));
    // what the edit shows is what it reads, before it is left
    EXPECT_EQ(f.amount->text(), "7");
    EXPECT_DOUBLE_EQ(f.amount->value(), 7);
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(f.f5, 1);
    EXPECT_DOUBLE_EQ(f.amountAtF5, 7);
    // the typed value was taken before the window acted
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 7);
    // a shortcut of the window (QShortcut, as windowkeys::onKey makes) too
    double atShortcut = -1;
    windowkeys::onKey(&f, QKeySequence(Qt::Key_F9), [&] { atShortcut = f.qty->value(); });
    f.qty->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("24"));
    clerk::press(Qt::Key_F9);
    EXPECT_DOUBLE_EQ(atShortcut, 24);
    // text that is no number is not read as one: the value stays what was taken
    f.amount->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(f.amount->value(), 7);
    // full-width digits from a Chinese input method are digits; a number
    // beyond what a book holds is no number
    f.amount->setText(QStringLiteral("１２．５"));
    EXPECT_DOUBLE_EQ(f.amount->value(), 12.5);
    f.amount->setText(QStringLiteral("1e308"));
    EXPECT_DOUBLE_EQ(f.amount->value(), 7);
    // an emptied edit holds 0; left, the edit shows its format
    f.amount->clear();
    EXPECT_DOUBLE_EQ(f.amount->value(), 0);
    f.name->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.amount->text(), "￥0.00");
    EXPECT_DOUBLE_EQ(f.amount->value(), 0);
}

// Text that is no number the book keeps is refused wherever the edit would
// take it: on Enter, on the window's F5 and shortcut keys, and when the
// clerk leaves it by Tab or by a click (on 确定 or into another field). The
// reader's reason is shown once, the text stays selected in the edit with
// the focus, nothing is taken and the window does not act; mended, it is
// taken as usual.
TEST_F(WindowKeys, TextThatIsNoNumberIsRefusedWhereverTheEditWouldTakeIt)
{
    const std::pair<const char*, const char*> texts[] = {
        {"abc", "“abc”不是有效的数字！"},
        {"12x5", "“12x5”不是有效的数字！"},
        {"1e20", "“1e20”超出了帐套能保存的数值范围！"},
        {"99999999999999", "“99999999999999”超出了帐套能保存的数值范围！"},
    };
    const std::pair<const char*, std::function<void(Form&)>> ways[] = {
        {"Enter", [](Form&) { clerk::press(Qt::Key_Return); }},
        {"F5", [](Form&) { clerk::press(Qt::Key_F5); }},
        {"F9 shortcut", [](Form&) { clerk::press(Qt::Key_F9); }},
        {"Tab", [](Form&) { clerk::press(Qt::Key_Tab); }},
        {"click on 确定", [](Form& f) { clerk::click(f.ok); }},
        {"click into another field", [](Form& f) { clerk::click(f.name); }},
    };
    for (const auto& [typed, reason] : texts) {
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(std::string(typed) + " then " + way);
            ui->clear();
            Form f;
            int shortcuts = 0;
            windowkeys::onKey(&f, QKeySequence(Qt::Key_F9), [&] { ++shortcuts; });
            windowkeys::enterMovesFocus(&f);
            clerk::showActive(&f);
            QSignalSpy taken(f.amount, &CurrencyEdit::valueChanged);
            f.amount->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(typed));
            leave(f);
            QApplication::processEvents();   // a refusal on leaving waits until the focus has moved
            EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(reason)});
            EXPECT_EQ(QApplication::focusWidget(), f.amount);
            EXPECT_EQ(f.amount->text(), QString::fromUtf8(typed));
            EXPECT_EQ(f.amount->selectedText(), QString::fromUtf8(typed));
            EXPECT_EQ(taken.count(), 0);
            EXPECT_DOUBLE_EQ(f.amount->value(), 15);
            EXPECT_EQ(f.f5, 0);
            EXPECT_EQ(f.okClicks, 0);
            EXPECT_EQ(shortcuts, 0);
            // a window asking before it acts (a toolbar click) hears the same
            EXPECT_TRUE(CurrencyEdit::refuseUnread(&f));
            EXPECT_EQ(ui->texts(), QStringList(2, QString::fromUtf8(reason)));
            EXPECT_EQ(f.amount->selectedText(), QString::fromUtf8(typed));
            clerk::type(QStringLiteral("8"));
            clerk::press(Qt::Key_Return);
            EXPECT_DOUBLE_EQ(f.amount->value(), 8);
            EXPECT_EQ(QApplication::focusWidget(), f.qty);
            EXPECT_FALSE(CurrencyEdit::refuseUnread(&f));
        }
    }
}

TEST_F(WindowKeys, NumberEditSelectsItsTextOnEntryByKeyAndByClick)
{
    Form f;
    windowkeys::enterMovesFocus(&f);
    clerk::showActive(&f);
    // opened on the quantity "1.00": typing 24 gives 24, not 1.0024
    f.qty->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(f.qty->selectedText(), "1.00");
    clerk::type(QStringLiteral("24"));
    EXPECT_DOUBLE_EQ(f.qty->value(), 24);
    // Tab into the amount
    f.name->setFocus(Qt::TabFocusReason);
    f.amount->setValue(0);
    f.type->setFocus(Qt::TabFocusReason);
    clerk::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.amount);
    EXPECT_EQ(f.amount->selectedText(), "0.00");
    clerk::type(QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(f.amount->value(), 9);
    // a click into a price showing 0.00, anywhere in it, then 9: 9, not 90.00 or 0.009
    f.amount->setValue(0);
    f.name->setFocus(Qt::TabFocusReason);
    for (const QPoint at : {QPoint(4, f.amount->height() / 2), QPoint(f.amount->width() - 4, f.amount->height() / 2),
                            f.amount->rect().center()}) {
        f.name->setFocus(Qt::TabFocusReason);
        clerk::click(f.amount, at);
        ASSERT_EQ(QApplication::focusWidget(), f.amount);
        EXPECT_EQ(f.amount->selectedText(), "0.00");
        clerk::type(QStringLiteral("9"));
        EXPECT_EQ(f.amount->text(), "9");
        f.name->setFocus(Qt::TabFocusReason);
        EXPECT_DOUBLE_EQ(f.amount->value(), 9);
        f.amount->setValue(0);
    }
    // a second click inside the focused edit places the cursor as usual
    clerk::click(f.amount);
    clerk::click(f.amount, QPoint(f.amount->width() - 4, f.amount->height() / 2));
    EXPECT_FALSE(f.amount->hasSelectedText());
}

TEST_F(WindowKeys, EnterVisitsTheFieldsInTheOrderOfTheFormAndPressesNoButton)
{
    Form f;
    windowkeys::enterMovesFocus(&f);
    clerk::showActive(&f);
    f.name->setFocus(Qt::OtherFocusReason);
    // the read-only amount and the buttons are passed over; after the last
    // field Enter wraps round to the first
    const QList<QWidget*> order = {f.type, f.amount, f.qty, f.date, f.check, f.name, f.type};
    for (QWidget* expected : order) {
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
    }
    // the keypad's Enter the same
    clerk::press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.amount);
    EXPECT_EQ(f.okClicks, 0);
    EXPECT_EQ(f.moreClicks, 0);
    EXPECT_TRUE(f.isVisible());
    // no button is the default one, also after a button had the focus
    f.ok->setFocus(Qt::TabFocusReason);
    clerk::press(Qt::Key_Return);
    EXPECT_EQ(f.okClicks, 0);
    EXPECT_TRUE(windowkeys::isField(QApplication::focusWidget()));
    for (QPushButton* b : {f.ok, f.cancel, f.more}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    // a typed amount followed by Enter is taken and the focus moves on
    f.amount->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("88.6"));
    clerk::press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.qty);
    EXPECT_DOUBLE_EQ(f.amount->value(), 88.6);
    EXPECT_EQ(f.amount->text(), "￥88.60");
    // a click still presses a button
    clerk::click(f.ok);
    EXPECT_EQ(f.okClicks, 1);
}

TEST_F(WindowKeys, AFieldKeepingItsEnterKeepsTheFocus)
{
    Form f;
    int scans = 0;
    QObject::connect(f.name, &QLineEdit::returnPressed, &f, [&] {
        ++scans;
        f.name->clear();
    });
    windowkeys::enterMovesFocus(&f);
    windowkeys::keepsEnter(f.name);
    clerk::showActive(&f);
    f.name->setFocus(Qt::OtherFocusReason);
    for (const char* code : {"6901", "6902", "6903"}) {
        clerk::type(QString::fromLatin1(code));
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.name);
    }
    EXPECT_EQ(scans, 3);
    EXPECT_EQ(f.okClicks + f.moreClicks, 0);
}

TEST_F(WindowKeys, ButtonsMadeAfterTheInstallationPressNothingEither)
{
    Form f;
    windowkeys::enterMovesFocus(&f);
    auto* late = new QPushButton(QStringLiteral("后加"), &f);
    late->setAutoDefault(true);
    int lateClicks = 0;
    QObject::connect(late, &QPushButton::clicked, &f, [&] { ++lateClicks; });
    clerk::showActive(&f);
    EXPECT_FALSE(late->autoDefault());
    late->setFocus(Qt::TabFocusReason);
    clerk::press(Qt::Key_Return);
    EXPECT_EQ(lateClicks, 0);
    EXPECT_NE(QApplication::focusWidget(), late);
}

TEST_F(WindowKeys, AmountTextsFollowTheMoneyFormat)
{
    EXPECT_EQ(amountText(88.6), "￥88.60");
    EXPECT_EQ(amountText(1288.6), "￥1,288.60");
    EXPECT_EQ(amountText(-6.2), "-￥6.20");
    sysParams.cs_hbfh.clear();
    amountDecimals = 3;
    EXPECT_EQ(amountText(6.2), "6.200");
    amountDecimals = 8;
    EXPECT_EQ(amountText(6.123456789), "6.12345679");
}

// A figure of the wrong sign is refused by the name of its box, the
// caption beside it or the label that names it as its buddy; a box
// without a caption quotes what was typed.
TEST_F(WindowKeys, AFigureOfTheWrongSignIsRefusedByTheBoxName)
{
    enum Caption { Beside, Buddy, None };
    const std::pair<Caption, const char*> cases[] = {
        {Beside, "数量不能为负数！"}, {Buddy, "单价不能为负数！"}, {None, "“-2”不能为负数！"}};
    for (const auto& [caption, said] : cases) {
        SCOPED_TRACE(said);
        ui->clear();
        QDialog d;
        auto* g = new QGridLayout(&d);
        auto* box = new CurrencyEdit;
        box->setSign(numberinput::Sign::NotNegative);
        auto* other = new QLineEdit;
        if (caption == Beside)
            g->addWidget(new QLabel(QStringLiteral("数量：")), 0, 0);
        if (caption == Buddy) {
            auto* l = new QLabel(QStringLiteral("单价："));
            l->setBuddy(box);
            g->addWidget(l, 1, 0);
        }
        g->addWidget(box, 0, 1);
        g->addWidget(other, 2, 1);
        windowkeys::enterMovesFocus(&d);
        clerk::showActive(&d);
        box->setFocus(Qt::TabFocusReason);
        clerk::type(QStringLiteral("-2"));
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(said)});
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QStringLiteral("-2"));
    }
}

// A whole date typed into a date box is its date wherever the cursor
// stood (the box alone takes digits only into a selected part, and a full
// part takes none); a date with its time keeps the time.
TEST_F(WindowKeys, AWholeDateTypedIsTheBoxsDate)
{
    const std::pair<const char*, std::function<void(QDateTimeEdit*)>> cursors[] = {
        {"year selected", [](QDateTimeEdit* d) { d->setSelectedSection(QDateTimeEdit::YearSection); }},
        {"clicked into the month", [](QDateTimeEdit* d) {
             auto* e = d->findChild<QLineEdit*>();
             e->setCursorPosition(6);
             e->deselect();
         }},
        {"at the end", [](QDateTimeEdit* d) {
             auto* e = d->findChild<QLineEdit*>();
             e->end(false);
         }},
    };
    const char* typings[] = {"20261214", "2026-12-14", "2026/12/14"};
    for (const bool withTime : {false, true}) {
        for (const auto& [where, place] : cursors) {
            for (const char* typed : typings) {
                SCOPED_TRACE(std::string(typed) + ", " + where + (withTime ? ", with time" : ""));
                QDialog dlg;
                auto* g = new QGridLayout(&dlg);
                auto* d = withTime ? new QDateTimeEdit : new QDateEdit;
                d->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
                d->setCalendarPopup(true);
                d->setDateTime(QDateTime(QDate(2025, 1, 5), QTime(9, 30)));
                g->addWidget(d, 0, 0);
                clerk::showActive(&dlg);
                d->setFocus(Qt::TabFocusReason);
                place(d);
                clerk::type(QString::fromLatin1(typed));
                QApplication::processEvents();
                EXPECT_EQ(d->date(), QDate(2026, 12, 14)) << d->text().toStdString();
                if (withTime)
                    EXPECT_EQ(d->time(), QTime(9, 30));
            }
        }
    }
}

}  // namespace
