#pragma once
#include "platform/db/dataset.h"
#include "platform/report/engine.h"

#include <QCache>
#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QAbstractScrollArea;
class QVBoxLayout;

namespace report {

class Report;

// The modal preview: the pages one under the other, and the buttons to
// print and export.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(Report* report, QWidget* parent = nullptr);
    ~PreviewWindow() override;
    const Report* report() const { return m_report; }

    int pageCount() const { return m_pageCount; }
    // false when the clerk stopped the count of the pages (取消): nothing to show.
    bool counted() const { return m_pageCount >= 0; }
    // Every page laid out at once (worked out when first asked for; the
    // preview itself lays out only the pages it shows).
    const PreparedReport& prepared() const;
    double zoom() const { return m_zoom; }
    // A zoom of its own (放大, 缩小, 100%); the fitted zooms follow the
    // window's size. The preview opens at page width.
    void setZoom(double z);
    enum class Fit { None, PageWidth, WholePage };
    void fit(Fit how);
    Fit fitted() const { return m_fit; }
    QAbstractScrollArea* scrollArea() const;
    QSize pageSize() const;   // in pixels at the zoom
    QImage pageImage(int page) const;
    // The page at the top of the view, and a page brought there (首页,
    // 上页, 下页, 末页; Home, PgUp, PgDn, End): the pages between are
    // neither laid out nor drawn. Each page is laid out from where the page
    // before it begins, as the count of the pages found it; where that
    // takes a moment (an aggregate over a long list), a box offers 取消,
    // which leaves the view where it was (false).
    int currentPage() const;
    bool showPage(int page);
    // Where the pages begin and what they had worked out.
    const PageMemo& memo() const { return m_memo; }
    // The pages the view shows now.
    QList<int> shownPages() const;
    // Whether the page is drawn in the view: a page brought into view by
    // the scroll bar is laid out right after (a drag: once let go), a box
    // with 取消 showing where that takes a moment (取消 takes the view back
    // where it was).
    bool drawn(int page) const;

    void printClick();
    void exportClick(const QString& kind);   // "pdf", "xlsx", "html", "rtf", "jpg"

    QPushButton* btnPrint;
    QPushButton* btnPdf;
    QPushButton* btnXlsx;
    QPushButton* btnHtml;
    QPushButton* btnRtf;
    QPushButton* btnJpeg;
    QPushButton* btnZoomIn;
    QPushButton* btnZoomOut;
    QPushButton* btnWholePage;   // 整页
    QPushButton* btnPageWidth;   // 页宽
    QPushButton* btnActualSize;  // 100%
    QPushButton* btnFirst;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnLast;
    QPushButton* btnClose;
    QLabel* lPages;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class PagesArea;
    void rebuild();
    void pageMoved();
    // The pages in view not laid out yet, laid out once the paint is done.
    void layOutSoon() const;
    void layOutInView();
    // The pages laid out under the box; false when the clerk stopped it.
    bool layOutPages(const QList<int>& pages);
    // The page laid out (kept for the next look), null when tick stopped it.
    const PreparedPage* laidOut(int page, const Tick& tick = {}) const;
    // The zoom the fit gives in the scroll area's present size.
    double fittedZoom(Fit how) const;

    Report* m_report;
    int m_pageCount = 0;
    int m_page = 0;   // at the top of the view, as last seen
    int m_drawnPage = 0;   // at the top of the view when its pages were last all drawn
    mutable bool m_layoutAsked = false;
    bool m_layingOut = false;   // a layout under the box turns the events: no second one meanwhile
    mutable std::unique_ptr<PreparedReport> m_whole;
    mutable PageMemo m_memo;
    // The pages are those of the lists as counted when it opened: their
    // places are kept while it is open, so that a page turned to after
    // another workstation's commit is read on from the rows held, not
    // after a count and a pass over the list once more
    std::vector<std::unique_ptr<db::Dataset::PlacesKept>> m_placesKept;
    mutable QCache<int, PreparedPage> m_pages{16};   // the pages last laid out
    mutable QCache<int, QImage> m_images{8};          // the pages last shown
    double m_zoom = 1.0;
    Fit m_fit = Fit::PageWidth;
    class PagesArea* m_scroll;
};

}  // namespace report
