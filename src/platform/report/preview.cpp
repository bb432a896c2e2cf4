#include "platform/report/preview.h"

#include "platform/report/report.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

namespace report {

PreviewWindow::PreviewWindow(Report* report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("报表预览"));
    resize(980, 680);   // within 1366×768 less a taskbar
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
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
    lPages = new QLabel(this);
    bar->addWidget(lPages);
    bar->addStretch();
    btnClose = button(QStringLiteral("关闭"));
    root->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pagesHost = new QWidget;
    m_pagesLayout = new QVBoxLayout(m_pagesHost);
    m_pagesLayout->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(m_pagesHost);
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

    m_pageCount = report::pageCount(m_report->tmpl(), m_report->datasets(), m_report->variables());
    rebuild();
}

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
    renderPage(p, layOutPage(m_report->tmpl(), m_report->datasets(), m_report->variables(), m_pageCount, page), dpi,
               dpi);
    p.end();
    m_images.insert(page, new QImage(img));
    return img;
}

namespace {
// A page of the preview: laid out and drawn when it comes into view, so a
// preview of thousands of pages holds only the few images it shows.
class PageView : public QWidget {
public:
    PageView(const PreviewWindow* w, int page) : m_w(w), m_page(page)
    {
        setFixedSize(w->pageSize() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(1, 1, m_w->pageImage(m_page));
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const PreviewWindow* m_w;
    int m_page;
};
}  // namespace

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
    const QMargins margins = m_pagesLayout->contentsMargins();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const QSize room = m_scroll->maximumViewportSize() -
                       QSize(margins.left() + margins.right() + bar + 2, margins.top() + margins.bottom() + 2);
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
    if (qAbs(z - m_zoom) < 0.001 && m_pagesLayout->count() == m_pageCount)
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
    while (QLayoutItem* item = m_pagesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_images.clear();
    for (int i = 0; i < m_pageCount; ++i)
        m_pagesLayout->addWidget(new PageView(this, i));
    lPages->setText(QStringLiteral("共 %1 页").arg(m_pageCount));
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
