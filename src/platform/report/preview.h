#pragma once
#include "platform/report/engine.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace report {

class Report;

// The modal preview: the pages one under the other, and the buttons to
// print and export.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(Report* report, QWidget* parent = nullptr);

    int pageCount() const { return m_prepared.pages.size(); }
    const PreparedReport& prepared() const { return m_prepared; }
    double zoom() const { return m_zoom; }
    void setZoom(double z);
    QImage pageImage(int page) const;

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
    QPushButton* btnClose;
    QLabel* lPages;

private:
    void rebuild();

    Report* m_report;
    PreparedReport m_prepared;
    double m_zoom = 1.0;
    QWidget* m_pagesHost;
    QVBoxLayout* m_pagesLayout;
};

}  // namespace report
