#include "platform/db/connection.h"
#include "platform/office/excel.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/report/expression.h"
#include "platform/report/pdftext.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/report/designer.h"
#include "platform/ui/ui.h"
#include "support/programfixture.h"
#include "report_support.h"
#include "support/printedpages.h"
#include "support/clerkkeys.h"
#include "support/progressbox.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTemporaryDir>

using namespace report;
using reporttest::fill;
using reporttest::textsOf;

namespace {

// A lines grid with a title, a repeated page header and column titles, a
// total and a page footer, on a short page so that rows spill over.
Template gridTemplate()
{
    Template t;
    t.name = QStringLiteral("grid");
    t.page.height = 100;
    auto textObj = [](double left, double width, const QString& s, const QString& fmt = {}) {
        ReportObject o;
        o.left = left;
        o.width = width;
        o.text = s;
        o.format = fmt;
        return o;
    };
    Band title{band::ReportTitle, {}, 10, {}, 1, true, false, {textObj(0, 100, QStringLiteral("采购入库单 [comName]"))}};
    Band ph{band::PageHeader, {}, 8, {}, 1, true, false, {textObj(0, 100, QStringLiteral("打印：[Date]"))}};
    Band head{band::Header, {}, 7, {}, 1, true, false,
              {textObj(0, 30, QStringLiteral("商品名称")), textObj(30, 20, QStringLiteral("数量"))}};
    Band data{band::MasterData, {}, 6, QStringLiteral("lines"), 1, true, false,
              {textObj(0, 30, QStringLiteral("[Line#] [lines.\"g_name\"]")),
               textObj(30, 20, QStringLiteral("[lines.\"sl\"]"), QStringLiteral("0.00"))}};
    Band foot{band::Footer, {}, 6, {}, 1, true, false,
              {textObj(0, 30, QStringLiteral("合计")), textObj(30, 20, QStringLiteral("[SUM(<lines.\"sl\">)]"), QStringLiteral("0.00"))}};
    Band pf{band::PageFooter, {}, 5, {}, 1, true, false, {textObj(0, 60, QStringLiteral("第[Page#]页 共[TotalPages#]页"))}};
    t.bands = {title, ph, head, data, foot, pf};
    return t;
}

class ReportEngineTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QVector<QVector<QVariant>> rows;
        for (int i = 1; i <= 25; ++i)
            rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
        fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
        rpt.setTemplate(gridTemplate());
        rpt.setDataset(QStringLiteral("lines"), &lines);
        rpt.setVariable(QStringLiteral("comName"), QStringLiteral("'岚禾商贸'"));
    }
    db::Dataset lines;
    Report rpt;
};

TEST_F(ReportEngineTest, PageBreaksRepeatHeadersAndTotalsComeLast)
{
    const PreparedReport r = rpt.prepare();
    ASSERT_GE(r.pages.size(), 3);
    for (int p = 0; p < r.pages.size(); ++p) {
        const QStringList texts = textsOf(r.pages[p]);
        EXPECT_TRUE(texts.contains(QStringLiteral("打印：2026-03-15"))) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("商品名称"))) << "column titles on page " << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(r.pages.size())));
        EXPECT_EQ(texts.contains(QStringLiteral("采购入库单 岚禾商贸")), p == 0);
    }
    QStringList all;
    for (const auto& p : r.pages)
        all += textsOf(p);
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(all.count(QStringLiteral("%1 商品%1").arg(i)), 1) << i;
    // sum of 0.5 .. 12.5
    EXPECT_TRUE(textsOf(r.pages.last()).contains(QStringLiteral("162.50")));
    // nothing runs into the page footer
    for (const auto& p : r.pages)
        for (const auto& o : p.items)
            if (!o.text.startsWith(u'第')) {
                EXPECT_LE(o.top + o.height, 100 - 10 - 5 + 1e-6) << o.text.toStdString();
            }
}

TEST_F(ReportEngineTest, TotalsPushedToANewPageTakeTheLastRowAndColumnTitles)
{
    // 18 rows fill the first two pages exactly: the totals go to page 3 and
    // take the last row along, never standing alone.
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 18; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), 1.0});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    const PreparedReport r = rpt.prepare();
    ASSERT_EQ(r.pages.size(), 3);
    const QStringList last = textsOf(r.pages.last());
    EXPECT_TRUE(last.contains(QStringLiteral("合计")));
    EXPECT_TRUE(last.contains(QStringLiteral("18.00")));
    EXPECT_TRUE(last.contains(QStringLiteral("商品名称")));
    EXPECT_TRUE(last.contains(QStringLiteral("18 商品18")));
    EXPECT_TRUE(textsOf(r.pages[1]).contains(QStringLiteral("17 商品17")));
    EXPECT_FALSE(textsOf(r.pages[1]).contains(QStringLiteral("18 商品18")));
    // the carried row sits under the column titles, the totals under it
    double rowTop = 0, totalTop = 0, titleTop = 0;
    for (const auto& o : r.pages.last().items) {
        if (o.text == u"18 商品18") rowTop = o.top;
        if (o.text == u"合计") totalTop = o.top;
        if (o.text == u"商品名称") titleTop = o.top;
    }
    EXPECT_DOUBLE_EQ(rowTop, titleTop + 7);
    EXPECT_DOUBLE_EQ(totalTop, rowTop + 6);
}

// A document ends in totals and a summary (amounts, signatures): whichever
// of them no longer fits takes the last line over, and every page with
// lines shows the column titles above them.
TEST_F(ReportEngineTest, EveryPageWithLinesHasItsColumnTitlesWhenTheSummarySpills)
{
    Template t = gridTemplate();
    ReportObject sign;
    sign.width = 100;
    sign.text = QStringLiteral("制单：[comName]");
    t.bands.insert(5, Band{band::ReportSummary, {}, 12, {}, 1, true, false, {sign}});
    rpt.setTemplate(t);
    const struct {
        int lines;
        const char* moves;   // what no longer fits on page 2
    } cases[] = {{16, "the summary"}, {17, "the summary"}, {18, "the totals"}, {15, "nothing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        QVector<QVector<QVariant>> rows;
        for (int i = 1; i <= c.lines; ++i)
            rows.append({QStringLiteral("商品%1").arg(i), 1.0});
        fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
        const PreparedReport r = rpt.prepare();
        ASSERT_EQ(r.pages.size(), c.lines == 15 ? 2 : 3);
        const QString lastLine = QStringLiteral("%1 商品%1").arg(c.lines);
        for (int p = 0; p < r.pages.size(); ++p) {
            const QStringList texts = textsOf(r.pages[p]);
            const bool hasLines = std::any_of(texts.begin(), texts.end(), [](const QString& s) {
                return s.contains(QStringLiteral(" 商品"));
            });
            EXPECT_TRUE(hasLines) << "a page without lines: " << p;
            EXPECT_TRUE(texts.contains(QStringLiteral("商品名称"))) << "column titles on page " << p;
        }
        const QStringList last = textsOf(r.pages.last());
        for (const QString& s : {lastLine, QStringLiteral("合计"), QStringLiteral("制单：岚禾商贸")})
            EXPECT_TRUE(last.contains(s)) << s.toStdString();
        // the titles stand above the carried line
        double titleTop = -1, lineTop = -1;
        for (const auto& o : r.pages.last().items) {
            if (o.text == u"商品名称") titleTop = o.top;
            if (o.text == lastLine) lineTop = o.top;
        }
        EXPECT_LT(titleTop, lineTop);
    }
}

// Copying or searching a saved PDF finds the characters the page shows:
// every ideograph a name may use, a character of the rarer ranges or a
// radical, also where the font draws it with the glyph of another character
// (胶 and 㬵, 人 and the radical ⼈) and both are printed, side by side, in
// bold, or on pages of their own.
TEST_F(ReportEngineTest, SavedPdfTextHoldsTheCharactersDrawn)
{
    const QString family = ReportObject().fontFamily;
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    ASSERT_TRUE(raw.isValid());
    using Range = std::pair<char16_t, char16_t>;
    const Range ranges[] = {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x2E80, 0x2FDF}};
    // the characters the font draws, by glyph
    auto drawnIn = [&](const QList<Range>& in) {
        QHash<quint32, QString> byGlyph;
        for (const auto& [first, last] : in)
            for (char16_t u = first; u <= last && u != 0; ++u)
                if (const quint32 g = raw.glyphIndexesForString(QString(QChar(u))).value(0); g != 0)
                    byGlyph[g] += QChar(u);
        return byGlyph;
    };
    auto rowsOf = [](const QString& chars) {
        QStringList rows;
        for (int i = 0; i < chars.size(); i += 40)
            rows << chars.mid(i, 40);
        return rows;
    };
    QString shared;   // the characters of one glyph next to each other
    for (const QString& same : drawnIn({std::begin(ranges), std::end(ranges)}))
        if (same.size() > 1)
            shared += same;
    ASSERT_TRUE(shared.contains(QStringLiteral("人⼈")) && shared.contains(QStringLiteral("胶㬵")));
    const struct {
        const char* what;
        QStringList rows;
        bool bold;
        double pageHeight;   // one row a page where it holds only one
    } cases[] = {
        {"unified ideographs", {}, false, 297},
        {"extension A", {}, false, 297},
        {"radicals", {}, false, 297},
        {"one glyph side by side", rowsOf(shared), false, 297},
        {"one glyph side by side in bold", rowsOf(shared), true, 297},
        {"one glyph on pages of their own",
         {QStringLiteral("胶"), QStringLiteral("㬵"), QStringLiteral("人"), QStringLiteral("⼈"), QStringLiteral("胶水")},
         false, 27},
    };
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.what);
        QStringList rows = c.rows;
        if (k < int(std::size(ranges))) {
            QString chars;
            for (const QString& same : drawnIn({ranges[k]}))
                chars += same;
            std::sort(chars.begin(), chars.end());
            ASSERT_GT(chars.size(), (ranges[k].second - ranges[k].first) / 3);
            rows = rowsOf(chars);
        }
        QVector<QVector<QVariant>> data;
        for (const QString& row : rows)
            data.append({row});
        db::Dataset text;
        fill(text, {QStringLiteral("s")}, data);
        Template t;
        t.page.height = c.pageHeight;
        ReportObject o;
        o.width = 190;
        o.height = 6;
        o.bold = c.bold;
        o.text = QStringLiteral("[text.\"s\"]");
        t.bands = {Band{band::MasterData, {}, 6, QStringLiteral("text"), 1, true, false, {o}}};
        Report r;
        r.setTemplate(t);
        r.setDataset(QStringLiteral("text"), &text);
        const QString pdf = file(QStringLiteral("cjk.pdf"));
        QString error;
        ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
        QStringList lines = printed::pdfText(pdf).split(u'\n');
        for (QString& line : lines)
            line = line.trimmed().remove(u'\f');
        QStringList lost;
        for (const QString& row : rows)
            if (!lines.contains(row))
                lost << row;
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " rows, first " << lost.value(0).toStdString();
    }
}

// The writer's map of glyphs to texts is read entry by entry: bytes that
// are no entry (a map garbled in the writing, with brackets in it) are
// passed over and the entries after them keep their texts.
TEST(PdfTextMap, EntriesAreReadLineByLineAndGarbleIsPassedOver)
{
    const QByteArray head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const struct {
        const char* what;
        QByteArray body;
        QMap<uint, QString> entries;
    } cases[] = {
        {"chars", "2 beginbfchar\n<0003> <0020>\n<0010> <8DB3>\nendbfchar\n",
         {{3, QStringLiteral(" ")}, {16, QStringLiteral("足")}}},
        {"range counted up", "1 beginbfrange\n<0004> <0006> <4E00>\nendbfrange\n",
         {{4, QStringLiteral("一")}, {5, QStringLiteral("丁")}, {6, QStringLiteral("丂")}}},
        {"range of texts", "1 beginbfrange\n<0007> <0008> [<2F9C> <8DB4> ]\nendbfrange\n",
         {{7, QStringLiteral("⾜")}, {8, QStringLiteral("趴")}}},
        {"garble with brackets before entries",
         QByteArray("3 beginbfrange\n\x01\x9a[K\xfe<\x02]x[\x05\n\x07\xfe[<0009> <0009> <2F9C>\n"
                    "<000A> <000B> <8DB4>\n<000C> <000D> [<2FA0> <8FB1> ]\nendbfrange\n"),
         {{9, QStringLiteral("⾜")}, {10, QStringLiteral("趴")}, {11, QStringLiteral("趵")},
          {12, QStringLiteral("⾠")}, {13, QStringLiteral("辱")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toUnicodeEntries(head + c.body + "endcmap\n"), c.entries);
    }
}

TEST_F(ReportEngineTest, FieldsAndNamesTheDataLacksAreListed)
{
    ReportObject o;
    o.text = QStringLiteral("[lines.\"gl_zje\"] [lines.\"g_name\"] [comName] [ckName] [other.\"x\"]");
    o.width = 100;
    Template t = gridTemplate();
    t.bands[3].objects << o;
    rpt.setTemplate(t);
    EXPECT_EQ(rpt.prepare().unknownFields,
              QStringList({QStringLiteral("ckName"), QStringLiteral("lines.gl_zje"), QStringLiteral("other.x")}));
    rpt.setTemplate(gridTemplate());
    EXPECT_EQ(rpt.prepare().unknownFields, QStringList());
}

// Nothing prints cut at its cell's edge: a figure too wide for its cell
// prints smaller on its line; a name too long for its cell wraps onto more
// lines, its row growing and the rows after it moving down, at no less than
// three quarters of its size; what fits prints as it is. The ink stays
// inside the cell, and the pages counted, laid out one at a time and all
// at once agree.
TEST_F(ReportEngineTest, LongTextsAndFiguresShowWholeInTheirCells)
{
    const QString longName = QStringLiteral("上海浦东新区张江高科技园区不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装店");
    const struct {
        const char* what;
        QString name;
        double figure;
        bool grows;
        int cell;                       // the cell that does not fit: 0 name, 1 figure
        double leastScale, mostScale;   // its size
        int rows = 12;
    } cases[] = {
        {"short name, small figure", QStringLiteral("螺丝刀"), 12.5, false, 1, 1, 1},
        {"long name", longName, 12.5, true, 0, 0.75, 1},
        {"largest figure", QStringLiteral("螺丝刀"), -999999999999.99, false, 1, 0.4, 0.9},
        // a list of thousands is laid out from its count: its rows keep
        // their height and a long name shrinks in its cell
        {"long name in a long list", longName, 12.5, false, 0, 0.3, 0.75, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Template t;
        t.page = {80, 100, 5, 5, 5, 5};
        ReportObject name, figure;
        name.width = 30;
        name.height = 6;
        name.text = QStringLiteral("[rows.\"n\"]");
        name.wordWrap = name.shrinkToFit = true;
        name.frame = QStringLiteral("LTRB");
        figure.left = 30;
        figure.width = 20;
        figure.height = 6;
        figure.text = QStringLiteral("[rows.\"f\"]");
        figure.format = QStringLiteral("money");
        figure.hAlign = QStringLiteral("right");
        t.bands = {Band{band::MasterData, {}, 6, QStringLiteral("rows"), 1, true, false, {name, figure}}};
        db::Dataset rows;
        QVector<QVector<QVariant>> data;
        for (int i = 0; i < c.rows; ++i)
            data.append({c.name, c.figure});
        fill(rows, {QStringLiteral("n"), QStringLiteral("f")}, data);
        const Datasets ds{{QStringLiteral("rows"), &rows}};
        const PreparedReport r = prepare(t, ds, {});
        ASSERT_FALSE(r.pages.isEmpty());
        const QVector<ReportObject>& items = r.pages[0].items;
        ASSERT_GE(items.size(), 4);
        const ReportObject& cell = items[c.cell];
        const double scale = shownScale(cell);
        EXPECT_GE(scale, c.leastScale);
        EXPECT_LE(scale, c.mostScale);
        EXPECT_EQ(items[0].height > 6.5, c.grows);
        EXPECT_NEAR(items[2].top - items[0].top, items[0].height, 1e-6);   // the next row below the grown one
        EXPECT_EQ(formatValue(c.figure, QStringLiteral("money")), items[1].text);
        // the ink of the cell's text ends inside its padding
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ReportObject alone = cell;
        alone.frame.clear();
        renderPage(p, PreparedPage{{alone}}, 254, 254);   // 10 pixels a millimetre
        p.end();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), qRound(cell.left * 10));
        EXPECT_LE(ink.right(), qRound((cell.left + cell.width) * 10) - 4);
        EXPECT_LE(ink.bottom(), qRound((cell.top + cell.height) * 10));
        if (c.grows) {
            EXPECT_GT(ink.height(), 60);   // on more than one line
        }
        // counted, one page at a time and all at once: the same pages
        const int pages = pageCount(t, ds, {});
        EXPECT_EQ(pages, r.pages.size());
        EXPECT_EQ(pages > 1, c.grows || c.rows > 12);
        PageMemo memo;
        EXPECT_EQ(pageCount(t, ds, {}, nullptr, &memo), pages);
        for (int i = 0; i < pages; ++i) {
            const PreparedPage one = layOutPage(t, ds, {}, pages, i);
            const std::optional<PreparedPage> resumed = layOutPage(t, ds, {}, pages, i, memo);
            ASSERT_TRUE(resumed);
            ASSERT_EQ(one.items.size(), r.pages[i].items.size());
            ASSERT_EQ(resumed->items.size(), r.pages[i].items.size());
            for (int k = 0; k < one.items.size(); ++k) {
                EXPECT_NEAR(one.items[k].top, r.pages[i].items[k].top, 1e-6);
                EXPECT_NEAR(resumed->items[k].top, r.pages[i].items[k].top, 1e-6);
            }
        }
    }
}

TEST_F(ReportEngineTest, ExpressionsFieldsVariablesAndFormats)
{
    db::Dataset head;
    fill(head, {QStringLiteral("gl_djh"), QStringLiteral("je"), QStringLiteral("sl")},
         {{QStringLiteral("CJ26031500001"), 1234.5, 3.0}});
    rpt.setDataset(QStringLiteral("head"), &head);
    rpt.setVariable(QStringLiteral("note"), QStringLiteral("'it's'"));   // a quote inside the value
    rpt.setVariable(QStringLiteral("yf"), QStringLiteral("'壹仟贰佰叁拾肆元伍角'"));

    struct Case {
        const char* text;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"单号：[head.\"gl_djh\"]", "", "单号：CJ26031500001"},
        {"[head.\"je\"]", "#,##0.00", "1,234.50"},
        {"[head.\"je\"]", "0.##", "1234.5"},
        {"[head.\"je\"]", "", "1234.5"},
        {"[head.\"je\" * head.\"sl\"]", "0.00", "3703.50"},
        {"[yf]", "", "壹仟贰佰叁拾肆元伍角"},
        {"[YF]", "", "壹仟贰佰叁拾肆元伍角"},
        {"备注：[note]", "", "备注：it's"},
        {"[head.\"nosuchfield\"]|[nosuchvar]|[nods.\"x\"]", "", "||"},
        {"[COUNT(lines)] 行", "", "25 行"},
        {"[head.\"sl\" / 0]", "", "0"},
        {"[comName + '有限公司']", "", "岚禾商贸有限公司"},
        {"[unclosed", "", "[unclosed"},
        // half cents round away from zero as the grids show them, though
        // the nearest double lies a hair below the half
        {"[43.175]", "0.00", "43.18"},
        {"[2.675]", "0.00", "2.68"},
        {"[1.005]", "0.00", "1.01"},
        {"[-43.175]", "0.00", "-43.18"},
        {"[1234.565]", "#,##0.00", "1,234.57"},
        {"[0.125]", "0.##", "0.13"},
        {"[-0.001]", "0.00", "0.00"},
        {"[ROUND(43.175, 2)]", "", "43.18"},
    };
    for (const Case& c : cases) {
        Template t;
        ReportObject o;
        o.text = QString::fromUtf8(c.text);
        o.format = QString::fromUtf8(c.format);
        o.width = 100;
        t.bands = {Band{band::ReportTitle, {}, 10, {}, 1, true, false, {o}}};
        rpt.setTemplate(t);
        const PreparedReport r = rpt.prepare();
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(textsOf(r.pages[0]).value(0), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(ReportEngineTest, BlankRowsOfAFixedRowCountPrintEmpty)
{
    db::Dataset fixed;
    QVector<QVector<QVariant>> rows = {{QStringLiteral("螺丝"), 2.0, QStringLiteral("CJ26031500001")}};
    for (int i = 0; i < 19; ++i)
        rows.append({QVariant(), QVariant(), QVariant()});
    fill(fixed, {QStringLiteral("g_name"), QStringLiteral("sl"), QStringLiteral("gl_djh")}, rows);
    rpt.setDataset(QStringLiteral("lines"), &fixed);
    // the page head names the document on every page, blank rows or not
    Template t = gridTemplate();
    t.bands[1].objects[0].text = QStringLiteral("单号：[lines.\"gl_djh\"]");
    rpt.setTemplate(t);
    const PreparedReport r = rpt.prepare();
    ASSERT_GE(r.pages.size(), 2);
    for (const auto& page : r.pages)
        EXPECT_TRUE(textsOf(page).contains(QStringLiteral("单号：CJ26031500001")));
    const QStringList texts = textsOf(r.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("2 ")));       // line number, no name
    EXPECT_TRUE(texts.contains(QString()));                  // no "0.00" for the empty quantity
    EXPECT_EQ(texts.count(QStringLiteral("0.00")), 0);
}

TEST_F(ReportEngineTest, MissingTemplateIsNamedAndNeverReplacedByTheOneBefore)
{
    QDir(folder()).mkpath(QStringLiteral("report"));
    EXPECT_FALSE(rpt.load(QStringLiteral("nosuch.fr3")));
    EXPECT_TRUE(rpt.tmpl().isEmpty());   // not the grid loaded before
    EXPECT_EQ(rpt.fileName(), ProgramFolder::file(QStringLiteral("report/nosuch.fr3")));
    EXPECT_TRUE(ui->messages.isEmpty());

    rpt.setTemplate(gridTemplate());
    EXPECT_FALSE(rpt.loadForPrint(QStringLiteral("cgjh2.fr3")));
    EXPECT_TRUE(rpt.tmpl().isEmpty());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("cgjh2.fr3"))) << ui->lastText().toStdString();

    QFile bad(ProgramFolder::file(QStringLiteral("report/bad.fr3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not a template");
    bad.close();
    try {
        rpt.load(QStringLiteral("bad.fr3"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("bad.fr3"))) << e.message().toStdString();
    }
}

// A print over a template file that is missing, cannot be read or holds
// nothing to print says so, naming the file as it is written, and prints
// nothing; a preview of an empty report says so instead of a blank page.
TEST_F(ReportEngineTest, APrintOfAnUnusableTemplateSaysWhyAndNamesTheFile)
{
    QDir(folder()).mkpath(QStringLiteral("report"));
    auto write = [](const QString& name, const QByteArray& content) {
        QFile f(ProgramFolder::file(QStringLiteral("report/") + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write(QStringLiteral("Bad.fr3"), "PK\x03\x04 not a template");
    write(QStringLiteral("Empty.fr3"), "<?xml version=\"1.0\"?><report version=\"1\"/>");
    write(QStringLiteral("NoObjects.fr3"), "<?xml version=\"1.0\"?><report version=\"1\"><band type=\"MasterData\" height=\"6\"/></report>");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"NoSuch.fr3", "找不到报表模板文件："},
        {"Bad.fr3", "报表模板无法读取："},
        {"Empty.fr3", "报表模板中没有任何内容"},
        {"NoObjects.fr3", "报表模板中没有任何内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ui->clear();
        rpt.setTemplate(gridTemplate());
        EXPECT_FALSE(rpt.loadForPrint(QString::fromLatin1(c.file)));
        ASSERT_EQ(ui->messages.size(), 1);
        const QString path = QDir::toNativeSeparators(ProgramFolder::file(QStringLiteral("report/") + QString::fromLatin1(c.file)));
        EXPECT_TRUE(ui->lastText().contains(QString::fromUtf8(c.says))) << ui->lastText().toStdString();
        EXPECT_TRUE(ui->lastText().contains(path)) << ui->lastText().toStdString() << " names not " << path.toStdString();
    }
    // the preview of an empty report: a word, no blank page
    ui->clear();
    rpt.setTemplate(Template());
    rpt.setFileName(ProgramFolder::file(QStringLiteral("report/Empty.fr3")));
    EXPECT_EQ(rpt.showPreview(), 0);
    EXPECT_TRUE(ui->modalShown.isEmpty());
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("报表模板中没有任何内容"))) << ui->lastText().toStdString();
}

TEST_F(ReportEngineTest, SaveAndLoadKeepEveryProperty)
{
    Template t = gridTemplate();
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.barcodeType = QStringLiteral("ean13");
    code.text = QStringLiteral("[lines.\"g_sptm\"]");
    code.showText = false;
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.imageData = QByteArray("\x89PNG-bytes", 10);
    t.bands[0].objects << code << pic;
    t.bands[0].objects[0].bold = true;
    t.bands[0].objects[0].frame = QStringLiteral("LB");
    t.bands[0].objects[0].fill = QColor(QStringLiteral("#eef1f5"));
    t.bands[3].columns = 3;
    t.page.width = 241;
    const Template back = Template::fromXml(t.toXml());
    EXPECT_EQ(back.toXml(), t.toXml());
    EXPECT_EQ(back.bands[0].objects[1].barcodeType, QStringLiteral("ean13"));
    EXPECT_EQ(back.bands[0].objects[2].imageData, pic.imageData);
    EXPECT_EQ(back.bands[3].columns, 3);
}

// A PDF is written beside its name and put in place only when whole: it
// replaces an older file of that name, and one that cannot be written leaves
// the older file as it was and nothing beside it.
TEST_F(ReportEngineTest, PdfExportReplacesAFileOnlyWhenWhole)
{
    QTemporaryDir into;
    const QString path = into.filePath(QStringLiteral("a.pdf"));
    auto writeOld = [&] {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the export before");
    };
    auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QString error;
    writeOld();
    ASSERT_TRUE(rpt.exportPdf(path, &error)) << error.toStdString();
    EXPECT_TRUE(content().startsWith("%PDF"));
    EXPECT_EQ(QDir(into.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pdf")});

    writeOld();
    ASSERT_TRUE(QDir(into.path()).mkdir(QStringLiteral("a.pdf.part")));   // the copy beside cannot be made
    EXPECT_FALSE(rpt.exportPdf(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(content(), QByteArray("the export before"));
    EXPECT_EQ(QDir(into.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pdf")});
}

TEST_F(ReportEngineTest, ExportsWriteEveryFormat)
{
    const QString dir = folder();
    QString error;
    ASSERT_TRUE(rpt.exportPdf(dir + QStringLiteral("/a.pdf"), &error)) << error.toStdString();
    QFile pdf(dir + QStringLiteral("/a.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    ASSERT_TRUE(rpt.exportHtml(dir + QStringLiteral("/a.html"), &error));
    QFile html(dir + QStringLiteral("/a.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(h.contains(QStringLiteral("<td>25 商品25</td>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<td>162.50</td>")));

    ASSERT_TRUE(rpt.exportRtf(dir + QStringLiteral("/a.rtf"), &error));
    QFile rtf(dir + QStringLiteral("/a.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().contains("\\u21830?"));   // 商

    ASSERT_TRUE(rpt.exportXlsx(dir + QStringLiteral("/a.xlsx"), &error)) << error.toStdString();
    EXPECT_GT(QFile(dir + QStringLiteral("/a.xlsx")).size(), 0);

    QStringList jpegs;
    ASSERT_TRUE(rpt.exportJpeg(dir + QStringLiteral("/a.jpg"), &jpegs, &error, 72));
    EXPECT_EQ(jpegs.size(), rpt.prepare().pages.size());
    EXPECT_TRUE(QImage(jpegs.first()).width() > 0);
}

// The table of an HTML export, row by row.
QList<QStringList> htmlTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    QList<QStringList> rows;
    static const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>")), td(QStringLiteral("<td>(.*?)</td>"));
    for (auto r = tr.globalMatch(html); r.hasNext();) {
        QStringList cells;
        for (auto c = td.globalMatch(r.next().captured(1)); c.hasNext();)
            cells << c.next().captured(1);
        rows << cells;
    }
    return rows;
}

// The table of an RTF export, its \uN? escapes read back.
QList<QStringList> rtfTable(const QByteArray& rtf)
{
    QList<QStringList> rows;
    static const QRegularExpression cell(QStringLiteral("\\\\pard\\\\intbl (.*?)\\\\cell ")),
        unicode(QStringLiteral("\\\\u(-?\\d+)\\?"));
    for (const QByteArray& line : rtf.split('\n')) {
        if (!line.endsWith("\\row"))
            continue;
        QStringList cells;
        for (auto c = cell.globalMatch(QString::fromLatin1(line)); c.hasNext();) {
            QString text = c.next().captured(1);
            for (QRegularExpressionMatch m; (m = unicode.match(text)).hasMatch();)
                text.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toShort())));
            cells << text;
        }
        rows << cells;
    }
    return rows;
}

// A report of many pages goes to every table format a page at a time: each
// file holds every row once, in order, and a stopped export leaves nothing
// in place of (or beside) the file asked for.
TEST_F(ReportEngineTest, LongReportsExportEveryRowInOrderAndAStoppedExportLeavesNoFile)
{
    const int n = 1200;
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    const int pages = pageCount(rpt.tmpl(), rpt.datasets(), rpt.variables());
    ASSERT_GT(pages, 100);
    const QString dir = folder();
    QString error;
    QList<int> seen;
    const Report::Progress counted = [&](int done, int total) {
        EXPECT_EQ(total, pages);
        seen << done;
        return true;
    };

    ASSERT_TRUE(rpt.exportHtml(dir + QStringLiteral("/long.html"), &error, counted)) << error.toStdString();
    QList<int> everyPage;
    for (int i = 1; i <= pages; ++i)
        everyPage << i;
    EXPECT_EQ(seen, everyPage);
    const QList<QStringList> table = htmlTable(dir + QStringLiteral("/long.html"));
    // as a grid's export: the title, the page head and the column titles
    // once, the lines in order, each once, then the total; no page numbers
    QStringList firstColumn;
    for (const QStringList& r : table)
        firstColumn << r.value(0);
    ASSERT_EQ(table.size(), 3 + n + 1);
    EXPECT_EQ(firstColumn.mid(0, 3), QStringList({QStringLiteral("采购入库单 岚禾商贸"),
                                                  QStringLiteral("打印：") + Clock::today().toString(QStringLiteral("yyyy-MM-dd")),
                                                  QStringLiteral("商品名称")}));
    for (int i = 1; i <= n; ++i)
        ASSERT_EQ(firstColumn[2 + i], QStringLiteral("%1 商品%1").arg(i));
    EXPECT_EQ(table.last(), (QStringList{QStringLiteral("合计"), QStringLiteral("360300.00")}));

    // the workbook and the RTF hold the same table
    ASSERT_TRUE(rpt.exportXlsx(dir + QStringLiteral("/long.xlsx"), &error, counted)) << error.toStdString();
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(dir + QStringLiteral("/long.xlsx"), &sheet, &error)) << error.toStdString();
    ASSERT_EQ(sheet.rowCount(), table.size());
    for (int r = 0; r < table.size(); ++r)
        for (int c = 0; c < table[r].size(); ++c)
            ASSERT_EQ(sheet.text(r, c), table[r][c]) << r << "," << c;
    EXPECT_EQ(sheet.cell(table.size() - 1, 1).typeId(), QMetaType::Double);

    ASSERT_TRUE(rpt.exportRtf(dir + QStringLiteral("/long.rtf"), &error, counted)) << error.toStdString();
    QFile rtfFile(dir + QStringLiteral("/long.rtf"));
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    const QByteArray rtf = rtfFile.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    EXPECT_EQ(rtfTable(rtf), table);

    // stopped on the third page: the file asked for is as it was, and
    // nothing is left beside it
    using Export = bool (Report::*)(const QString&, QString*, const Report::Progress&) const;
    struct Kind {
        const char* file;
        Export run;
    } kinds[] = {{"stop.xlsx", &Report::exportXlsx}, {"stop.html", &Report::exportHtml}, {"stop.rtf", &Report::exportRtf}};
    const Report::Progress stopAtThree = [](int done, int) { return done < 3; };
    for (const Kind& k : kinds) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(k.file) + (existing ? " over an existing file" : ""));
            QTemporaryDir into;
            const QString path = into.filePath(QString::fromLatin1(k.file));
            if (existing) {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("the export before");
            }
            EXPECT_FALSE((rpt.*k.run)(path, &error, stopAtThree));
            EXPECT_EQ(error, QStringLiteral("报表输出已取消"));
            EXPECT_EQ(QDir(into.path()).entryList(QDir::Files | QDir::Hidden),
                      existing ? QStringList{QString::fromLatin1(k.file)} : QStringList{});
            if (existing) {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), "the export before");
            }
        }
    }
}

// The spreadsheet export makes numbers only of what the template formats as
// numbers: barcodes, codes and model numbers print as they are and stay so.
TEST_F(ReportEngineTest, SpreadsheetExportKeepsPrintedTextsAsTexts)
{
    Template t;
    t.name = QStringLiteral("labels");
    auto textObj = [](double left, const QString& s, const QString& fmt = {}) {
        ReportObject o;
        o.left = left;
        o.width = 30;
        o.text = s;
        o.format = fmt;
        return o;
    };
    Band data{band::MasterData, {}, 6, QStringLiteral("goods"), 1, true, false,
              {textObj(0, QStringLiteral("[goods.\"sptm\"]")), textObj(30, QStringLiteral("[goods.\"gg\"]")),
               textObj(60, QStringLiteral("[goods.\"sn\"]")), textObj(90, QStringLiteral("[goods.\"dj\"]"), QStringLiteral("#,##0.00")),
               textObj(120, QStringLiteral("单价：[goods.\"dj\"]"), QStringLiteral("0.00"))}};
    t.bands = {data};
    db::Dataset goods;
    fill(goods, {QStringLiteral("sptm"), QStringLiteral("gg"), QStringLiteral("sn"), QStringLiteral("dj")},
         {{QStringLiteral("69012345678901234"), QStringLiteral("1E3"), QStringLiteral("00012"), 1234.5}});
    Report r;
    r.setTemplate(t);
    r.setDataset(QStringLiteral("goods"), &goods);

    // From the preview's button, under a name typed with the old extension.
    ui->fileNames.enqueue(folder() + QStringLiteral("/标签.xls"));
    ui->onModal = [](QWidget* w) {
        qobject_cast<PreviewWindow*>(w)->btnXlsx->click();
        return 1;
    };
    r.showPreview();
    const QString written = folder() + QStringLiteral("/标签.xlsx");
    office::Sheet s;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(written, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.cell(0, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(s.cell(0, 0).toString(), "69012345678901234");
    EXPECT_EQ(s.cell(0, 1).toString(), "1E3");
    EXPECT_EQ(s.cell(0, 2).toString(), "00012");
    EXPECT_EQ(s.cell(0, 3).typeId(), QMetaType::Double);
    EXPECT_EQ(s.cell(0, 3).toDouble(), 1234.5);
    EXPECT_EQ(s.text(0, 3), "1,234.50");
    EXPECT_EQ(s.cell(0, 4).toString(), QStringLiteral("单价：1234.50"));
}

TEST_F(ReportEngineTest, PreviewShowsModallyAndExportsFromItsButtons)
{
    ui->fileNames.enqueue(folder() + QStringLiteral("/from-preview.pdf"));
    ui->fileNames.enqueue(QString());   // the second export is cancelled
    int pages = 0;
    ui->onModal = [&](QWidget* w) {
        auto* pv = qobject_cast<PreviewWindow*>(w);
        EXPECT_NE(pv, nullptr);
        pages = pv->pageCount();
        pv->btnPdf->click();
        pv->btnHtml->click();
        return 1;
    };
    rpt.showPreview();
    EXPECT_EQ(ui->modalShown, QStringList{QStringLiteral("report::PreviewWindow")});
    EXPECT_GE(pages, 3);
    EXPECT_GT(QFile(folder() + QStringLiteral("/from-preview.pdf")).size(), 0);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// The preview's 导出Excel behaves as the lists' 导出: it says where the
// workbook went, and its columns are as wide as on the page.
TEST_F(ReportEngineTest, PreviewSpreadsheetExportSaysWhereAndKeepsThePagesWidths)
{
    const QString chosen = folder() + QStringLiteral("/明细.xls");
    const QString written = folder() + QStringLiteral("/明细.xlsx");
    ui->fileNames.enqueue(chosen);
    ui->onModal = [](QWidget* w) {
        qobject_cast<PreviewWindow*>(w)->btnXlsx->click();
        return 1;
    };
    rpt.showPreview();
    EXPECT_EQ(ui->lastText(), QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(written));
    EXPECT_FALSE(QFile::exists(chosen));

    // the grid's columns: 商品名称 30 mm, 数量 from 30 mm to the right margin
    const QByteArray sheet = reporttest::zipEntry(written, "xl/worksheets/sheet1.xml");
    QList<double> widths;   // in pixels, as the workbook's character widths stand for them
    const QRegularExpression col(QStringLiteral("<col [^>]*width=\"([0-9.]+)\""));
    for (auto m = col.globalMatch(QString::fromUtf8(sheet)); m.hasNext();)
        widths << m.next().captured(1).toDouble() * 7 + 5;
    ASSERT_EQ(widths.size(), 2);
    const PageSetup& page = rpt.tmpl().page;
    const double ratio = (page.width - page.marginRight - page.marginLeft - 30) / 30;
    EXPECT_NEAR(widths[1] / widths[0], ratio, ratio * 0.05);   // Excel keeps widths in characters
}

// A preview of thousands of pages shows them all: the first on opening,
// the last at the end of the scroll bar, page after page between.
TEST_F(ReportEngineTest, PreviewOfThousandsOfPagesShowsThemToTheLast)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 20000; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    PreviewWindow w(&rpt);
    ASSERT_GT(w.pageCount(), 2000);
    w.resize(900, 600);
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QScrollBar* bar = w.scrollArea()->verticalScrollBar();
    // the share of the view that is paper
    const auto paper = [&w] {
        const QImage shot = w.scrollArea()->viewport()->grab().toImage();
        qint64 white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                white += shot.pixel(x, y) == qRgb(255, 255, 255);
        return double(white) / (shot.width() * shot.height());
    };
    const struct {
        const char* where;
        double at;   // of the scroll bar's range
    } places[] = {{"first page", 0}, {"middle", 0.5}, {"last page", 1}};
    for (const auto& c : places) {
        SCOPED_TRACE(c.where);
        bar->setValue(int(bar->maximum() * c.at));
        EXPECT_GT(paper(), 0.5);
    }
}

// A long preview is paged with 首页/上页/下页/末页 and with Home, PgUp, PgDn
// and End, from the buttons as from the pages: the view shows the page
// asked for, and a move past either end stays there.
TEST_F(ReportEngineTest, PreviewPagesWithItsButtonsAndKeys)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 5000; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    PreviewWindow w(&rpt);
    w.resize(900, 600);
    clerk::showActive(&w);
    const int last = w.pageCount() - 1;
    ASSERT_GT(last, 100);
    const auto key = [](Qt::Key k) { return [k] { clerk::press(k); }; };
    const auto click = [](QPushButton* b) { return [b] { b->click(); }; };
    const struct {
        const char* what;
        std::function<void()> act;
        int page;
    } steps[] = {
        {"End", key(Qt::Key_End), last},
        {"PgUp", key(Qt::Key_PageUp), last - 1},
        {"PgDn", key(Qt::Key_PageDown), last},
        {"PgDn on the last page", key(Qt::Key_PageDown), last},
        {"Home", key(Qt::Key_Home), 0},
        {"PgUp on the first page", key(Qt::Key_PageUp), 0},
        {"PgDn", key(Qt::Key_PageDown), 1},
        {"末页", click(w.btnLast), last},
        {"上页", click(w.btnPrior), last - 1},
        {"下页", click(w.btnNext), last},
        {"首页", click(w.btnFirst), 0},
        {"下页", click(w.btnNext), 1},
        {"上页", click(w.btnPrior), 0},
    };
    w.scrollArea()->setFocus();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.currentPage(), step.page);
        // at its top, unless the view is at the end of the last page
        const QScrollBar* bar = w.scrollArea()->verticalScrollBar();
        EXPECT_EQ(bar->value() < bar->maximum() ? w.shownPages().value(0) : w.shownPages().last(), step.page);
        EXPECT_EQ(w.lPages->text(), QStringLiteral("第 %1/%2 页").arg(step.page + 1).arg(last + 1));
        EXPECT_EQ(w.btnNext->isEnabled(), step.page < last);
        EXPECT_EQ(w.btnPrior->isEnabled(), step.page > 0);
    }
    // the last page is the report's end: its last line and the total
    w.showPage(last);
    const QStringList end = textsOf(layOutPage(rpt.tmpl(), rpt.datasets(), rpt.variables(), w.pageCount(), last));
    EXPECT_TRUE(end.contains(QStringLiteral("合计")));
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        w.grab().save(shots + QStringLiteral("/preview_last_page.png"));
    }
}

// A page is laid out from where the page before it begins, as the count of
// the pages found it: the rows before are not read again, and the page is
// the one the whole report prints, also where the totals take the last row
// onto a page of their own; an aggregate is worked out once.
TEST_F(ReportEngineTest, APageIsLaidOutFromWhereThePageBeforeItBegins)
{
    const Template t = gridTemplate();
    // 8 rows on the first page, 10 on each after: 1008 fill their pages and
    // the totals carry the last row onto one more
    for (const int rows : {1005, 1008, 1010}) {
        SCOPED_TRACE(rows);
        QVector<QVector<QVariant>> data;
        double sum = 0;
        for (int i = 1; i <= rows; ++i) {
            data.append({QStringLiteral("商品%1").arg(i), double(i)});
            sum += i;
        }
        fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, data);
        const Datasets ds{{QStringLiteral("lines"), &lines}};
        PageMemo memo;
        const int pages = pageCount(t, ds, rpt.variables(), nullptr, &memo);
        // the totals carried onto a page of their own begin on the page before
        ASSERT_GE(memo.starts.size(), pages - 1);
        QVector<QStringList> printed;
        layOutPages(t, ds, rpt.variables(), pages, [&](int, PreparedPage& p) {
            printed << textsOf(p);
            return true;
        });
        ASSERT_EQ(printed.size(), pages);
        for (const int page : {pages - 1, 0, 1, pages / 2, pages - 2, pages - 1}) {
            SCOPED_TRACE(page);
            const qint64 before = memo.rowsTaken;
            const std::optional<PreparedPage> laid = layOutPage(t, ds, rpt.variables(), pages, page, memo);
            ASSERT_TRUE(laid);
            EXPECT_EQ(textsOf(*laid), printed[page]);
            // the page and the one before it, and the row that ends it
            EXPECT_LE(memo.rowsTaken - before, 21);
        }
        EXPECT_TRUE(printed.last().contains(QString::number(sum, 'f', 2)));
        EXPECT_EQ(printed.last().contains(QStringLiteral("%1 商品%1").arg(rows)), true);
        EXPECT_EQ(memo.aggregates.size(), 1) << "the total worked out once";

        // stopped while the rows are read: nothing is answered, and the
        // next look lays the page out whole
        int ticks = 0;
        PageMemo fresh;
        pageCount(t, ds, rpt.variables(), nullptr, &fresh);
        EXPECT_FALSE(layOutPage(t, ds, rpt.variables(), pages, pages - 1, fresh, [&] { return ++ticks < 5; }));
        EXPECT_TRUE(fresh.aggregates.isEmpty()) << "a total from some of the rows is not kept";
        const std::optional<PreparedPage> again = layOutPage(t, ds, rpt.variables(), pages, pages - 1, fresh);
        ASSERT_TRUE(again);
        EXPECT_EQ(textsOf(*again), printed.last());
    }
}

// A total over a long list that the list's footer had worked out already
// is taken as it is: the last page reads its own rows alone.
TEST_F(ReportEngineTest, TheLastPageTakesATotalTheListHasWithoutReadingItsRows)
{
    db::Connection conn;
    conn.open(file("lines.db"));
    conn.exec("create table lines (id integer primary key, g_name text, sl real)");
    conn.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
              "insert into lines (g_name, sl) select '商品' || i, i / 2.0 from n");
    // a list longer than the rows it reads at once
    struct PageSize {
        int was = db::Dataset::defaultPageSize();
        PageSize() { db::Dataset::setDefaultPageSize(50); }
        ~PageSize() { db::Dataset::setDefaultPageSize(was); }
    } pageSize;
    db::Dataset paged(&conn, QStringLiteral("lines"));
    paged.setSql("select g_name, sl from lines order by id");
    const Template t = gridTemplate();
    const Datasets ds{{QStringLiteral("lines"), &paged}};
    const struct {
        const char* name;
        bool footerAsked;   // the grid's footer asked for the total first
        bool rowsRead;      // the last page reads the whole list for it
    } cases[] = {{"total known", true, false}, {"total not known", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paged.open();
        if (c.footerAsked)
            EXPECT_DOUBLE_EQ(paged.sum(QStringLiteral("sl")), 62625);
        EXPECT_EQ(paged.sumKnown(QStringLiteral("sl")), c.footerAsked);
        PageMemo memo;
        const int pages = pageCount(t, ds, rpt.variables(), nullptr, &memo);
        int ticks = 0;
        const std::optional<PreparedPage> last =
            layOutPage(t, ds, rpt.variables(), pages, pages - 1, memo, [&] { return ++ticks > 0; });
        ASSERT_TRUE(last);
        EXPECT_TRUE(textsOf(*last).contains(QStringLiteral("62625.00")));
        EXPECT_EQ(ticks >= 500, c.rowsRead) << ticks;
    }
}

// The last page of a long preview: End lays out only the pages it shows,
// from where they begin; where that takes a moment a box with 取消 shows,
// and 取消 leaves the view where it was. Every page shows the one moment
// the preview opened at, as its print does.
TEST_F(ReportEngineTest, TheLastPageOfALongPreviewOffersToStopAndShowsOneMoment)
{
    Template t = gridTemplate();
    t.bands[1].objects[0].text = QStringLiteral("打印时间：[Date] [Time]");
    rpt.setTemplate(t);
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    const QDateTime opened(QDate(2026, 3, 15), QTime(9, 53, 9));
    Clock::setFixed(opened);
    auto w = std::make_unique<PreviewWindow>(&rpt);
    w->resize(900, 600);
    clerk::showActive(w.get());
    const int last = w->pageCount() - 1;
    ASSERT_GT(last, 100);
    Clock::setFixed(opened.addSecs(21));   // the clerk reads for a while
    w->scrollArea()->setFocus();
    {
        clerk::ProgressBox box(true);
        clerk::press(Qt::Key_End);
        EXPECT_TRUE(box.shown());
        EXPECT_EQ(box.button(), QStringLiteral("取消"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w->currentPage(), 0) << "取消 leaves the view where it was";
    EXPECT_EQ(w->lPages->text(), QStringLiteral("第 1/%1 页").arg(last + 1));
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) << "the box is gone";
    {
        clerk::ProgressBox box(false);
        clerk::press(Qt::Key_End);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w->currentPage(), last);
    EXPECT_LT(w->memo().rowsTaken, 100) << "the pages before were laid out again";
    // the page shown is the page the whole report prints
    const PreparedReport whole = rpt.prepare();
    ASSERT_EQ(whole.pages.size(), last + 1);
    QImage printed(w->pageSize(), QImage::Format_RGB32);
    printed.fill(Qt::white);
    QPainter p(&printed);
    renderPage(p, whole.pages.last(), 96 * w->zoom(), 96 * w->zoom());
    p.end();
    EXPECT_EQ(w->pageImage(last), printed);
    const QString moment = QStringLiteral("打印时间：2026-03-15 09:53:09");
    EXPECT_TRUE(textsOf(whole.pages.first()).contains(moment));
    EXPECT_TRUE(textsOf(whole.pages.last()).contains(moment));
    w.reset();
    EXPECT_TRUE(textsOf(rpt.prepare().pages.first()).contains(QStringLiteral("打印时间：2026-03-15 09:53:30")))
        << "closed, the preview leaves the clock to the next print";
}

// The scroll bar dragged far into a long preview: the pages it brings into
// view are laid out after the paint, not in it, once the clerk lets go
// (a box while he drags would take the mouse from the bar), with the box
// and 取消; 取消 takes the view back where it was.
TEST_F(ReportEngineTest, ADragIntoALongPreviewLaysItsPagesOutWithTheBox)
{
    rpt.setTemplate(gridTemplate());
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), double(i) / 2});
    fill(lines, {QStringLiteral("g_name"), QStringLiteral("sl")}, rows);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "取消" : "laid out");
        auto w = std::make_unique<PreviewWindow>(&rpt);
        w->resize(900, 600);
        clerk::showActive(w.get());
        ASSERT_GT(w->pageCount(), 100);
        QScrollBar* bar = w->scrollArea()->verticalScrollBar();
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.subControls = QStyle::SC_All;
        const QPoint handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
        const QPoint middle(handle.x(), bar->height() / 2);
        clerk::ProgressBox box(cancel);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle);
        QTest::mouseMove(bar, (handle + middle) / 2);
        QTest::qWait(100);   // the paints and timers of a drag under way
        EXPECT_FALSE(box.shown()) << "no box while the slider is held";
        QTest::mouseMove(bar, middle);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
        QTRY_VERIFY(box.shown());
        EXPECT_EQ(box.button(), QStringLiteral("取消"));
        QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == w.get());
        QCoreApplication::processEvents();
        if (cancel) {
            EXPECT_EQ(w->currentPage(), 0) << "取消 leaves the view where it was";
            continue;
        }
        EXPECT_GT(w->currentPage(), w->pageCount() * 2 / 5) << "where the clerk let go";
        for (const int page : w->shownPages())
            EXPECT_TRUE(w->drawn(page)) << page;
    }
}

// The preview opens at page width, also for a landscape page wider than
// its window, and offers the whole page, the page width and 100 %.
TEST_F(ReportEngineTest, PreviewOpensAtPageWidthWithTheUsualZoomSteps)
{
    Template wide = gridTemplate();
    wide.page.width = 297;
    wide.page.height = 210;
    rpt.setTemplate(wide);
    PreviewWindow w(&rpt);
    // the scroll area settles after the pages' layout
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    w.resize(900, 600);
    w.show();
    settle();
    const auto fits = [&w] {
        const QSize room = w.scrollArea()->viewport()->size();
        return std::pair{w.pageSize().width() <= room.width() && w.pageSize().width() > room.width() * 0.85,
                         w.pageSize().height() <= room.height()};
    };
    EXPECT_EQ(w.fitted(), PreviewWindow::Fit::PageWidth);
    EXPECT_TRUE(fits().first) << w.pageSize().width() << " in " << w.scrollArea()->viewport()->width();
    EXPECT_FALSE(w.scrollArea()->horizontalScrollBar()->isVisible());
    // the page width follows the window
    w.resize(1100, 600);
    settle();
    EXPECT_TRUE(fits().first);

    EXPECT_TRUE(w.scrollArea()->verticalScrollBar()->isVisible());   // the page is taller than the window
    w.btnWholePage->click();
    settle();
    EXPECT_TRUE(fits().second);
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        w.grab().save(shots + QStringLiteral("/preview_whole_page.png"));
    }
    EXPECT_LE(w.pageSize().width(), w.scrollArea()->viewport()->width());

    w.btnActualSize->click();
    EXPECT_EQ(w.zoom(), 1.0);
    EXPECT_EQ(w.fitted(), PreviewWindow::Fit::None);
    w.btnZoomIn->click();
    EXPECT_EQ(w.zoom(), 1.25);
    w.resize(1000, 600);   // a chosen zoom stays
    settle();
    EXPECT_EQ(w.zoom(), 1.25);
    w.btnPageWidth->click();
    settle();
    EXPECT_TRUE(fits().first);
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        w.grab().save(shots + QStringLiteral("/preview_page_width.png"));
    }
}

TEST_F(ReportEngineTest, LabelsRunSideBySide)
{
    Template t;
    ReportObject o;
    o.text = QStringLiteral("[lines.\"g_name\"]");
    t.bands = {Band{band::MasterData, {}, 30, QStringLiteral("lines"), 3, true, false, {o}}};
    rpt.setTemplate(t);
    const PreparedReport r = rpt.prepare();
    const auto& items = r.pages[0].items;
    ASSERT_GE(items.size(), 4);
    EXPECT_DOUBLE_EQ(items[0].top, items[2].top);
    EXPECT_GT(items[1].left, items[0].left);
    EXPECT_GT(items[3].top, items[0].top);
    EXPECT_DOUBLE_EQ(items[3].left, items[0].left);
}

}  // namespace
