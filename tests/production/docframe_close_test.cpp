// Closing a document window with unsaved lines, as a clerk closes it (Esc,
// the title bar's ×): one question, and whatever is answered the window
// shows what the book holds; a refused save leaves the window open at the
// field to mend.
#include "stock/stockfixture.h"

#include "production/register_production.h"
#include "sales/register_sales.h"
#include "support/clerkkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class DocFrameClose : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        registerSalesForms();
        registerProductionForms();
    }
    // The window by class name, activated, shown, with one unsaved line of
    // G001 in its entry grid.
    TF_DocFrame* shownWithALine(const char* cls)
    {
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        unsavedLine(w);
        clerk::showDocWindow(w);
        return w;
    }
    // The operator's lines in entry (under no saved head).
    static int ownLines(TF_DocFrame* w)
    {
        return getScalar(QStringLiteral("select count(*) from %1 where a_name='%2' and gl_djh not in "
                                        "(select gl_djh from %3)")
                             .arg(w->def().lineTable, curAdminName, w->def().headTable))
            .toInt();
    }
    int questions() const
    {
        int n = 0;
        for (const auto& m : ui->messages)
            n += m.kind == QLatin1String("askYesNoCancel");
        return n;
    }
};

TEST_F(DocFrameClose, OneQuestionAndTheWindowShowsWhatTheBookHolds)
{
    enum How { Esc, TitleBar };
    struct Case {
        const char* window;
        How how;
        QList<Ui::Answer> answers;   // the close question, then the save's own
        bool closed;
        int linesLeft;
        const char* refusal;          // the notice of a refused save
    } cases[] = {
        {"TF_Cgjh", Esc, {Ui::No}, true, 0, nullptr},
        {"TF_Spxs", TitleBar, {Ui::No}, true, 0, nullptr},
        {"TF_Kcdb", Esc, {Ui::Cancel}, false, 1, nullptr},
        {"TF_Bsby", TitleBar, {Ui::Cancel}, false, 1, nullptr},
        // saved as a pending document: no line is left in entry
        {"TF_Kcdb", Esc, {Ui::Yes, Ui::Yes}, true, 0, nullptr},
        // the save's own question answered No: nothing saved, nothing lost
        {"TF_Cgjh", Esc, {Ui::Yes, Ui::No}, false, 1, nullptr},
        {"TF_Scrk", Esc, {Ui::Yes}, false, 1, "请选择生产部门！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.how == Esc ? " Esc" : " ×"));
        exec("delete from jxc_jhsp");
        exec("delete from jxc_lsxssp");
        exec("delete from jxc_dbsp");
        exec("delete from jxc_bssp");
        exec("delete from jxc_scrksp");
        ui->clear();
        TF_DocFrame* w = shownWithALine(c.window);
        if (c.refusal) {
            w->entry->partyBox->clear();
            curDeSn.clear();
        }
        for (Ui::Answer a : c.answers)
            ui->answers.enqueue(a);
        if (c.how == Esc)
            clerk::press(Qt::Key_Escape);
        else
            w->close();
        EXPECT_EQ(questions(), 1);
        EXPECT_TRUE(ui->answers.isEmpty());
        EXPECT_EQ(w->isVisible(), !c.closed);
        EXPECT_EQ(ownLines(w), c.linesLeft);
        if (!c.closed) {   // the grid shows the lines the book holds
            EXPECT_EQ(w->kind().entryLines->recordCount(), c.linesLeft);
        }
        if (c.refusal) {
            EXPECT_EQ(ui->lastText(), c.refusal);
            EXPECT_EQ(QApplication::focusWidget(), w->entry->partyBox);
        }
        w->hide();
    }
}

}  // namespace
