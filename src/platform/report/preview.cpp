#include "platform/report/preview.h"

#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace report {

// The pages one under the other, each laid out and drawn when it comes into
// view, so a preview of thousands of pages holds only the few images it
// shows. One area painting what is in view rather than a widget per page
// in a layout: a layout stops at some 500,000 pixels (about 340 pages at
// the page width), and a widget's height at some 16 million.
class PagesArea : public QAbstractScrollArea {
public:
    static constexpr int kMargin = 9;   // around the pages
    static constexpr int kGap = 6;      // between two pages

    explicit PagesArea(const PreviewWindow* w) : m_w(w)
    {
        setBackgroundRole(QPalette::Dark);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setSingleStep(20);
    }
    int stride() const { return m_w->pageSize().height() + 2 + kGap; }
    // the page whose top is nearest the view's top; the last once the end is in view
    int pageAtTop() const
    {
        const QScrollBar* bar = verticalScrollBar();
        if (m_w->pageCount() > 0 && bar->value() >= bar->maximum() && bar->maximum() > 0)
            return m_w->pageCount() - 1;
        return std::clamp(int((qint64(bar->value()) + stride() / 2) / stride()), 0, std::max(m_w->pageCount() - 1, 0));
    }
    // the page's top just below the view's, the page before out of view
    void scrollToPage(int page) { verticalScrollBar()->setValue(valueFor(page)); }
    // where the view stands with the page at its top
    int valueFor(int page) const
    {
        const qint64 top = kMargin - kGap / 2 + qint64(page) * stride();
        return int(std::min<qint64>(page == 0 ? 0 : std::min<qint64>(top, verticalScrollBar()->maximum()), INT_MAX));
    }
    QList<int> pagesInView() const { return pagesInView(verticalScrollBar()->value()); }
    QList<int> pagesInView(qint64 top) const
    {
        QList<int> out;
        for (int page = int(std::max<qint64>(0, (top - kMargin) / stride())); page < m_w->pageCount(); ++page) {
            const qint64 y = kMargin + qint64(page) * stride() - top;
            if (y >= viewport()->height())
                break;
            if (y + stride() - kGap > 0)
                out << page;
        }
        return out;
    }
    // the pages' count or size changed
    void relayout()
    {
        const QSize frame = m_w->pageSize() + QSize(2, 2);
        const int n = m_w->pageCount();
        const qint64 height = 2 * kMargin + qint64(n) * frame.height() + qint64(std::max(n - 1, 0)) * kGap;
        const int width = frame.width() + 2 * kMargin;
        const QSize view = viewport()->size();
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - view.height(), 0, INT_MAX)));
        verticalScrollBar()->setPageStep(view.height());
        horizontalScrollBar()->setRange(0, std::max(width - view.width(), 0));
        horizontalScrollBar()->setPageStep(view.width());
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        relayout();
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        const QSize frame = m_w->pageSize() + QSize(2, 2);
        const int width = frame.width() + 2 * kMargin;
        const int x = width <= viewport()->width() ? (viewport()->width() - frame.width()) / 2
                                                   : kMargin - horizontalScrollBar()->value();
        const qint64 top = verticalScrollBar()->value();
        for (const int page : pagesInView()) {
            const qint64 y = kMargin + qint64(page) * stride() - top;
            // a page not laid out yet is blank for a moment: laid out here,
            // it could hold the window for seconds
            if (m_w->drawn(page)) {
                p.drawImage(x + 1, int(y) + 1, m_w->pageImage(page));
            } else {
                p.fillRect(QRect(QPoint(x + 1, int(y) + 1), frame - QSize(2, 2)), Qt::white);
                m_w->layOutSoon();
            }
            p.setPen(Qt::black);
            p.drawRect(QRect(QPoint(x, int(y)), frame).adjusted(0, 0, -1, -1));
        }
    }

private:
    const PreviewWindow* m_w;
};

PreviewWindow::PreviewWindow(Report* report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("报表预览"));
    resize(980, 680);   // within 1366×768 less a taskbar
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // as wide as their captions: the whole bar fits a window within 1366 pixels
    bar->setSpacing(4);
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(caption) + 14);
        bar->addWidget(b);
        return b;
    };
    btnPrint = button(QStringLiteral("打印"));
    btnPdf = button(QStringLiteral("导出PDF"));
    btnXlsx = button(QStringLiteral("导出Excel"));
    btnHtml = button(QStringLiteral("导出HTML"));
    btnRtf = button(QStringLiteral("导出RTF"));
    btnJpeg = button(QStringLiteral("导出图片"));
    btnZoomOut = button(QStringLiteral("缩小"));
    btnZoomIn = button(QStringLiteral("放大"));
    btnWholePage = button(QStringLiteral("整页"));
    btnPageWidth = button(QStringLiteral("页宽"));
    btnActualSize = button(QStringLiteral("100%"));
    btnFirst = button(QStringLiteral("首页"));
    btnPrior = button(QStringLiteral("上页"));
    lPages = new QLabel(this);
    bar->addWidget(lPages);
    btnNext = button(QStringLiteral("下页"));
    btnLast = button(QStringLiteral("末页"));
    bar->addStretch();
    btnClose = button(QStringLiteral("关闭"));
    root->addLayout(bar);

    m_scroll = new PagesArea(this);
    root->addWidget(m_scroll, 1);

    connect(btnPrint, &QPushButton::clicked, this, &PreviewWindow::printClick);
    connect(btnPdf, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("pdf")); });
    connect(btnXlsx, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("xlsx")); });
    connect(btnHtml, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("html")); });
    connect(btnRtf, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("rtf")); });
    connect(btnJpeg, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("jpg")); });
    connect(btnZoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(btnWholePage, &QPushButton::clicked, this, [this] { fit(Fit::WholePage); });
    connect(btnPageWidth, &QPushButton::clicked, this, [this] { fit(Fit::PageWidth); });
    connect(btnActualSize, &QPushButton::clicked, this, [this] { setZoom(1.0); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    const struct {
        QPushButton* button;
        Qt::Key key;
        std::function<int()> page;
    } moves[] = {
        {btnFirst, Qt::Key_Home, [] { return 0; }},
        {btnPrior, Qt::Key_PageUp, [this] { return currentPage() - 1; }},
        {btnNext, Qt::Key_PageDown, [this] { return currentPage() + 1; }},
        {btnLast, Qt::Key_End, [this] { return m_pageCount - 1; }},
    };
    for (const auto& m : moves) {
        connect(m.button, &QPushButton::clicked, this, [this, page = m.page] { showPage(page()); });
        windowkeys::onKey(this, QKeySequence(m.key), [this, page = m.page] { showPage(page()); });
    }
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewWindow::pageMoved);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::sliderReleased, this, &PreviewWindow::layOutSoon);

    // every page of the preview, and what is printed from it, shows the
    // moment it opened
    m_report->setMoment(Clock::now());
    {
        // a long list is counted a while: the box offers to stop, and the
        // preview then does not open
        WorkProgress progress(QStringLiteral("正在准备报表页面，请稍候……"));
        m_pageCount = report::pageCount(m_report->tmpl(), m_report->datasets(), m_report->variables(), nullptr,
                                        &m_memo, [&progress] { return progress.step(); });
    }
    if (!counted())
        return;
    for (const QPointer<db::Dataset>& d : m_report->datasets())
        if (d)
            m_placesKept.push_back(std::make_unique<db::Dataset::PlacesKept>(d.data()));
    lPages->setMinimumWidth(lPages->fontMetrics().horizontalAdvance(QStringLiteral("第 %1/%1 页").arg(m_pageCount)));
    rebuild();
}

PreviewWindow::~PreviewWindow() { m_report->setMoment({}); }

const PreparedReport& PreviewWindow::prepared() const
{
    if (!m_whole) {
        m_whole = std::make_unique<PreparedReport>(m_report->prepare());
    }
    return *m_whole;
}

QSize PreviewWindow::pageSize() const
{
    const double dpi = 96 * m_zoom;
    const PageSetup& page = m_report->tmpl().page;
    return {qRound(page.width / 25.4 * dpi), qRound(page.height / 25.4 * dpi)};
}

QImage PreviewWindow::pageImage(int page) const
{
    if (const QImage* cached = m_images.object(page))
        return *cached;
    const double dpi = 96 * m_zoom;
    QImage img(pageSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    if (const PreparedPage* laid = laidOut(page))
        renderPage(p, *laid, dpi, dpi);
    p.end();
    m_images.insert(page, new QImage(img));
    return img;
}

const PreparedPage* PreviewWindow::laidOut(int page, const Tick& tick) const
{
    if (const PreparedPage* kept = m_pages.object(page))
        return kept;
    std::optional<PreparedPage> laid =
        layOutPage(m_report->tmpl(), m_report->datasets(), m_report->variables(), m_pageCount, page, m_memo, tick);
    if (!laid)
        return nullptr;
    auto* kept = new PreparedPage(std::move(*laid));
    m_pages.insert(page, kept);
    return kept;
}

QAbstractScrollArea* PreviewWindow::scrollArea() const { return m_scroll; }

int PreviewWindow::currentPage() const { return m_scroll->pageAtTop(); }

bool PreviewWindow::showPage(int page)
{
    page = std::clamp(page, 0, std::max(m_pageCount - 1, 0));
    // the pages that will show laid out first, where the clerk may stop it
    if (m_layingOut || !layOutPages(m_scroll->pagesInView(m_scroll->valueFor(page))))
        return false;
    m_scroll->scrollToPage(page);
    pageMoved();
    m_drawnPage = currentPage();
    return true;
}

QList<int> PreviewWindow::shownPages() const { return m_scroll->pagesInView(); }

bool PreviewWindow::drawn(int page) const { return m_images.contains(page) || m_pages.contains(page); }

void PreviewWindow::layOutSoon() const
{
    if (std::exchange(m_layoutAsked, true))
        return;
    QTimer::singleShot(0, const_cast<PreviewWindow*>(this), &PreviewWindow::layOutInView);
}

void PreviewWindow::layOutInView()
{
    m_layoutAsked = false;
    // the layout under way paints the view again when it ends; a drag goes
    // on to where the clerk lets go, as the box would take the mouse from it
    if (m_layingOut || m_scroll->verticalScrollBar()->isSliderDown())
        return;
    const bool whole = layOutPages(m_scroll->pagesInView());
    if (!whole)
        m_scroll->scrollToPage(m_drawnPage);
    m_drawnPage = currentPage();
    pageMoved();
    m_scroll->viewport()->update();
}

bool PreviewWindow::layOutPages(const QList<int>& pages)
{
    WorkProgress progress(QStringLiteral("正在准备报表页面，请稍候……"));
    m_layingOut = true;
    const bool whole = std::all_of(pages.begin(), pages.end(), [&](int page) {
        return laidOut(page, [&progress] { return progress.step(); }) != nullptr;
    });
    m_layingOut = false;
    return whole;
}

void PreviewWindow::pageMoved()
{
    const int page = m_page = currentPage();
    btnFirst->setEnabled(page > 0);
    btnPrior->setEnabled(page > 0);
    btnNext->setEnabled(page + 1 < m_pageCount);
    btnLast->setEnabled(page + 1 < m_pageCount);
    lPages->setText(QStringLiteral("第 %1/%2 页").arg(m_pageCount > 0 ? page + 1 : 0).arg(m_pageCount));
}

void PreviewWindow::setZoom(double z)
{
    m_fit = Fit::None;
    m_zoom = qBound(0.25, z, 4.0);
    rebuild();
}

double PreviewWindow::fittedZoom(Fit how) const
{
    const PageSetup& page = m_report->tmpl().page;
    const double width = page.width / 25.4 * 96, height = page.height / 25.4 * 96;
    if (width <= 0 || height <= 0)
        return m_zoom;
    // room for the pages' margins and frame and, across, for the scroll
    // bar of the pages one under the other
    const int margins = 2 * PagesArea::kMargin;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const QSize room = m_scroll->maximumViewportSize() - QSize(margins + bar + 2, margins + 2);
    const double across = room.width() / width;
    const double z = how == Fit::WholePage ? std::min(across, room.height() / height) : across;
    return qBound(0.25, z, 4.0);
}

void PreviewWindow::fit(Fit how)
{
    if (how == Fit::None)
        return;
    m_fit = how;
    const double z = fittedZoom(how);
    if (qAbs(z - m_zoom) < 0.001)
        return;
    m_zoom = z;
    rebuild();
}

void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    fit(m_fit);
}

void PreviewWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    fit(m_fit);
}

void PreviewWindow::rebuild()
{
    m_images.clear();   // the pages laid out stay: only their size changed
    // the page in view stays in view at another zoom
    const int page = m_page;
    m_scroll->relayout();
    m_scroll->scrollToPage(page);
    pageMoved();
}

void PreviewWindow::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    if (Ui::get().showModal(&dlg) != QDialog::Accepted)
        return;
    QString error;
    if (!m_report->print(&printer, &error))
        showMessage(error);
}

void PreviewWindow::exportClick(const QString& kind)
{
    struct Kind {
        const char* key;
        const char* caption;
        const char* filter;
    };
    static const Kind kinds[] = {
        {"pdf", "导出PDF", "PDF 文件 (*.pdf)"},
        {"xlsx", "导出Excel", "Excel 文件 (*.xlsx)"},
        {"html", "导出HTML", "HTML 文件 (*.html *.htm)"},
        {"rtf", "导出RTF", "RTF 文件 (*.rtf)"},
        {"jpg", "导出图片", "JPEG 图片 (*.jpg)"},
    };
    for (const Kind& k : kinds) {
        if (kind != QLatin1String(k.key))
            continue;
        const QString suggested = (m_report->tmpl().name.isEmpty() ? QStringLiteral("report") : m_report->tmpl().name)
                                  + u'.' + kind;
        // the workbook is an .xlsx whatever name was typed, and a file of that name is asked about
        const QString path = kind == u"xlsx"
                                 ? gridexport::chooseFile(QString::fromUtf8(k.caption), suggested)
                                 : Ui::get().saveFileName(QString::fromUtf8(k.caption), suggested, QString::fromUtf8(k.filter));
        if (path.isEmpty())
            return;
        QString error;
        bool ok = false;
        if (kind == u"pdf") ok = m_report->exportPdf(path, &error);
        else if (kind == u"xlsx") ok = m_report->exportXlsx(path, &error);
        else if (kind == u"html") ok = m_report->exportHtml(path, &error);
        else if (kind == u"rtf") ok = m_report->exportRtf(path, &error);
        else ok = m_report->exportJpeg(path, nullptr, &error);
        if (!ok)
            showMessage(error);
        else if (kind == u"xlsx")   // as the lists' 导出 says it
            showMessage(QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));
        return;
    }
}

}  // namespace report
