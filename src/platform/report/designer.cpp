/*
 * Edits a report template in place: a tree, a canvas scaled in millimetres and a property panel
 * work on the same Template, which the Report holds. They share one selection, a band index and an
 * object index with -1 for none, which the select methods set before showProperties loads the
 * panel. Edits in the panel return through the apply methods, which copy a full page of fields
 * into the template and repaint the canvas. While the panel is being loaded m_loading blocks that
 * way back. Adding or deleting shifts indices, so those methods rebuild the tree and then select
 * anew.
 */
#include "platform/report/designer.h"

#include "platform/report/engine.h"
#include "platform/report/report.h"
#include "platform/ui/ui.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

namespace report {

namespace {
constexpr double kCaption = 5.0;   // mm of the band caption strip

// The name wins over the text. An unnamed object shows the first 20 characters of its text, and
// one with neither shows just its kind.
QString objectCaption(const ReportObject& o)
{
    QString kind;
    switch (o.kind) {
    case ObjectKind::Text: kind = QStringLiteral("文本"); break;
    case ObjectKind::Line: kind = QStringLiteral("线条"); break;
    case ObjectKind::Picture: kind = QStringLiteral("图片"); break;
    case ObjectKind::Barcode: kind = QStringLiteral("条码"); break;
    }
    const QString detail = o.name.isEmpty() ? o.text.left(20) : o.name;
    return detail.isEmpty() ? kind : kind + QStringLiteral("：") + detail;
}

// The range runs from -max to max, so an object can be given a negative position or extent. A
// field that needs a tighter limit sets it afterwards, as the band height does.
QDoubleSpinBox* mmBox(QWidget* parent, double max = 2000)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setRange(-max, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}
}  // namespace

namespace {
// The property panel never narrower than its widest page: the canvas beside
// it scrolls instead, and no property is cut.
class PropertyScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The scroll bar's width is counted even while the bar is hidden, so its appearing takes no
    // room from the properties.
    QSize minimumSizeHint() const override
    {
        QSize s = QScrollArea::minimumSizeHint();
        if (widget())
            s.setWidth(widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
        return s;
    }
};
}  // namespace

// The order matters: buildProperties must have run before the combos are adjusted, m_props is
// connected and the panel's width is measured. refreshTree and selectPage come last, because they
// use the tree, the canvas and the panel together.
DesignerWindow::DesignerWindow(Report* report, const QString& name, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    // the clerk knows a template by its name, not by where the program keeps it
    setWindowTitle(QStringLiteral("报表设计 - ") + (name.isEmpty() ? QFileInfo(report->fileName()).fileName() : name));
    resize(1200, 680);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    cbNewBand = new QComboBox(this);
    // The type name travels as item data, so addBand receives the name the template stores and not
    // the caption shown to the user.
    for (const QString& t : band::all())
        cbNewBand->addItem(band::caption(t), t);
    cbNewBand->setCurrentIndex(band::all().indexOf(band::MasterData));
    bar->addWidget(cbNewBand);
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        bar->addWidget(b);
        return b;
    };
    btnAddBand = button(QStringLiteral("添加区域"));
    btnAddText = button(QStringLiteral("文本"));
    btnAddLine = button(QStringLiteral("线条"));
    btnAddPicture = button(QStringLiteral("图片"));
    btnAddBarcode = button(QStringLiteral("条码"));
    btnDelete = button(QStringLiteral("删除"));
    bar->addStretch();
    btnPreview = button(QStringLiteral("预览"));
    btnSave = button(QStringLiteral("保存"));
    btnClose = button(QStringLiteral("关闭"));
    root->addLayout(bar);

    auto* split = new QSplitter(this);
    tree = new QTreeWidget(split);
    tree->setHeaderLabel(QStringLiteral("报表结构"));
    auto* scroll = new QScrollArea(split);
    canvas = new DesignCanvas(this);
    scroll->setWidget(canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    // the object's properties scroll rather than push the window past a
    // 1366×768 screen
    auto* propScroll = new PropertyScroll(split);
    propScroll->setWidgetResizable(true);
    propScroll->setFrameShape(QFrame::NoFrame);
    auto* propHost = new QWidget;
    buildProperties(propHost);
    propScroll->setWidget(propHost);
    split->setStretchFactor(1, 1);
    // Pane 2 is the property panel; it cannot be dragged shut, so the fields stay within reach.
    split->setCollapsible(2, false);
    // a combo as wide as its longest item (a font's name) would widen the
    // panel past the window; the drop-down shows the whole names
    for (QComboBox* c : propHost->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
    }
    // the splitter asks the panel's least width again as its page changes
    connect(m_props, &QStackedWidget::currentChanged, propScroll, [propScroll] { propScroll->updateGeometry(); });
    // The tree gets 200, the panel its least width and the canvas the rest of the 1200: a panel of
    // 300 leaves 700 for the canvas.
    const int propWidth = propScroll->minimumSizeHint().width();
    split->setSizes({200, 1200 - 200 - propWidth, propWidth});
    root->addWidget(split, 1);

    connect(btnAddBand, &QPushButton::clicked, this, [this] { addBand(cbNewBand->currentData().toString()); });
    connect(btnAddText, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Text); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(btnAddPicture, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Picture); });
    connect(btnAddBarcode, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Barcode); });
    connect(btnDelete, &QPushButton::clicked, this, &DesignerWindow::deleteSelected);
    connect(btnSave, &QPushButton::clicked, this, &DesignerWindow::save);
    connect(btnPreview, &QPushButton::clicked, this, &DesignerWindow::previewClick);
    connect(btnClose, &QPushButton::clicked, this, &DesignerWindow::close);
    // The two data roles hold the band and object index, where -1 as band marks the page row and
    // -1 as object marks a band row. They are plain positions in the template's lists, so the tree
    // must be rebuilt whenever a band or object is added or removed.
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int b = item->data(0, Qt::UserRole).toInt();
        const int o = item->data(0, Qt::UserRole + 1).toInt();
        if (b < 0) selectPage();
        else if (o < 0) selectBand(b);
        else selectObject(b, o);
    });

    refreshTree();
    selectPage();
}

Template& DesignerWindow::tmpl() { return m_report->tmpl(); }

// The pages must be added in the order page, band, object, because showProperties picks them by
// the indices 0, 1 and 2. The editors of a page are connected to one apply method, which reads
// back the full page and not just the field that changed.
void DesignerWindow::buildProperties(QWidget* host)
{
    auto* lay = new QVBoxLayout(host);
    m_props = new QStackedWidget(host);
    lay->addWidget(m_props);

    // page
    auto* page = new QWidget;
    auto* pf = new QFormLayout(page);
    cbPaper = new QComboBox(page);
    cbPaper->addItems({QStringLiteral("A4 纵向"), QStringLiteral("A4 横向"), QStringLiteral("A5 纵向"),
                       QStringLiteral("A5 横向"), QStringLiteral("241×140 连续纸"), QStringLiteral("自定义")});
    ePageWidth = mmBox(page);
    ePageHeight = mmBox(page);
    eMarginLeft = mmBox(page);
    eMarginTop = mmBox(page);
    eMarginRight = mmBox(page);
    eMarginBottom = mmBox(page);
    pf->addRow(QStringLiteral("纸张："), cbPaper);
    pf->addRow(QStringLiteral("宽度："), ePageWidth);
    pf->addRow(QStringLiteral("高度："), ePageHeight);
    pf->addRow(QStringLiteral("左边距："), eMarginLeft);
    pf->addRow(QStringLiteral("上边距："), eMarginTop);
    pf->addRow(QStringLiteral("右边距："), eMarginRight);
    pf->addRow(QStringLiteral("下边距："), eMarginBottom);
    m_props->addWidget(page);
    connect(cbPaper, &QComboBox::activated, this, [this](int i) {
        // The rows follow the first five entries of cbPaper. The sixth, the custom size, has no
        // row and leaves the page as it is.
        static const double sizes[][2] = {{210, 297}, {297, 210}, {148, 210}, {210, 148}, {241, 140}};
        if (i < 5) {
            // Both sizes are set with signals held off, so that applyPage runs once with the new
            // pair. Otherwise turning 210×297 into 297×210 would pass through a page of 297×297.
            m_loading = true;
            ePageWidth->setValue(sizes[i][0]);
            ePageHeight->setValue(sizes[i][1]);
            m_loading = false;
            applyPage();
        }
    });
    for (QDoubleSpinBox* b : {ePageWidth, ePageHeight, eMarginLeft, eMarginTop, eMarginRight, eMarginBottom})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyPage(); });

    // band
    auto* bandPage = new QWidget;
    auto* bf = new QFormLayout(bandPage);
    cbBandType = new QComboBox(bandPage);
    for (const QString& t : band::all())
        cbBandType->addItem(band::caption(t), t);
    eBandHeight = mmBox(bandPage);
    eBandHeight->setMinimum(1);
    cbDataset = new QComboBox(bandPage);
    // Editable, so that a dataset can be named that the report does not offer at the moment.
    cbDataset->setEditable(true);
    eColumns = new QSpinBox(bandPage);
    eColumns->setRange(1, 10);
    chkReprint = new QCheckBox(QStringLiteral("每页重复打印"), bandPage);
    chkNewPage = new QCheckBox(QStringLiteral("从新页开始"), bandPage);
    bf->addRow(QStringLiteral("类型："), cbBandType);
    bf->addRow(QStringLiteral("高度："), eBandHeight);
    bf->addRow(QStringLiteral("数据集："), cbDataset);
    bf->addRow(QStringLiteral("分栏数："), eColumns);
    bf->addRow(chkReprint);
    bf->addRow(chkNewPage);
    m_props->addWidget(bandPage);
    // activated comes just from a choice by the user. The signals connected below also fire when
    // the program sets a value, and applyBand turns those away by m_loading.
    connect(cbBandType, &QComboBox::activated, this, [this] { applyBand(); });
    connect(eBandHeight, &QDoubleSpinBox::valueChanged, this, [this] { applyBand(); });
    connect(cbDataset, &QComboBox::currentTextChanged, this, [this] { applyBand(); });
    connect(eColumns, &QSpinBox::valueChanged, this, [this] { applyBand(); });
    connect(chkReprint, &QCheckBox::toggled, this, [this] { applyBand(); });
    connect(chkNewPage, &QCheckBox::toggled, this, [this] { applyBand(); });

    // object
    auto* objPage = new QWidget;
    auto* of = new QFormLayout(objPage);
    eName = new QLineEdit(objPage);
    eLeft = mmBox(objPage);
    eTop = mmBox(objPage);
    eWidth = mmBox(objPage);
    eHeight = mmBox(objPage);
    eText = new QPlainTextEdit(objPage);
    eText->setMaximumHeight(90);
    cbFont = new QComboBox(objPage);
    cbFont->setEditable(true);
    cbFont->addItems({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    // The two fonts added first stay at the top of the list, and findText keeps them from being
    // listed a second time.
    for (const QString& f : QFontDatabase::families())
        if (cbFont->findText(f) < 0)
            cbFont->addItem(f);
    eFontSize = new QDoubleSpinBox(objPage);
    eFontSize->setRange(4, 96);
    eFontSize->setDecimals(1);
    chkBold = new QCheckBox(QStringLiteral("粗体"), objPage);
    chkItalic = new QCheckBox(QStringLiteral("斜体"), objPage);
    chkUnderline = new QCheckBox(QStringLiteral("下划线"), objPage);
    cbAlign = new QComboBox(objPage);
    // The template stores the data string and not the caption. showProperties finds the entry by
    // that string, so a caption can be reworded without touching saved templates.
    cbAlign->addItem(QStringLiteral("左对齐"), QStringLiteral("left"));
    cbAlign->addItem(QStringLiteral("居中"), QStringLiteral("center"));
    cbAlign->addItem(QStringLiteral("右对齐"), QStringLiteral("right"));
    cbVAlign = new QComboBox(objPage);
    cbVAlign->addItem(QStringLiteral("顶端"), QStringLiteral("top"));
    cbVAlign->addItem(QStringLiteral("垂直居中"), QStringLiteral("center"));
    cbVAlign->addItem(QStringLiteral("底端"), QStringLiteral("bottom"));
    chkWrap = new QCheckBox(QStringLiteral("自动换行"), objPage);
    chkShrink = new QCheckBox(QStringLiteral("缩小字体以适应"), objPage);
    eFrame = new QLineEdit(objPage);
    eFrame->setPlaceholderText(QStringLiteral("L T R B"));
    eLineWidth = mmBox(objPage, 10);
    eLineWidth->setDecimals(2);
    eLineWidth->setSingleStep(0.1);
    eFormat = new QLineEdit(objPage);
    eFormat->setPlaceholderText(QStringLiteral("0.00 / #,##0.00 / yyyy-MM-dd"));
    chkHideZeros = new QCheckBox(QStringLiteral("零值不显示"), objPage);
    cbBarcodeType = new QComboBox(objPage);
    // symbologyOf in barcode.cpp matches these strings, with code128 falling under its default. A
    // type added here needs a branch there, or it is mapped to Code 128.
    cbBarcodeType->addItem(QStringLiteral("Code 128"), QStringLiteral("code128"));
    cbBarcodeType->addItem(QStringLiteral("Code 39"), QStringLiteral("code39"));
    cbBarcodeType->addItem(QStringLiteral("EAN-13"), QStringLiteral("ean13"));
    cbBarcodeType->addItem(QStringLiteral("QR 二维码"), QStringLiteral("qr"));
    chkShowText = new QCheckBox(QStringLiteral("显示条码文字"), objPage);
    btnPicture = new QPushButton(QStringLiteral("载入图片..."), objPage);
    of->addRow(QStringLiteral("名称："), eName);
    of->addRow(QStringLiteral("左："), eLeft);
    of->addRow(QStringLiteral("上："), eTop);
    of->addRow(QStringLiteral("宽："), eWidth);
    of->addRow(QStringLiteral("高："), eHeight);
    of->addRow(QStringLiteral("内容/表达式："), eText);
    of->addRow(QStringLiteral("字体："), cbFont);
    of->addRow(QStringLiteral("字号："), eFontSize);
    auto* styles = new QHBoxLayout;
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addWidget(chkUnderline);
    of->addRow(styles);
    of->addRow(QStringLiteral("水平对齐："), cbAlign);
    of->addRow(QStringLiteral("垂直对齐："), cbVAlign);
    auto* fit = new QHBoxLayout;
    fit->addWidget(chkWrap);
    fit->addWidget(chkShrink);
    of->addRow(fit);
    of->addRow(QStringLiteral("边框："), eFrame);
    of->addRow(QStringLiteral("线宽："), eLineWidth);
    of->addRow(QStringLiteral("显示格式："), eFormat);
    of->addRow(chkHideZeros);
    of->addRow(QStringLiteral("条码类型："), cbBarcodeType);
    of->addRow(chkShowText);
    of->addRow(btnPicture);
    m_props->addWidget(objPage);
    // sized by the page shown, so a short page does not scroll
    auto fitShown = [this] {
        // A stacked widget reckons its size from its pages together, hidden ones included. The
        // Ignored policy takes the hidden pages out of that reckoning.
        for (int i = 0; i < m_props->count(); ++i) {
            const auto p = i == m_props->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            m_props->widget(i)->setSizePolicy(p, p);
        }
        m_props->updateGeometry();
    };
    // Run once by hand, since the page already shown sends no further signal.
    fitShown();
    // Connected here, before the constructor connects the scroll area to the same signal. Qt calls
    // slots in the order of their connection, so the page policies are right by the time the
    // panel's least width is asked again.
    connect(m_props, &QStackedWidget::currentChanged, this, fitShown);
    for (QDoubleSpinBox* b : {eLeft, eTop, eWidth, eHeight, eFontSize, eLineWidth})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyObject(); });
    for (QLineEdit* e : {eName, eFrame, eFormat})
        connect(e, &QLineEdit::textChanged, this, [this] { applyObject(); });
    connect(eText, &QPlainTextEdit::textChanged, this, [this] { applyObject(); });
    connect(cbFont, &QComboBox::currentTextChanged, this, [this] { applyObject(); });
    for (QCheckBox* c : {chkBold, chkItalic, chkUnderline, chkWrap, chkShrink, chkHideZeros, chkShowText})
        connect(c, &QCheckBox::toggled, this, [this] { applyObject(); });
    for (QComboBox* c : {cbAlign, cbVAlign, cbBarcodeType})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { applyObject(); });
    connect(btnPicture, &QPushButton::clicked, this, [this] {
        const QString path = Ui::get().openFileName(QStringLiteral("载入图片"), QString(),
                                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        // An empty path means that no file was chosen, which passes without a message.
        if (!path.isEmpty() && !loadPicture(path))
            showMessage(QStringLiteral("无法读取图片文件：") + path);
    });
}

// Rebuilds the rows from the template, so the tree's own highlight and any kept item pointers are
// lost. m_band and m_object are left alone: a caller that shifted the lists has to select anew
// afterwards.
void DesignerWindow::refreshTree()
{
    tree->clear();
    auto* pageItem = new QTreeWidgetItem(tree, {QStringLiteral("页面")});
    pageItem->setData(0, Qt::UserRole, -1);
    pageItem->setData(0, Qt::UserRole + 1, -1);
    const auto& bands = tmpl().bands;
    for (int b = 0; b < bands.size(); ++b) {
        QString caption = band::caption(bands[b].type);
        if (!bands[b].dataset.isEmpty())
            caption += QStringLiteral("：") + bands[b].dataset;
        auto* bi = new QTreeWidgetItem(pageItem, {caption});
        bi->setData(0, Qt::UserRole, b);
        bi->setData(0, Qt::UserRole + 1, -1);
        for (int o = 0; o < bands[b].objects.size(); ++o) {
            auto* oi = new QTreeWidgetItem(bi, {objectCaption(bands[b].objects[o])});
            oi->setData(0, Qt::UserRole, b);
            oi->setData(0, Qt::UserRole + 1, o);
        }
    }
    tree->expandAll();
    // The canvas's height follows the bands, so a band added or removed can change it.
    canvas->adjustSize();
    canvas->update();
}

void DesignerWindow::selectPage()
{
    m_band = -1;
    m_object = -1;
    showProperties();
}

// An index out of range selects the page instead, so m_band leaves here as -1 or as a valid index.
// showProperties relies on that when it indexes the bands.
void DesignerWindow::selectBand(int b)
{
    m_band = (b >= 0 && b < tmpl().bands.size()) ? b : -1;
    m_object = -1;
    showProperties();
}

// A bad pair falls back by steps: a wrong object index selects the band, and a wrong band index
// ends at the page. In a band of three objects, asking for object 9 selects the band itself. The
// band is checked first because the object check indexes it.
void DesignerWindow::selectObject(int b, int o)
{
    if (b < 0 || b >= tmpl().bands.size() || o < 0 || o >= tmpl().bands[b].objects.size()) {
        selectBand(b);
        return;
    }
    m_band = b;
    m_object = o;
    showProperties();
}

// Gives null unless an object is selected. The upper bounds are not checked here but kept by the
// select methods. The pointer leads into the band's list, so it must not be kept across adding or
// removing bands or objects.
ReportObject* DesignerWindow::currentObject()
{
    if (m_band < 0 || m_object < 0)
        return nullptr;
    return &tmpl().bands[m_band].objects[m_object];
}

// Loads the panel page that fits the selection. m_loading has to stay raised until the last field
// is set: on going from one object to another, the first setter would otherwise run applyObject
// and give the new object the position, font and text still standing in the fields from the old
// one.
void DesignerWindow::showProperties()
{
    m_loading = true;
    const Template& t = tmpl();
    if (m_band < 0) {
        m_props->setCurrentIndex(0);
        ePageWidth->setValue(t.page.width);
        ePageHeight->setValue(t.page.height);
        eMarginLeft->setValue(t.page.marginLeft);
        eMarginTop->setValue(t.page.marginTop);
        eMarginRight->setValue(t.page.marginRight);
        eMarginBottom->setValue(t.page.marginBottom);
        // The combo is a way to fill in sizes and not a record of the paper, so it shows the
        // custom entry here even for an A4 page.
        cbPaper->setCurrentIndex(5);
    } else if (m_object < 0) {
        const Band& b = t.bands[m_band];
        m_props->setCurrentIndex(1);
        cbBandType->setCurrentIndex(cbBandType->findData(b.type));
        eBandHeight->setValue(b.height);
        cbDataset->clear();
        QStringList names = m_report->datasets().keys();
        // Names the template uses are listed too, even when the report has no dataset of that name
        // at present.
        for (const QString& n : t.datasetNames())
            if (!names.contains(n))
                names << n;
        names.sort();
        cbDataset->addItems(names);
        cbDataset->setCurrentText(b.dataset);
        eColumns->setValue(b.columns);
        chkReprint->setChecked(b.reprintOnNewPage);
        chkNewPage->setChecked(b.startNewPage);
    } else {
        const ReportObject& o = t.bands[m_band].objects[m_object];
        m_props->setCurrentIndex(2);
        eName->setText(o.name);
        eLeft->setValue(o.left);
        eTop->setValue(o.top);
        eWidth->setValue(o.width);
        eHeight->setValue(o.height);
        eText->setPlainText(o.text);
        cbFont->setCurrentText(o.fontFamily);
        eFontSize->setValue(o.fontSize);
        chkBold->setChecked(o.bold);
        chkItalic->setChecked(o.italic);
        chkUnderline->setChecked(o.underline);
        // findData gives -1 for a value that is not in the list, and qMax turns that into the
        // first entry. The template keeps its own value until the next edit of the object, which
        // writes the entry shown.
        cbAlign->setCurrentIndex(qMax(0, cbAlign->findData(o.hAlign)));
        cbVAlign->setCurrentIndex(qMax(0, cbVAlign->findData(o.vAlign)));
        chkWrap->setChecked(o.wordWrap);
        chkShrink->setChecked(o.shrinkToFit);
        eFrame->setText(o.frame);
        eLineWidth->setValue(o.lineWidth);
        eFormat->setText(o.format);
        chkHideZeros->setChecked(o.hideZeros);
        cbBarcodeType->setCurrentIndex(qMax(0, cbBarcodeType->findData(o.barcodeType)));
        chkShowText->setChecked(o.showText);
        // Fields the kind has no use for are greyed but still loaded, because applyObject reads
        // most of them back whatever the kind is.
        const bool text = o.kind == ObjectKind::Text, code = o.kind == ObjectKind::Barcode;
        eText->setEnabled(text || code);
        for (QWidget* w : std::initializer_list<QWidget*>{cbFont, eFontSize})
            w->setEnabled(text || code);
        for (QWidget* w : std::initializer_list<QWidget*>{chkBold, chkItalic, chkUnderline, cbAlign, cbVAlign,
                                                          chkWrap, chkShrink, eFrame, eFormat, chkHideZeros})
            w->setEnabled(text);
        eLineWidth->setEnabled(text || o.kind == ObjectKind::Line);
        cbBarcodeType->setEnabled(code);
        chkShowText->setEnabled(code);
        btnPicture->setEnabled(o.kind == ObjectKind::Picture);
    }
    m_loading = false;
    canvas->update();
}

// Shared end of the apply methods and loadPicture. The canvas is sized again because a new page
// size, margin or band height alters its extent.
void DesignerWindow::changed()
{
    m_modified = true;
    canvas->adjustSize();
    canvas->update();
}

// Looks at m_loading but not at the selection, since a template has a single page setup that is
// there whatever is selected.
void DesignerWindow::applyPage()
{
    if (m_loading)
        return;
    PageSetup& p = tmpl().page;
    p.width = ePageWidth->value();
    p.height = ePageHeight->value();
    p.marginLeft = eMarginLeft->value();
    p.marginTop = eMarginTop->value();
    p.marginRight = eMarginRight->value();
    p.marginBottom = eMarginBottom->value();
    changed();
}

// Takes the fields just while the band itself is selected. With an object selected, m_band is set
// as well, but the band page then holds whatever was loaded into it last.
void DesignerWindow::applyBand()
{
    if (m_loading || m_band < 0 || m_object >= 0)
        return;
    Band& b = tmpl().bands[m_band];
    const QString oldType = b.type, oldDs = b.dataset;
    b.type = cbBandType->currentData().toString();
    b.height = eBandHeight->value();
    b.dataset = cbDataset->currentText().trimmed();
    b.columns = eColumns->value();
    b.reprintOnNewPage = chkReprint->isChecked();
    b.startNewPage = chkNewPage->isChecked();
    changed();
    // The tree shows a band's type and dataset, so a change of height, columns or flags can leave
    // it standing.
    if (oldType != b.type || oldDs != b.dataset) {
        // The band stays selected without a call of selectBand, which would refill the dataset
        // combo while a name is being typed into it.
        const int keep = m_band;
        refreshTree();
        m_band = keep;
    }
}

// Runs at each keystroke or step in a field, so it works on the selected object directly and
// leaves the panel's fields as they are.
void DesignerWindow::applyObject()
{
    if (m_loading)
        return;
    ReportObject* o = currentObject();
    if (!o)
        return;
    o->name = eName->text();
    o->left = eLeft->value();
    o->top = eTop->value();
    o->width = eWidth->value();
    o->height = eHeight->value();
    // Lines and pictures keep the text they came with.
    if (o->kind == ObjectKind::Text || o->kind == ObjectKind::Barcode)
        o->text = eText->toPlainText();
    o->fontFamily = cbFont->currentText();
    o->fontSize = eFontSize->value();
    o->bold = chkBold->isChecked();
    o->italic = chkItalic->isChecked();
    o->underline = chkUnderline->isChecked();
    o->hAlign = cbAlign->currentData().toString();
    o->vAlign = cbVAlign->currentData().toString();
    o->wordWrap = chkWrap->isChecked();
    o->shrinkToFit = chkShrink->isChecked();
    // The template takes just the four side letters in capitals, while the field keeps what was
    // typed: "l, r" is stored as "LR".
    o->frame = eFrame->text().toUpper().remove(QRegularExpression(QStringLiteral("[^LTRB]")));
    o->lineWidth = eLineWidth->value();
    o->format = eFormat->text();
    o->hideZeros = chkHideZeros->isChecked();
    o->barcodeType = cbBarcodeType->currentData().toString();
    o->showText = chkShowText->isChecked();
    changed();
    // Renames the one row instead of rebuilding the tree at each keystroke. This works because the
    // rows stand in the order of the lists: child m_band below the page, child m_object below
    // that.
    if (QTreeWidgetItem* page = tree->topLevelItem(0))
        if (QTreeWidgetItem* bi = page->child(m_band))
            if (QTreeWidgetItem* oi = bi->child(m_object))
                oi->setText(0, objectCaption(*o));
}

// Inserts a band, selects it and returns its index. A type that band::all() does not know becomes
// a master data band.
int DesignerWindow::addBand(const QString& type)
{
    Band b;
    b.type = band::all().contains(type) ? type : band::MasterData;
    b.height = b.type == band::MasterData ? 7 : 10;
    if (b.type == band::MasterData) {
        const QStringList offered = m_report->datasets().keys();
        if (!offered.isEmpty())
            b.dataset = offered.first();
    }
    // keep the natural order: a new band goes after the last band of a type
    // that prints before it
    const QStringList order = band::all();
    auto& bands = tmpl().bands;
    int at = bands.size();
    // These types search down from the top, past the bands whose type stands no later in the list,
    // so a second band of the same type lands below the first. A band of a type not in the list
    // has index -1 and is passed as well.
    if (b.type == band::ReportTitle || b.type == band::PageHeader) {
        at = 0;
        while (at < bands.size() && order.indexOf(bands[at].type) <= order.indexOf(b.type))
            ++at;
    } else if (b.type != band::PageFooter) {
        // The other types search up from the end, past page footers and, unless a summary is being
        // added, past summaries. With title, data, summary and footer in place, a new data band
        // gets index 2 and a new summary 3. A page footer skips the search and goes last.
        while (at > 0 && (bands[at - 1].type == band::PageFooter
                          || (b.type != band::ReportSummary && bands[at - 1].type == band::ReportSummary)))
            --at;
    }
    // The bands behind this one move up by one index, so the tree is rebuilt before the new band
    // is selected.
    bands.insert(at, b);
    m_modified = true;
    refreshTree();
    selectBand(at);
    return at;
}

int DesignerWindow::addObject(ObjectKind kind)
{
    if (m_band < 0) {
        // addBand selects the new band and so sets m_band. If there are bands but none is
        // selected, the object goes into the first.
        if (tmpl().bands.isEmpty())
            addBand(band::ReportTitle);
        else
            m_band = 0;
    }
    Band& b = tmpl().bands[m_band];
    ReportObject o;
    o.kind = kind;
    o.left = 2;
    o.top = 1;
    switch (kind) {
    case ObjectKind::Text:
        o.text = QStringLiteral("文本");
        // The object starts 1 mm down, so a height of b.height - 1 ends on the band's lower edge.
        // A band of 5 mm gives a text of 4 mm, one of 10 mm gives the full 6.
        o.height = qMin(6.0, b.height - 1);
        break;
    case ObjectKind::Line:
        o.width = 50;
        // Lies flat at zero height; hitTest widens it so that it can still be clicked.
        o.height = 0;
        break;
    case ObjectKind::Picture:
        o.width = 30;
        o.height = qMin(20.0, b.height - 1);
        break;
    case ObjectKind::Barcode:
        o.width = 40;
        o.height = qMin(15.0, b.height - 1);
        // Thirteen digits with a valid EAN check digit (26 + 3 × 34 = 128, and 2 make 130), so the
        // sample can also be encoded after a switch to EAN-13.
        o.text = QStringLiteral("6901234567892");
        o.fontSize = 8;
        break;
    }
    b.objects.append(o);
    const int band = m_band, index = b.objects.size() - 1;
    m_modified = true;
    refreshTree();
    selectObject(band, index);
    return index;
}

// A band goes together with its objects. The page is selected afterwards, because the old indices
// could now point at a neighbour or past the end of the list.
void DesignerWindow::deleteSelected()
{
    if (m_band < 0)
        return;
    auto& bands = tmpl().bands;
    if (m_object >= 0)
        bands[m_band].objects.removeAt(m_object);
    else
        bands.removeAt(m_band);
    m_modified = true;
    refreshTree();
    selectPage();
}

void DesignerWindow::moveSelectedBy(double dx, double dy)
{
    ReportObject* o = currentObject();
    if (!o)
        return;
    o->left = qRound((o->left + dx) * 2) / 2.0;
    o->top = qRound((o->top + dy) * 2) / 2.0;
    m_modified = true;
    // The fields are refilled under m_loading, so the new position does not run through
    // applyObject again.
    showProperties();
    canvas->update();
}

// Works just on a selected picture object and returns false otherwise. The object receives the
// file's bytes as read, not the decoded image.
bool DesignerWindow::loadPicture(const QString& path)
{
    ReportObject* o = currentObject();
    if (!o || o->kind != ObjectKind::Picture)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // The trial decoding comes before the object is touched, so a file that is no image leaves the
    // old picture in place.
    if (QImage::fromData(data).isNull())
        return false;
    o->imageData = data;
    changed();
    return true;
}

// False means that the user cancelled the file dialog or that writing failed. closeEvent relies on
// this to keep the window open, and m_modified is cleared just after a successful write.
bool DesignerWindow::save()
{
    QString path = m_report->fileName();
    if (path.isEmpty()) {
        path = Ui::get().saveFileName(QStringLiteral("保存报表模板"), QStringLiteral("report.fr3"),
                                      QStringLiteral("报表模板 (*.fr3)"));
        if (path.isEmpty())
            return false;
        // The name is kept even if the writing below fails, so a second try does not ask for it
        // again.
        m_report->setFileName(path);
    }
    QString error;
    if (!m_report->saveToFile(path, &error)) {
        showMessage(error);
        return false;
    }
    m_modified = false;
    return true;
}

void DesignerWindow::previewClick() { m_report->showPreview(); }

// 关闭, Esc and the title bar's × all end here and ask once: the base close
// would call reject, which would close again.
void DesignerWindow::closeEvent(QCloseEvent* e)
{
    if (m_modified) {
        switch (Ui::get().askYesNoCancel(QStringLiteral("报表模板已修改，是否保存？"))) {
        case Ui::Yes:
            if (!save()) {
                e->ignore();
                return;
            }
            break;
        case Ui::No:
            // Cleared so that a further close event passes without asking again.
            m_modified = false;
            break;
        case Ui::Cancel:
            e->ignore();
            return;
        }
    }
    e->accept();
    // The result is Accepted after Yes and No alike, so it does not tell the caller whether the
    // template was saved.
    done(QDialog::Accepted);
}

// QDialog's own reject would hide the window without a close event, and Esc would then skip the
// question about unsaved edits.
void DesignerWindow::reject() { close(); }

// ---- canvas

DesignCanvas::DesignCanvas(DesignerWindow* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    // Without tracking, move events come just while a button is held, which is what dragging
    // needs.
    setMouseTracking(false);
    setAutoFillBackground(true);
}

// Gives the y, in millimetres, where the band's content starts, below its caption strip. With a
// top margin of 10 and bands of 10 and 7 mm, band 2 starts at 10 + 15 + 12 + 5 = 42. The number of
// bands is a valid argument too and gives the end of the last band plus one strip, as sizeHint
// uses it.
double DesignCanvas::bandTop(int band) const
{
    const Template& t = m_owner->tmpl();
    double y = t.page.marginTop;
    for (int b = 0; b < band && b < t.bands.size(); ++b)
        y += kCaption + t.bands[b].height;
    return y + kCaption;
}

// The caption strips take room that the paper does not have, so the bands can outgrow the page.
// The canvas takes the larger of the two heights.
QSize DesignCanvas::sizeHint() const
{
    const Template& t = m_owner->tmpl();
    const double h = qMax(t.page.height, bandTop(t.bands.size()) + t.page.marginBottom);
    return QSize(qRound(t.page.width * pixelsPerMm()) + 2, qRound(h * pixelsPerMm()) + 2);
}

// Works in millimetres and reports -1 for what was not hit. Objects are tried from last to first,
// so of two that overlap the later one is found.
void DesignCanvas::hitTest(const QPointF& pos, int* band, int* object) const
{
    const Template& t = m_owner->tmpl();
    const double x = pos.x() / pixelsPerMm(), y = pos.y() / pixelsPerMm();
    *band = -1;
    *object = -1;
    for (int b = 0; b < t.bands.size(); ++b) {
        const double top = bandTop(b);
        // The caption strip counts as part of its band. The lower edge is left out and belongs to
        // the next band's strip, so a point never falls into two bands.
        if (y < top - kCaption || y >= top + t.bands[b].height)
            continue;
        *band = b;
        for (int o = t.bands[b].objects.size() - 1; o >= 0; --o) {
            const ReportObject& r = t.bands[b].objects[o];
            QRectF rect(t.page.marginLeft + r.left, top + r.top, r.width, r.height);
            // normalized turns a negative width or height round, since contains needs a proper
            // rectangle. The margin gives a flat line a target 1.6 mm high.
            rect = rect.normalized().adjusted(-0.8, -0.8, 0.8, 0.8);
            if (rect.contains(x, y)) {
                *object = o;
                return;
            }
        }
        // No other band can hold this point, so the search ends without an object. An object that
        // reaches out of its band is therefore not found over the neighbouring band.
        return;
    }
}

// Paints in layers: white ground, band strips and borders, margin guides, the objects, and last
// the selection frame, so that the objects do not cover it. The objects go through renderPage,
// which gets the template packed as a prepared report of one page.
void DesignCanvas::paintEvent(QPaintEvent*)
{
    const Template& t = m_owner->tmpl();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double k = pixelsPerMm();
    // the objects as the template places them, texts unevaluated
    PreparedReport pr;
    pr.page = t.page;
    // Raised to the canvas's height, so that bands running past the paper still lie on the
    // prepared page.
    pr.page.height = sizeHint().height() / k;
    pr.pages.append(PreparedPage{});
    for (int b = 0; b < t.bands.size(); ++b) {
        const double top = bandTop(b);
        p.fillRect(QRectF(0, (top - kCaption) * k, width(), kCaption * k), QColor(0xE4, 0xEC, 0xF7));
        p.setPen(QColor(0x44, 0x55, 0x77));
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        // Strip captions are at least 8 pixels high: at 2 pixels per millimetre, 3.2 mm would give
        // just 6.
        f.setPixelSize(qMax(8, int(3.2 * k)));
        p.setFont(f);
        QString caption = band::caption(t.bands[b].type);
        if (!t.bands[b].dataset.isEmpty())
            caption += QStringLiteral("：") + t.bands[b].dataset;
        p.drawText(QRectF(2 * k, (top - kCaption) * k, width(), kCaption * k), Qt::AlignVCenter, caption);
        p.setPen(QPen(QColor(0xB0, 0xB8, 0xC8), 1, Qt::DashLine));
        p.drawLine(QPointF(0, (top + t.bands[b].height) * k), QPointF(width(), (top + t.bands[b].height) * k));
        // o is a copy on purpose: it is shifted from band to page coordinates, and the template's
        // own object must stay where it is.
        for (ReportObject o : t.bands[b].objects) {
            o.left += t.page.marginLeft;
            o.top += top;
            pr.pages[0].items.append(o);
        }
    }
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    p.drawLine(QPointF(t.page.marginLeft * k, 0), QPointF(t.page.marginLeft * k, height()));
    p.drawLine(QPointF((t.page.width - t.page.marginRight) * k, 0),
               QPointF((t.page.width - t.page.marginRight) * k, height()));
    // This resolution has to agree with pixelsPerMm, or the objects would be drawn away from their
    // bands and from where hitTest looks for them.
    renderPage(p, pr, 0, 96 * zoom, 96 * zoom);
    // selection
    const int sb = m_owner->selectedBand(), so = m_owner->selectedObject();
    // Both indices are checked again here: a band index out of range draws no frame, and an object
    // index out of range frames the band.
    if (sb >= 0 && sb < t.bands.size()) {
        QRectF sel;
        if (so >= 0 && so < t.bands[sb].objects.size()) {
            const ReportObject& o = t.bands[sb].objects[so];
            sel = QRectF((t.page.marginLeft + o.left) * k, (bandTop(sb) + o.top) * k, o.width * k, o.height * k)
                      .normalized()
                      .adjusted(-2, -2, 2, 2);
        } else {
            // The frame takes in the caption strip, as hitTest does. One pixel less in width keeps
            // its right side inside the canvas.
            sel = QRectF(0, (bandTop(sb) - kCaption) * k, width() - 1, (kCaption + t.bands[sb].height) * k);
        }
        p.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sel);
    }
}

// Selects what lies under the pointer, and starts a drag just when that is an object. The
// selection has to be set first, because the drag moves whatever the owner has selected.
void DesignCanvas::mousePressEvent(QMouseEvent* e)
{
    int b = -1, o = -1;
    hitTest(e->position(), &b, &o);
    if (b < 0)
        m_owner->selectPage();
    else if (o < 0)
        m_owner->selectBand(b);
    else
        m_owner->selectObject(b, o);
    m_dragging = o >= 0;
    m_dragFrom = e->position();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    const QPointF d = (e->position() - m_dragFrom) / pixelsPerMm();
    // Small movements are not lost: m_dragFrom stays put, so they add up until one axis reaches
    // half a millimetre.
    if (qAbs(d.x()) < 0.5 && qAbs(d.y()) < 0.5)
        return;
    const double dx = qRound(d.x() * 2) / 2.0, dy = qRound(d.y() * 2) / 2.0;
    m_owner->moveSelectedBy(dx, dy);
    // The start moves on by the step applied and not to the pointer, so the remainder counts for
    // the next event. A pull of 0.7 mm moves the object by 0.5 and carries 0.2 over.
    m_dragFrom += QPointF(dx, dy) * pixelsPerMm();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

}  // namespace report
