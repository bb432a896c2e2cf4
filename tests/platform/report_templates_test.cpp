#include "platform/report/report.h"
#include "report_support.h"
#include "shell/designer.h"
#include "support/programfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <map>

using namespace report;
using reporttest::fill;
using reporttest::textsOf;

namespace {

// One dataset that carries the columns every shipped template reads, with
// enough rows to spill over pages.
void fillLines(db::Dataset& ds, int rows)
{
    const QStringList names = {
        "gl_djh", "g_sn", "g_name", "gg_name", "dw_name", "gc_name", "g_sptm", "tm_code", "company", "g_sj", "g_jj",
        "g_kc", "jh_sl", "jh_dj", "jh_zje", "th_sl", "th_dj", "th_zje", "ls_sl", "ls_dj", "ls_dzl", "sj", "ls_zje",
        "sc_sl", "sc_dj", "sc_zje", "ly_sl", "ly_dj", "ly_zje", "db_sl", "db_dj", "db_sj", "db_zje", "kc_sl",
        "pd_sl", "cysl", "pd_dj", "pd_zje", "sl", "dj", "zje", "dnote", "t_ph", "gl_kdrq", "ghs_name", "gl_dj",
        "gl_sl", "gl_zje", "k_yfje", "kh_name", "u_name", "k_rq"};
    QVector<QVector<QVariant>> data;
    for (int i = 1; i <= rows; ++i) {
        QVector<QVariant> r;
        for (const QString& n : names) {
            if (n == u"gl_djh") r << QStringLiteral("CJ2603150000%1").arg(i % 3 + 1);
            else if (n == u"g_sn") r << QStringLiteral("%1").arg(1000 + i, 8, 10, QLatin1Char('0'));
            else if (n == u"g_name") r << QStringLiteral("不锈钢六角螺栓 M%1×40").arg(i);
            else if (n == u"gg_name") r << QStringLiteral("%1号").arg(i % 5 + 1);
            else if (n == u"dw_name") r << QStringLiteral("盒");
            else if (n == u"g_sptm" || n == u"tm_code") r << QStringLiteral("690123456789%1").arg(i % 10);
            else if (n.endsWith(u"_name") || n == u"company" || n == u"dnote" || n == u"t_ph") r << QStringLiteral("华东五金");
            else if (n.endsWith(u"rq")) r << QStringLiteral("2026-03-15");
            else if (n.endsWith(u"dzl")) r << 0.95;
            else r << double(i * 3 + 0.5);
        }
        data << r;
    }
    fill(ds, names, data);
}

class ShippedTemplatesTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        fillLines(lines, 40);
    }
    void offer(Report& r)
    {
        for (const QString& ds : r.tmpl().datasetNames())
            r.setDataset(ds, &lines);
        const char* vars[][2] = {
            {"comName", "岚禾商贸有限公司"}, {"comTele", "0571-88886666"}, {"comAddress", "杭州市西湖区文三路 88 号"},
            {"comLxr", "王经理"}, {"ckName", "主仓库"}, {"jhDate", "2026-03-15"}, {"uName", "李明"},
            {"aName", "系统管理员"}, {"checker", "张华"}, {"Note", "货到付款"}, {"gldjh2", "YS-0091"},
            {"ghsName", "宁波华东五金制品有限公司"}, {"ghsLxr", "陈先生"}, {"ghsTele", "0574-87654321"},
            {"khName", "杭州永盛建材商行"}, {"khLxr", "刘女士"}, {"khTele", "13800000000"}, {"khAddress", "杭州市"},
            {"xxyf", "1234.5"}, {"xxsf", "1000"}, {"xxyh", "0"}, {"khqk", "500"}, {"ljqkje", "734.5"},
            {"yf", "壹仟贰佰叁拾肆元伍角"}, {"sf", "壹仟元整"}, {"ckOut", "主仓库"}, {"ckIn", "二号仓库"},
            {"deName", "生产一部"}, {"chkrq", "2026-03-15"}, {"dNote", "破损"}, {"title", "商品报损单"},
            {"bTitle", "所有客户销售单据"}, {"date1", "2026-03-01"}, {"date2", "2026-03-15"},
            {"goodsclass", "全部类别"}, {"ysyfje", "2000"}};
        for (const auto& v : vars)
            r.setVariable(QString::fromUtf8(v[0]), QStringLiteral("'") + QString::fromUtf8(v[1]) + u'\'');
    }
    db::Dataset lines;
};

TEST_F(ShippedTemplatesTest, EveryTemplateNameIsShippedLoadsAndPrintsToPdf)
{
    const QDir dir(reporttest::shippedReportDir());
    QStringList names;
    for (const auto& g : TF_Bbsj::groups())
        for (const auto& e : g.entries)
            names << QString::fromLatin1(e.file);
    // printed by windows outside the designer's list
    names << QStringLiteral("txm.fr3") << QStringLiteral("sjtxkc.fr3") << QStringLiteral("bmbfd.fr3")
          << QStringLiteral("bmbfd2.fr3") << QStringLiteral("wxcx.fr3");
    EXPECT_EQ(names.size(), 107);
    EXPECT_EQ(dir.entryList({QStringLiteral("*.fr3")}).size(), names.size());

    const QString look = qEnvironmentVariable("JXC_REPORT_LOOK_DIR");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        Report r;
        ASSERT_TRUE(r.loadFromFile(dir.filePath(name)));
        ASSERT_FALSE(r.tmpl().datasetNames().isEmpty());
        offer(r);
        const PreparedReport p = r.prepare();
        QStringList all;
        for (const auto& pg : p.pages)
            all += textsOf(pg);
        // every expression was understood: nothing in brackets is left
        for (const QString& t : all)
            EXPECT_FALSE(t.contains(u'[')) << t.toStdString();
        QString error;
        const QString pdf = (look.isEmpty() ? folder() : look) + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".pdf");
        ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
    }
}

const QString kLongName = QStringLiteral("上海浦东新区张江高科技园区不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装（镀锌）店");

// A field or variable that holds a name or a remark (else a figure).
bool wordy(const QString& name)
{
    const QString n = name.toLower();
    return n.endsWith(QStringLiteral("name")) || n.contains(QStringLiteral("note")) ||
           n.contains(QStringLiteral("address")) || n == u"t_ph" || n == u"title" || n == u"btitle";
}

// The fields a template reads, by dataset.
QMap<QString, QStringList> fieldsOf(const Report& r)
{
    static const QRegularExpression fieldRef(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"([^\"]+)\""));
    QMap<QString, QStringList> fields;
    for (const Band& b : r.tmpl().bands)
        for (const ReportObject& o : b.objects)
            for (auto m = fieldRef.globalMatch(o.text); m.hasNext();) {
                const auto hit = m.next();
                if (!fields[hit.captured(1)].contains(hit.captured(2)))
                    fields[hit.captured(1)] << hit.captured(2);
            }
    return fields;
}

// One row in each dataset the template reads (a footer's total is the
// figure again), each field's value as value(field), kept in data; the
// variables no dataset gives get a long name or figureText.
void offerOneRow(Report& r, std::map<QString, db::Dataset>& data, const std::function<QVariant(const QString&)>& value,
                 const QString& figureText)
{
    const QMap<QString, QStringList> fields = fieldsOf(r);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QVector<QVariant> row;
        for (const QString& f : it.value())
            row << value(f);
        fill(data[it.key()], it.value(), {row});
        r.setDataset(it.key(), &data[it.key()]);
    }
    for (const QString& v : r.prepare().unknownFields)
        r.setVariable(v, QStringLiteral("'") + (wordy(v) ? kLongName : figureText) + u'\'');
}

// Every shipped template filled with the largest figures the book keeps and
// long names: no text is cut at its cell's edge or drawn in part. A name
// or remark wraps onto more lines (its row grows) and prints at three
// quarters of its size at least; a figure stays on its line, shrunk no
// further than it still reads.
TEST_F(ShippedTemplatesTest, LargestFiguresAndLongNamesShowWhole)
{
    const double largest = -999999999999.99;   // the book's largest, its sign too
    const QString largestText = QStringLiteral("-999,999,999,999.99");
    const QDir dir(reporttest::shippedReportDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")})) {
        SCOPED_TRACE(name.toStdString());
        Report r;
        ASSERT_TRUE(r.loadFromFile(dir.filePath(name)));
        // names and remarks long, every other field the largest figure
        std::map<QString, db::Dataset> data;
        offerOneRow(r, data, [&](const QString& f) { return wordy(f) ? QVariant(kLongName) : QVariant(largest); },
                    largestText);
        // labels side by side keep the size of the sticker: their names shrink
        const bool labels = std::any_of(r.tmpl().bands.begin(), r.tmpl().bands.end(),
                                        [](const Band& b) { return b.columns > 1; });
        const PreparedReport p = r.prepare();
        ASSERT_FALSE(p.pages.isEmpty());
        for (const PreparedPage& page : p.pages)
            for (const ReportObject& o : page.items) {
                if (o.kind != ObjectKind::Text || o.text.isEmpty())
                    continue;
                const double scale = shownScale(o);
                EXPECT_GT(scale, 0) << o.text.toStdString() << " cut in a cell of " << o.width << " mm";
                if (o.text.contains(kLongName) && !labels) {
                    EXPECT_GE(scale, 0.74) << o.text.toStdString() << " shrunk in a cell of " << o.width << " mm";
                } else if (o.text.contains(largestText)) {
                    EXPECT_GE(scale, 0.5) << o.text.toStdString() << " shrunk in a cell of " << o.width << " mm";
                }
            }
    }
}

// A total of quantities prints as the lists' footers show it, with
// thousands separators, beside a goods name that keeps its room: a name of
// thirteen characters prints at full size, and so does a total whose figure
// fits; a large one (eight digits before the point) prints smaller only
// where its column has not the room, and still reads.
TEST_F(ShippedTemplatesTest, QuantityTotalsPrintWithThousandsSeparatorsBesideWholeGoodsNames)
{
    const QString goodsName = QStringLiteral("不锈钢内六角圆柱头螺钉套装");
    ASSERT_EQ(goodsName.size(), 13);
    const struct {
        double quantity;
        const char* total;
        double least;   // the smallest scale it may print at
    } figures[] = {{1234, "1,234.00", 1}, {12345678.9, "12,345,678.90", 0.75}};
    const QString look = qEnvironmentVariable("JXC_REPORT_LOOK_DIR");
    const QDir dir(reporttest::shippedReportDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")})) {
        SCOPED_TRACE(name.toStdString());
        Report r;
        ASSERT_TRUE(r.loadFromFile(dir.filePath(name)));
        // the quantities are what cells in the quantity formats print
        static const QRegularExpression field(QStringLiteral("\"([^\"]+)\""));
        QSet<QString> quantities;
        int totals = 0;
        for (const Band& b : r.tmpl().bands)
            for (const ReportObject& o : b.objects) {
                if (o.format != u"qty" && o.format != u"qtytotal")
                    continue;
                const bool summed = o.text.contains(QStringLiteral("SUM("), Qt::CaseInsensitive);
                EXPECT_EQ(o.format, summed ? u"qtytotal" : u"qty") << o.text.toStdString();
                totals += summed;
                for (auto m = field.globalMatch(o.text); m.hasNext();)
                    quantities.insert(m.next().captured(1));
            }
        if (totals == 0)
            continue;
        // the goods name's cell as the template draws it: the name is to
        // print on its one line, the row not grown for it
        double nameHeight = 0;
        for (const Band& b : r.tmpl().bands)
            for (const ReportObject& o : b.objects)
                if (o.text.contains(QStringLiteral("\"g_name\"")))
                    nameHeight = o.height;
        for (const auto& figure : figures) {
            const QString total = QString::fromUtf8(figure.total);
            SCOPED_TRACE(figure.total);
            std::map<QString, db::Dataset> data;
            offerOneRow(r, data,
                        [&](const QString& f) {
                            if (f == u"g_name")
                                return QVariant(goodsName);
                            if (wordy(f))
                                return QVariant(QStringLiteral("华东五金"));
                            return QVariant(quantities.contains(f) ? figure.quantity : 1.0);
                        },
                        QStringLiteral("1"));
            const PreparedReport p = r.prepare();
            int printed = 0;
            int names = 0;
            for (const PreparedPage& page : p.pages)
                for (const ReportObject& o : page.items) {
                    if (o.kind != ObjectKind::Text)
                        continue;
                    if (o.text == total) {
                        ++printed;
                        EXPECT_GE(shownScale(o), figure.least) << "a total shrunk in a cell of " << o.width << " mm";
                    } else if (o.text == goodsName) {
                        ++names;
                        EXPECT_EQ(shownScale(o), 1) << "a name shrunk in a cell of " << o.width << " mm";
                        EXPECT_EQ(o.height, nameHeight) << "a name wrapped in a cell of " << o.width << " mm";
                    }
                }
            EXPECT_GE(printed, totals) << "quantity totals printed with thousands separators";
            EXPECT_EQ(names > 0, nameHeight > 0);
            if (!look.isEmpty() && figure.least < 1) {
                QString error;
                EXPECT_TRUE(r.exportPdf(look + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral("_totals.pdf"),
                                        &error))
                    << error.toStdString();
            }
        }
    }
}

TEST_F(ShippedTemplatesTest, PurchaseReceiptRepeatsItsHeadAndTotalsTheLines)
{
    Report r;
    ASSERT_TRUE(r.loadFromFile(QDir(reporttest::shippedReportDir()).filePath(QStringLiteral("cgjh.fr3"))));
    offer(r);
    const PreparedReport p = r.prepare();
    ASSERT_GE(p.pages.size(), 2);
    for (const auto& pg : p.pages) {
        const QStringList t = textsOf(pg);
        EXPECT_TRUE(t.contains(QStringLiteral("采购入库单")));
        EXPECT_TRUE(t.contains(QStringLiteral("商品名称")));
        EXPECT_TRUE(t.contains(QStringLiteral("供货商：宁波华东五金制品有限公司")));
    }
    const QStringList last = textsOf(p.pages.last());
    double qty = 0;
    for (int row = 0; row < lines.rawRowCount(); ++row)
        qty += lines.value(row, lines.fieldIndex(QStringLiteral("jh_sl"))).toDouble();
    // as the lists' footers show a total of quantities (every field of the
    // lines holds the same figures: the amounts' total is the same text)
    EXPECT_EQ(qty, 2480);
    EXPECT_EQ(last.count(QStringLiteral("2,480.00")), 2) << last.join('|').toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("合计金额（大写）：壹仟贰佰叁拾肆元伍角")));
}

}  // namespace

namespace {

// The variables that a document's window sets, per template: the print
// reads the head only through these, so a template that reads any other
// prints it empty on every document.
TEST(ShippedDocumentTemplates, ReadOnlyTheVariablesTheirDocumentSets)
{
    const QStringList company = {"comName", "comTele", "comLxr", "comAddress"};
    const QStringList purchase = company + QStringList{"ckName", "jhDate", "uName", "Note", "checker", "ghsName",
                                                       "ghsLxr", "ghsTele", "ghsAddress", "yf", "sf"};
    const QStringList receipt = purchase + QStringList{"gldjh2", "xxyh", "xxyf", "xxsf", "aName"};
    const QStringList sale = company + QStringList{"ckName", "jhDate", "uName", "Note", "checker", "khBh", "khName",
                                                   "khLxr", "khTele", "khAddress", "khNote", "khqk", "ljqkje", "yf",
                                                   "sf"};
    const QStringList sold = sale + QStringList{"gldjh2", "xxyh", "xxyf", "xxsf", "aName"};
    const QStringList production = QStringList{"comName", "comTele", "comAddress", "ckName", "jhDate", "uName",
                                               "Note", "checker", "chkrq", "deName"};
    const QStringList department = production + QStringList{"comLxr"};
    const QStringList transfer = company + QStringList{"jhDate", "uName", "Note", "yf", "ckOut", "ckIn"};
    const QStringList stocktake = company + QStringList{"ckName", "jhDate", "Note"};
    const QStringList loss = company + QStringList{"ckName", "jhDate", "uName", "dNote", "aName", "title"};
    const struct {
        const char* file;
        QStringList variables;
    } cases[] = {
        {"cgjh.fr3", receipt},     {"cgjh2.fr3", receipt},    {"cgth.fr3", purchase},   {"cgth2.fr3", purchase},
        {"spxs.fr3", sold},        {"spxs4.fr3", sold},       {"xsth.fr3", sale},       {"xsth4.fr3", sale},
        {"scrkd.fr3", production}, {"scrkd2.fr3", production}, {"sctkd.fr3", production}, {"sctkd2.fr3", production},
        {"bmlyd.fr3", department}, {"bmlyd2.fr3", department}, {"bmthd.fr3", department}, {"bmthd2.fr3", department},
        {"kcdbd.fr3", transfer},   {"kcdbd2.fr3", transfer},  {"kcpdd.fr3", stocktake}, {"bsby.fr3", loss},
        {"bsby2.fr3", loss},
    };
    // a bracket that holds a plain name (no dataset, no call) is a variable
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Report r;
        ASSERT_TRUE(r.loadFromFile(QDir(reporttest::shippedReportDir()).filePath(QString::fromLatin1(c.file))));
        QStringList read;
        for (const Band& b : r.tmpl().bands)
            for (const ReportObject& o : b.objects)
                for (auto m = variable.globalMatch(o.text); m.hasNext();)
                    read << m.next().captured(1);
        EXPECT_FALSE(read.isEmpty());
        for (const QString& v : read)
            EXPECT_TRUE(c.variables.contains(v)) << v.toStdString() << " is never set for this document";
    }
}

}  // namespace
