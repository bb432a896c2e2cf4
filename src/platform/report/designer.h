#pragma once
#include "platform/report/template.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class Report;
class DesignCanvas;

// The template editor: bands, text objects with expressions, lines,
// pictures, barcodes, fonts, sizes, page set-up; saves the template back to
// the report's file.
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // Titled "报表设计 - " and the template's name, or its file's name.
    explicit DesignerWindow(Report* report, const QString& name = {}, QWidget* parent = nullptr);

    Template& tmpl();
    bool modified() const { return m_modified; }

    // What the toolbar and the tree do.
    void selectPage();
    void selectBand(int band);
    void selectObject(int band, int object);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    int addBand(const QString& type);                 // index of the new band
    int addObject(ObjectKind kind);                   // into the selected band; index
    void deleteSelected();
    void moveSelectedBy(double dx, double dy);
    bool loadPicture(const QString& path);            // into the selected picture
    bool save();
    void previewClick();
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

    // toolbar
    QComboBox* cbNewBand;
    QPushButton* btnAddBand;
    QPushButton* btnAddText;
    QPushButton* btnAddLine;
    QPushButton* btnAddPicture;
    QPushButton* btnAddBarcode;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnPreview;
    QPushButton* btnClose;
    QTreeWidget* tree;
    DesignCanvas* canvas;

    // page set-up
    QComboBox* cbPaper;
    QDoubleSpinBox* ePageWidth;
    QDoubleSpinBox* ePageHeight;
    QDoubleSpinBox* eMarginLeft;
    QDoubleSpinBox* eMarginTop;
    QDoubleSpinBox* eMarginRight;
    QDoubleSpinBox* eMarginBottom;
    // band
    QComboBox* cbBandType;
    QDoubleSpinBox* eBandHeight;
    QComboBox* cbDataset;
    QSpinBox* eColumns;
    QCheckBox* chkReprint;
    QCheckBox* chkNewPage;
    // object
    QLineEdit* eName;
    QDoubleSpinBox* eLeft;
    QDoubleSpinBox* eTop;
    QDoubleSpinBox* eWidth;
    QDoubleSpinBox* eHeight;
    QPlainTextEdit* eText;
    QComboBox* cbFont;
    QDoubleSpinBox* eFontSize;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QComboBox* cbAlign;
    QComboBox* cbVAlign;
    QCheckBox* chkWrap;
    QCheckBox* chkShrink;
    QLineEdit* eFrame;
    QDoubleSpinBox* eLineWidth;
    QLineEdit* eFormat;
    QCheckBox* chkHideZeros;
    QComboBox* cbBarcodeType;
    QCheckBox* chkShowText;
    QPushButton* btnPicture;

private:
    void buildProperties(QWidget* host);
    void refreshTree();
    void showProperties();
    void applyPage();
    void applyBand();
    void applyObject();
    void changed();
    ReportObject* currentObject();

    Report* m_report;
    int m_band = -1;
    int m_object = -1;
    bool m_loading = false;
    bool m_modified = false;
    QStackedWidget* m_props;
};

// The page as laid out in the designer: bands one under the other with a
// caption strip, objects as the template places them.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    DesignCanvas(DesignerWindow* owner, QWidget* parent = nullptr);
    double zoom = 1.0;
    QSize sizeHint() const override;
    // Band and object under a point of the canvas; band -1 for none.
    void hitTest(const QPointF& pos, int* band, int* object) const;
    double bandTop(int band) const;       // millimetres from the top of the canvas
    double pixelsPerMm() const { return 96 / 25.4 * zoom; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    DesignerWindow* m_owner;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

}  // namespace report
