#pragma once
// What the operator gets from a print: the pages a preview showed, and the
// text a saved PDF of them holds (read back by pdftotext, so a search in
// the file finds what the page shows).
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/report_support.h"
#include "core/loginstate.h"
#include "support/scriptedui.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace printed {

// The text layer of a PDF, page after page in reading order.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << pdf.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text of the pages shows whole in its cell, none cut at the cell's
// edge, and the names given (wrapped onto more lines where long) print at
// three quarters of their size at least.
inline void expectNothingCut(const report::PreparedReport& r, const QStringList& names)
{
    for (const report::PreparedPage& page : r.pages)
        for (const report::ReportObject& o : page.items) {
            if (o.kind != report::ObjectKind::Text || o.text.isEmpty())
                continue;
            const double scale = report::shownScale(o);
            EXPECT_GT(scale, 0) << o.text.toStdString() << " cut in a cell of " << o.width << " mm";
            for (const QString& n : names)
                if (o.text.contains(n)) {
                    EXPECT_GE(scale, 0.74) << o.text.toStdString() << " shrunk in a cell of " << o.width << " mm";
                }
        }
}

struct Preview {
    report::PreparedReport pages;
    QString pdf;    // the preview's own PDF export
    QString text;   // what that PDF's text layer says
    QStringList page(int i) const { return reporttest::textsOf(pages.pages.value(i)); }
    int count() const { return int(pages.pages.size()); }
};

// Every preview the window shows from now on is captured: its pages, and
// a PDF saved through its own export button, read back.
inline void capture(ScriptedUi* ui, const QString& folder, QList<Preview>* out)
{
    ui->onModal = [ui, folder, out](QWidget* w) {
        auto* preview = qobject_cast<report::PreviewWindow*>(w);
        if (!preview)
            return 0;
        Preview p;
        p.pages = preview->prepared();
        p.pdf = QDir(folder).filePath(QStringLiteral("preview%1.pdf").arg(out->size() + 1));
        ui->fileNames.enqueue(p.pdf);
        preview->exportClick(QStringLiteral("pdf"));
        p.text = pdfText(p.pdf);
        // kept for a look by eye where JXC_SHOTS names a folder
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString name = QStringLiteral("%1/print_%2_%3.pdf")
                                     .arg(shots, QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                     .arg(out->size() + 1);
            QFile::remove(name);
            QFile::copy(p.pdf, name);
        }
        out->append(p);
        return 0;
    };
}

// The print tests over a window fixture: every shipped template beside the
// program, the company named, each preview captured from startCapture on
// (after the fixture's own dialogs), and the checks every print makes.
template <class Fixture>
class PrintsOf : public Fixture {
protected:
    void startCapture()
    {
        QDir().mkpath(this->file(QStringLiteral("report")));
        const QDir shipped(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report"));
        for (const QString& t : shipped.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(shipped.filePath(t), this->file(QStringLiteral("report/") + t));
        companyName = QStringLiteral("岚禾商贸有限公司");
        capture(this->ui, this->folder(), &previews);
    }
    // The last preview: no field missing from its data.
    const Preview& last()
    {
        static const Preview none;
        EXPECT_FALSE(previews.isEmpty());
        if (previews.isEmpty())
            return none;
        EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
            << previews.last().pages.unknownFields.join(',').toStdString();
        return previews.last();
    }
    // Whether the print opened one preview (the newest, last()); a failure
    // with what the window said when it opened none.
    bool previewOf(const std::function<void()>& print)
    {
        const qsizetype before = previews.size();
        print();
        if (previews.size() == before + 1)
            return true;
        ADD_FAILURE() << "no preview: " << this->ui->lastText().toStdString();
        return false;
    }
    static void expectShows(const QStringList& page, const QStringList& shows)
    {
        for (const QString& s : shows)
            EXPECT_TRUE(page.contains(s)) << s.toStdString() << " in " << page.join('|').toStdString();
    }
    QList<Preview> previews;
};

}  // namespace printed
