/*
 * Leads the user through five pages of a stacked widget, one slot turning each page. The
 * constructor builds the pages in one loop, with a shared frame and a switch for the contents.
 * FormActivate must run at opening, because it fills the headings and puts the choices back. From
 * there the trial choice ends the dialog at once, while real use goes on to the company row, the
 * clearing of data and the basic data windows. The company pages read and write through the data
 * module's QuerySelect, which each slot closes again.
 */
#include "shell/guide.h"

#include "core/datamodule.h"
#include "core/schema.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "shell/admin.h"
#include "platform/ui/windowkeys.h"
#include "shell/backup2.h"
#include "shell/loading.h"
#include "shell/xtcs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The titles are indexed by page number, as are the notes and the switch in the constructor. A
// sixth step needs an entry in each, and both loop bounds raised from 5 to 6.
const char* const kSteps[] = {"第一步：使用方式", "第二步：单位信息", "第三步：清理数据", "第四步：基本信息",
                              "第五步：建立库存"};
}

TF_Guide::TF_Guide(QWidget* parent) : QDialog(parent), pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("F_Guide"));
    setWindowTitle(QStringLiteral("使用向导"));
    resize(720, 420);
    // One note per page. The last is empty, and the test of its first character below then leaves
    // the label out.
    const char* notes[] = {"注：第一步，选择使用方式", "注：第二步，填写用户信息(用户可以不填写)！",
                           "注：第三步，清除当前数据库中的数据！",
                           "注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！", ""};
    for (int p = 0; p < 5; ++p) {
        auto* page = new QWidget;
        auto* steps = new QLabel(page);
        QString s;
        // Each page carries the full list with its own step in bold: on page 1 the second title is
        // marked and the other four are plain.
        for (int i = 0; i < 5; ++i)
            s += (i == p ? QStringLiteral("<b style='color:#1a5fb4'>%1</b><br><br>") : QStringLiteral("%1<br><br>"))
                     .arg(QString::fromUtf8(kSteps[i]));
        steps->setText(s);
        steps->setFixedWidth(150);
        steps->setStyleSheet(QStringLiteral("background:#eef3fa;padding:10px;"));
        auto* heading = new QLabel(page);
        heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
        auto* foot = new QLabel(page);
        foot->setWordWrap(true);
        foot->setStyleSheet(QStringLiteral("color:#666;"));
        // Kept in lists because their text contains brandName and is not set until FormActivate.
        headings << heading;
        feet << foot;
        auto* body = new QVBoxLayout;
        body->addWidget(heading);
        if (*notes[p])
            body->addWidget(new QLabel(QString::fromUtf8(notes[p]), page));
        // The switch fills this layout. Its stretch of 1 gives it the spare height and holds the
        // button row at the bottom.
        auto* content = new QVBoxLayout;
        body->addLayout(content, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        body->addLayout(buttons);
        body->addWidget(foot);
        auto* row = new QHBoxLayout(page);
        row->addWidget(steps);
        row->addLayout(body, 1);
        // Captures the page and button row of this pass by reference, so it must not be kept
        // beyond it. Buttons appear in the order of the calls, which puts the cancel button, added
        // after the switch, last. Without setAutoDefault(false) the dialog would let Enter in a
        // text field press one of them.
        auto button = [&](const QString& text, void (TF_Guide::*slot)()) {
            auto* b = new QPushButton(text, page);
            b->setAutoDefault(false);
            buttons->addWidget(b);
            connect(b, &QPushButton::clicked, this, slot);
            return b;
        };
        switch (p) {
        case 0:
            rData = new QRadioButton(QStringLiteral("我要使用软件自带的数据来熟悉它的功能"), page);
            rUse = new QRadioButton(QStringLiteral("我要正式使用本系统，并进行系统初始化"), page);
            content->addWidget(rData);
            content->addWidget(rUse);
            content->addStretch();
            // clicked is not sent by setChecked, so FormActivate has to set the caption of btnOK1
            // itself.
            connect(rData, &QRadioButton::clicked, this, &TF_Guide::rDataClick);
            connect(rUse, &QRadioButton::clicked, this, &TF_Guide::rUseClick);
            btnOK1 = button(QStringLiteral("确定"), &TF_Guide::btnOK1Click);
            break;
        case 1: {
            auto* g = new QGridLayout;
            tname = new QLineEdit(page);
            tjc = new QLineEdit(page);
            ttele = new QLineEdit(page);
            taddress = new QLineEdit(page);
            int r = 0;
            // The first pair spells out its type because the compiler deduces the list's type from
            // it; the other braces are converted to match.
            for (auto [t, e] : {std::pair<const char*, QLineEdit*>{"公司全名：", tname}, {"公司简称：", tjc},
                                {"联系电话：", ttele}, {"联系地址：", taddress}}) {
                g->addWidget(new QLabel(QString::fromUtf8(t), page), r, 0);
                // The row number moves on here, after the label and its field have both used it.
                g->addWidget(e, r++, 1);
            }
            content->addLayout(g);
            content->addStretch();
            button(QStringLiteral("上一步"), &TF_Guide::btnPrev2Click);
            button(QStringLiteral("下一步"), &TF_Guide::btnNext2Click);
            break;
        }
        case 2: {
            auto* warn = new QLabel(QStringLiteral("提醒：此操作是危险操作，将会删除数据库中您所选中项对应的数据信息。"), page);
            warn->setStyleSheet(QStringLiteral("color:#c0392b;"));
            content->addWidget(warn);
            auto* link = new QHBoxLayout;
            link->addWidget(new QLabel(QStringLiteral("建议您在清理数据库之前，先"), page));
            auto* url = new QPushButton(QStringLiteral("对数据库进行备份"), page);
            url->setFlat(true);
            url->setAutoDefault(false);
            url->setStyleSheet(QStringLiteral("color:#1a5fb4;text-decoration:underline;"));
            connect(url, &QPushButton::clicked, this, &TF_Guide::btnUrlClick);
            link->addWidget(url);
            link->addWidget(new QLabel(QStringLiteral("操作。"), page));
            link->addStretch();
            content->addLayout(link);
            // The four buttons have the page as their common parent, so Qt keeps them exclusive
            // without a button group.
            rClear1 = new QRadioButton(QStringLiteral("我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。"), page);
            rClear2 = new QRadioButton(QStringLiteral("我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。"), page);
            rClear3 = new QRadioButton(QStringLiteral("我需要保留供货商、客户、操作员信息，其它的都清除。"), page);
            rClear4 = new QRadioButton(QStringLiteral("跳出该步骤，不清除任何数据。"), page);
            for (QRadioButton* r : {rClear1, rClear2, rClear3, rClear4})
                content->addWidget(r);
            content->addStretch();
            button(QStringLiteral("上一步"), &TF_Guide::btnPrev3Click);
            button(QStringLiteral("下一步"), &TF_Guide::btnNext3Click);
            break;
        }
        case 3: {
            // The captions count from 1 to 5 but the slot names skip 4 and 5: button 4 calls
            // btnSet6Click and button 5 calls btnSet7Click.
            const std::pair<const char*, void (TF_Guide::*)()> sets[] = {
                {"（1）设置操作员", &TF_Guide::btnSet1Click}, {"（2）设置供货商信息", &TF_Guide::btnSet2Click},
                {"（3）设置客户信息", &TF_Guide::btnSet3Click}, {"（4）设置商品信息", &TF_Guide::btnSet6Click},
                {"（5）系统参数设置", &TF_Guide::btnSet7Click}};
            auto* g = new QGridLayout;
            int i = 0;
            for (auto [t, slot] : sets) {
                auto* b = new QPushButton(QString::fromUtf8(t), page);
                b->setMinimumHeight(44);
                b->setAutoDefault(false);
                connect(b, &QPushButton::clicked, this, slot);
                // Three to a row: button 4 has index 3 and starts row 1.
                g->addWidget(b, i / 3, i % 3);
                ++i;
            }
            content->addLayout(g);
            content->addStretch();
            button(QStringLiteral("上一步"), &TF_Guide::btnPrev4Click);
            button(QStringLiteral("下一步"), &TF_Guide::btnNext4Click);
            break;
        }
        case 4: {
            auto* r = new QRadioButton(QStringLiteral("我有新的采购业务，进行商品采购开单操作。"), page);
            r->setChecked(true);
            content->addWidget(r);
            content->addStretch();
            button(QStringLiteral("上一步"), &TF_Guide::btnPrev5Click);
            button(QStringLiteral("完成"), &TF_Guide::btnNext5Click);
            break;
        }
        }
        button(QStringLiteral("取消(Esc)"), &TF_Guide::btnExit1Click);
        pages->addWidget(page);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pages);
    // Routes Esc through FormKeyDown, so the key and the cancel button end in the same slot.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormKeyDown(Qt::Key_Escape); });
}

// Puts the wizard back to its first page and first choices, whatever an earlier run left. The
// company fields are not touched here, as setCompanyVaue loads them when the second page is
// entered.
void TF_Guide::FormActivate()
{
    rData->setChecked(true);
    rClear1->setChecked(true);
    btnOK1->setText(QStringLiteral("确定"));
    pages->setCurrentIndex(0);
    for (QLabel* h : headings)
        h->setText(QStringLiteral("欢迎使用") + brandName + QStringLiteral("进销存管理系统"));
    for (QLabel* f : feet)
        f->setText(QStringLiteral("注：本向导适用于刚接触") + brandName
                   + QStringLiteral("软件的用户。目的在于为用户展现软件的设置及使用顺序。"));
}

void TF_Guide::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        btnExit1Click();
}

// The caption follows what btnOK1Click will do: close the wizard for the trial choice, go on for
// real use.
void TF_Guide::rDataClick() { btnOK1->setText(QStringLiteral("确定")); }
void TF_Guide::rUseClick() { btnOK1->setText(QStringLiteral("下一步")); }

// The trial choice leaves before any database access, so the book stays as it is.
void TF_Guide::btnOK1Click()
{
    if (rData->isChecked()) {
        accept();
        return;
    }
    pages->setCurrentIndex(1);
    setCompanyVaue();
}

// Copies the first row of jxc_company into the four fields. If the table is empty, the fields keep
// what they held.
void TF_Guide::setCompanyVaue()
{
    openSelect(QStringLiteral("select * from jxc_company"));
    db::Dataset& q = F_DataModule->QuerySelect;
    if (!q.isEmpty()) {
        tname->setText(q.fieldByName(QStringLiteral("c_name")).asString());
        tjc->setText(q.fieldByName(QStringLiteral("c_jc")).asString());
        ttele->setText(q.fieldByName(QStringLiteral("c_tele")).asString());
        taddress->setText(q.fieldByName(QStringLiteral("c_address")).asString());
    }
    // QuerySelect is used again by btnNext2Click, so it is not left open between the pages.
    q.close();
}

// Saves the company and turns the page. A name that is empty or all spaces keeps the user here
// with nothing written; the other three fields may be blank.
void TF_Guide::btnNext2Click()
{
    if (tname->text().trimmed().isEmpty())
        return;
    // Opened afresh, since setCompanyVaue closed it. With a row present, edit() changes the first
    // one.
    openSelect(QStringLiteral("select * from jxc_company"));
    db::Dataset& q = F_DataModule->QuerySelect;
    // a book without its company row gets one: what was typed is never dropped
    if (q.isEmpty())
        q.append();
    else
        q.edit();
    q.fieldByName(QStringLiteral("c_name")).setAsString(tname->text().trimmed());
    q.fieldByName(QStringLiteral("c_jc")).setAsString(tjc->text().trimmed());
    q.fieldByName(QStringLiteral("c_tele")).setAsString(ttele->text().trimmed());
    q.fieldByName(QStringLiteral("c_address")).setAsString(taddress->text().trimmed());
    q.post();
    q.close();
    pages->setCurrentIndex(2);
}

// Both branches ask first, and a no leaves the page and the data as they are. The clearing runs
// before the page turns.
void TF_Guide::btnNext3Click()
{
    if (rClear4->isChecked()) {
        if (!askYesNo(QStringLiteral("您确定不清除任何数据，准备进行下一步吗？")))
            return;
    } else {
        if (!askYesNo(QStringLiteral("您确定要进行数据清理操做吗？")))
            return;
        // The third choice has no test of its own and falls to the last else. A further choice
        // must be tested before that, or it would clear the business data.
        if (rClear1->isChecked())
            createAllTables();
        else if (rClear2->isChecked())
            resetStockAndClear();
        else
            clearBusinessData();
    }
    // Turning back from here with btnPrev4Click changes the page only; what was cleared stays
    // cleared.
    pages->setCurrentIndex(3);
}

// Pages count from 0, so index 4 is the fifth step.
void TF_Guide::btnNext4Click() { pages->setCurrentIndex(4); }
// Ends with the same result as the trial choice, so the caller cannot tell the two apart from it.
// Cancel and Esc give the rejected result.
void TF_Guide::btnNext5Click() { accept(); }
void TF_Guide::btnPrev2Click() { pages->setCurrentIndex(0); }
void TF_Guide::btnPrev3Click() { pages->setCurrentIndex(1); }
void TF_Guide::btnPrev4Click() { pages->setCurrentIndex(2); }
void TF_Guide::btnPrev5Click() { pages->setCurrentIndex(3); }
void TF_Guide::btnSet1Click() { Forms::showModal(Forms::get<TF_Admin>()); }
// This window and the next two are found by class name at run time, so renaming a class breaks its
// button without a compiler error. The calls through Forms::get are checked by the compiler.
void TF_Guide::btnSet2Click() { Forms::showByClassName(QStringLiteral("TF_Ghsgl")); }
void TF_Guide::btnSet3Click() { Forms::showByClassName(QStringLiteral("TF_Khgl")); }
void TF_Guide::btnSet6Click() { Forms::showByClassName(QStringLiteral("TF_Spxxgl")); }
void TF_Guide::btnSet7Click() { Forms::showModal(Forms::get<TF_Xtcs>()); }
// The wizard stays on its clearing page meanwhile, so the choice made there still stands
// afterwards.
void TF_Guide::btnUrlClick() { Forms::showModal(Forms::get<TF_Backup2>()); }
void TF_Guide::btnExit1Click() { reject(); }
