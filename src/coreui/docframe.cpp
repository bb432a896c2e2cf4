#include "coreui/docframe.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/doctotals.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/printdata.h"
#include "core/reportvars.h"
#include "core/rights.h"
#include "core/textutil.h"
#include "core/rounding.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"

#include <QAction>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include "platform/ui/errorhandler.h"
#include <QTableView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {
// The kind's row of the table of kinds: what the document service reads.
const DocKindDef& kindDef(const DocKind& k) { return dockinds::byKey(k.prefix); }
}  // namespace

namespace docprint {
std::function<bool(report::Report&, bool)> printReport = [](report::Report& r, bool askPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter) {
        QPrintDialog dlg(&printer);
        if (Ui::get().showModal(&dlg) != QDialog::Accepted)
            return false;
    }
    return r.print(&printer);
};
}

bool isRefusedSearchChar(QChar c)
{
    static const QString refused = QStringLiteral("!\"%&',=?[\\]^@");
    return refused.contains(c);
}

void refuseSearchChars(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]\\^@]*")), edit));
}

double parseTypedNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return v;
}

bool settingOff(const QString& text) { return text == QLatin1String("0") || text == QLatin1String("False"); }

namespace {
// The in-place edit of a grid's editable columns.
class CellEditing : public QObject {
public:
    CellEditing(DataGrid* grid, const QStringList& fields,
                const std::function<void(const QString&, const QString&)>& commit)
        : QObject(grid), m_grid(grid), m_fields(fields), m_commit(commit)
    {
        QTableView* v = grid->view();
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // a click on the cell that was already current opens the edit
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            if (m_pressedCurrent)
                open(i.row(), fieldAt(i.column()), QString(), false);
        });
    }

    QString fieldAt(int column) const
    {
        return column >= 0 && column < m_grid->columnCount() ? m_grid->column(column).field : QString();
    }

    QLineEdit* open(int row, const QString& field, const QString& typed, bool replace)
    {
        if (!m_fields.contains(field) || m_editor)
            return nullptr;
        QTableView* v = m_grid->view();
        const int col = m_grid->columnIndex(field);
        const QModelIndex idx = v->model()->index(row, col);
        if (!idx.isValid())
            return nullptr;
        v->setCurrentIndex(idx);
        auto* e = new QLineEdit(v->viewport());
        m_editor = e;
        const QVariant raw = v->model()->data(idx, Qt::EditRole);
        const QString before = raw.isNull() ? QString() : QString::number(raw.toDouble(), 'g', 15);
        e->setText(replace ? typed : before);
        e->setGeometry(v->visualRect(idx));
        e->installEventFilter(this);
        e->show();
        e->setFocus();
        if (!replace)
            e->selectAll();
        connect(e, &QLineEdit::editingFinished, this, [this, e, field, before] {
            if (m_editor != e)
                return;
            m_editor = nullptr;
            const QString text = e->text();
            e->hide();
            e->deleteLater();
            if (text != before)
                ErrorHandler::guard([&] { m_commit(field, text); });
            m_grid->view()->setFocus();
        });
        return e;
    }

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        QTableView* v = m_grid->view();
        if (o == v->viewport() && ev->type() == QEvent::MouseButtonPress) {
            const QModelIndex at = v->indexAt(static_cast<QMouseEvent*>(ev)->pos());
            m_pressedCurrent = at.isValid() && at == v->currentIndex();
        } else if (o == v && ev->type() == QEvent::KeyPress && !m_editor) {
            auto* k = static_cast<QKeyEvent*>(ev);
            const QString t = k->text();
            const QModelIndex cur = v->currentIndex();
            if (cur.isValid() && !t.isEmpty() && t[0].isPrint() && !(k->modifiers() & Qt::ControlModifier) &&
                m_fields.contains(fieldAt(cur.column()))) {
                open(cur.row(), fieldAt(cur.column()), t, true);
                return true;
            }
        } else if (o == m_editor && ev->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
            QLineEdit* e = m_editor;
            m_editor = nullptr;
            e->hide();
            e->deleteLater();
            v->setFocus();
            return true;
        }
        return QObject::eventFilter(o, ev);
    }

private:
    DataGrid* m_grid;
    QStringList m_fields;
    std::function<void(const QString&, const QString&)> m_commit;
    QPointer<QLineEdit> m_editor;
    bool m_pressedCurrent = false;
};
}  // namespace

void makeCellsEditable(DataGrid* grid, const QStringList& fields,
                       const std::function<void(const QString& field, const QString& text)>& commit)
{
    auto* c = new CellEditing(grid, fields, commit);
    grid->setProperty("cellEditing", QVariant::fromValue<QObject*>(c));
}

QLineEdit* beginCellEdit(DataGrid* grid, int row, const QString& field)
{
    auto* c = static_cast<CellEditing*>(grid->property("cellEditing").value<QObject*>());
    return c ? c->open(row, field, QString(), false) : nullptr;
}

QString resortedSql(const QString& sql, const QString& expr, bool descending)
{
    const int at = sql.lastIndexOf(QLatin1String("order"), -1, Qt::CaseInsensitive);
    const QString head = at < 0 ? sql : sql.left(at);
    return head.trimmed() + QStringLiteral(" order by ") + expr + (descending ? QStringLiteral(" desc") : QString());
}

void showSortIndicator(DataGrid* grid, const QString& field, bool descending)
{
    QHeaderView* h = grid->view()->horizontalHeader();
    const QSignalBlocker quiet(h);
    h->setSortIndicator(field.isEmpty() ? -1 : grid->columnIndex(field),
                        descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->viewport()->update();
}

void sortByHeader(DataGrid* grid, const std::function<void(const QString& field, bool descending)>& sort)
{
    QHeaderView* h = grid->view()->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(h, &QHeaderView::sortIndicatorChanged, grid, [grid, sort](int section, Qt::SortOrder order) {
        if (section < 0 || section >= grid->columnCount())
            return;
        ErrorHandler::guard([&] { sort(grid->column(section).field, order == Qt::DescendingOrder); });
    });
}

QMenu* gridMenu(DataGrid* grid, QWidget* owner, const std::function<void()>& prepare)
{
    auto* m = new QMenu(owner);
    QTableView* v = grid->view();
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(v, &QWidget::customContextMenuRequested, m, [m, v, prepare](const QPoint& p) {
        if (prepare)
            prepare();
        m->popup(v->viewport()->mapToGlobal(p));
    });
    return m;
}

QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col)
{
    grid->addWidget(new QLabel(caption), row, col);
    auto* l = new QLabel;
    grid->addWidget(l, row, col + 1);
    return l;
}

namespace {
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}
QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }
}  // namespace

TF_DocFrame::TF_DocFrame(const DocKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(kind.caption);
    resize(1000, 640);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    lay->addWidget(cxPage);
    cxTab1 = new QWidget;
    cxTab2 = new QWidget;
    cxTab3 = new QWidget;
    cxPage->addTab(cxTab1, kind.pageCaptions.value(0));
    cxPage->addTab(cxTab2, kind.pageCaptions.value(1));
    cxPage->addTab(cxTab3, kind.pageCaptions.value(2));
    buildEntryPage();
    buildPendingPage();
    buildQueryPage();
    buildChooser();
    buildMenus();
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { cxPageChange(i); });
}

void TF_DocFrame::addColumns(DataGrid* grid, const QList<DocKind::Column>& cols)
{
    for (const auto& c : cols)
        grid->addColumn(c.caption, c.field, c.width);
}

void TF_DocFrame::buildEntryPage()
{
    auto* v = new QVBoxLayout(cxTab1);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(m_kind.caption);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("单号")));
    jsn = new QLabel;
    jsn->setObjectName(QStringLiteral("jsn"));
    jsn->setMinimumWidth(140);
    top->addWidget(jsn);
    v->addLayout(top);

    auto* party = new QHBoxLayout;
    if (m_kind.party != DocKind::Party::None) {
        party->addWidget(new QLabel(m_kind.partyLabel));
        tghs = new QLineEdit;
        tghs->setObjectName(QStringLiteral("tghs"));
        refuseSearchChars(tghs);
        party->addWidget(tghs, 2);
        btnSeleGhs = button(QStringLiteral("btnSeleGhs"), QStringLiteral("…"), this);
        btnSeleGhs->setMaximumWidth(28);
        party->addWidget(btnSeleGhs);
        connect(tghs, &QLineEdit::textEdited, this, [this] { tghsKeyUp(); });
        connect(btnSeleGhs, &QPushButton::clicked, this, [this] { btnSeleGhsClick(); });
    }
    party->addWidget(new QLabel(m_kind.dateLabel));
    dateCg = new QDateEdit;
    dateCg->setObjectName(QStringLiteral("dateCg"));
    dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateCg->setCalendarPopup(true);
    party->addWidget(dateCg);
    party->addWidget(new QLabel(m_kind.warehouseLabel));
    comCk = new QComboBox;
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(140);
    party->addWidget(comCk);
    v->addLayout(party);
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(dateCg, &QDateEdit::editingFinished, this, [this] { dateCgExit(); });

    auto* buttons = new QHBoxLayout;
    btnAddOld = button(QStringLiteral("btnAddOld"), m_kind.addOldCaption, this);
    btnAddNew = button(QStringLiteral("btnAddNew"), QStringLiteral("新商品添加(F9)"), this);
    btnModi = button(QStringLiteral("btnModi"), QStringLiteral("修改"), this);
    btnDel = button(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnPrin = new QToolButton;
    btnPrin->setObjectName(QStringLiteral("btnPrin"));
    btnPrin->setText(QStringLiteral("打印"));
    btnPrin->setPopupMode(QToolButton::InstantPopup);
    auto* pm = new QMenu(btnPrin);
    btnPrin_W = pm->addAction(QStringLiteral("打印单据(&W)"));
    btnPrin_X = pm->addAction(QStringLiteral("预览单据(&X)"));
    btnPrin->setMenu(pm);
    btnInOut = button(QStringLiteral("btnInOut"), QStringLiteral("单据导入"), this);
    btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    buttons->addWidget(btnAddOld);
    buttons->addWidget(btnAddNew);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnPrin);
    buttons->addWidget(btnInOut);
    for (const auto& b : m_kind.extraButtons)
        if (b.page == QLatin1String("entry")) {
            auto* x = button(b.name, b.caption, this);
            m_extra << x;
            buttons->addWidget(x);
        }
    buttons->addStretch();
    v->addLayout(buttons);
    const bool hasNew = std::any_of(m_kind.extraButtons.begin(), m_kind.extraButtons.end(),
                                    [](const DocKind::Button& b) { return b.name == QLatin1String("btnAddNew"); });
    const bool hasImport = std::any_of(m_kind.extraButtons.begin(), m_kind.extraButtons.end(),
                                       [](const DocKind::Button& b) { return b.name == QLatin1String("btnInOut"); });
    btnAddNew->setVisible(hasNew);
    btnInOut->setVisible(hasImport);
    connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnPrin_W, &QAction::triggered, this, [this] { printEntry(); });
    connect(btnPrin_X, &QAction::triggered, this, [this] { previewEntry(); });

    cxGridView = new DataGrid;
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    addColumns(cxGridView, m_kind.lineColumns);
    cxGridView->setDataset(m_kind.entryLines);
    v->addWidget(cxGridView, 1);
    connect(cxGridView->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });

    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("备         注：")), 0, 0);
    tnote = new QLineEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(200);
    refuseSearchChars(tnote);
    bottom->addWidget(tnote, 0, 1, 1, 3);
    if (m_kind.money) {
        bottom->addWidget(new QLabel(m_kind.payableLabel), 1, 0);
        if (m_kind.settlementCombo) {
            tyfje = new CurrencyEdit;
            tyfje->setObjectName(QStringLiteral("tyfje"));
            tyfje->setReadOnly(true);
            bottom->addWidget(tyfje, 1, 1);
        } else {
            yfje = new QLabel(QStringLiteral("0"));
            yfje->setObjectName(QStringLiteral("yfje"));
            bottom->addWidget(yfje, 1, 1);
        }
        bottom->addWidget(new QLabel(m_kind.paidLabel), 1, 2);
        tsfje = new CurrencyEdit;
        tsfje->setObjectName(QStringLiteral("tsfje"));
        bottom->addWidget(tsfje, 1, 3);
        if (m_kind.settlementCombo) {
            comJsfs = new QComboBox;
            comJsfs->setObjectName(QStringLiteral("comJsfs"));
            bottom->addWidget(comJsfs, 1, 4);
        } else if (!m_kind.fixedSettlementText.isEmpty()) {
            bottom->addWidget(new QLabel(m_kind.fixedSettlementText), 1, 4);
        }
    }
    bottom->addWidget(new QLabel(QStringLiteral("经办人：")), 2, 0);
    auto* uh = new QHBoxLayout;
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(120);
    btnUser = button(QStringLiteral("btnUser"), QStringLiteral("…"), this);
    btnUser->setMaximumWidth(28);
    // a click on the button must not take the focus from the combo, which
    // would hide the button under the mouse
    btnUser->setFocusPolicy(Qt::NoFocus);
    {
        QSizePolicy sp = btnUser->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        btnUser->setSizePolicy(sp);
    }
    btnUser->hide();
    comUser->installEventFilter(this);
    uh->addWidget(comUser);
    uh->addWidget(btnUser);
    bottom->addLayout(uh, 2, 1);
    connect(btnUser, &QPushButton::clicked, this, [this] { btnUserClick(); });
    if (m_kind.externalNumber) {
        lsn2 = new QLabel(QStringLiteral("原始单号："));
        tsn2 = new QLineEdit;
        tsn2->setObjectName(QStringLiteral("tsn2"));
        tsn2->setMaxLength(16);
        bottom->addWidget(lsn2, 2, 2);
        bottom->addWidget(tsn2, 2, 3);
    }
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral("保存(F5)"), this);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"), this);
    bottom->addWidget(btnOK, 2, 5);
    bottom->addWidget(btnCancel, 2, 6);
    bottom->setColumnStretch(1, 1);
    bottom->setColumnStretch(3, 1);
    v->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    if (m_kind.barcodePanel) {
        RzPanel_Tm = new QFrame(cxTab1);
        RzPanel_Tm->setObjectName(QStringLiteral("RzPanel_Tm"));
        RzPanel_Tm->setFrameShape(QFrame::Panel);
        RzPanel_Tm->setAutoFillBackground(true);
        auto* h = new QHBoxLayout(RzPanel_Tm);
        img_Tm = new QLabel;
        img_Tm->setObjectName(QStringLiteral("img_Tm"));
        img_Tm->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(20, 20));
        img_Move = new QLabel;
        img_Move->setObjectName(QStringLiteral("img_Move"));
        img_Move->setPixmap(style()->standardIcon(QStyle::SP_TitleBarNormalButton).pixmap(20, 20));
        for (QLabel* img : {img_Tm, img_Move}) {
            img->setCursor(Qt::SizeAllCursor);
            img->installEventFilter(this);
        }
        h->addWidget(img_Move);
        h->addWidget(img_Tm);
        h->addWidget(new QLabel(QStringLiteral("条码：")));
        tSptm = new QLineEdit;
        tSptm->setObjectName(QStringLiteral("tSptm"));
        h->addWidget(tSptm);
        btnPanelClose = button(QStringLiteral("btnPanelClose"), QStringLiteral("×"), this);
        btnPanelClose->setMaximumWidth(24);
        h->addWidget(btnPanelClose);
        RzPanel_Tm->resize(340, 40);
        connect(btnPanelClose, &QPushButton::clicked, RzPanel_Tm, &QWidget::hide);
    }

    if (m_kind.party != DocKind::Party::None) {
        RzPanelGhs = new QFrame(cxTab1);
        RzPanelGhs->setObjectName(QStringLiteral("RzPanelGhs"));
        RzPanelGhs->setFrameShape(QFrame::Box);
        RzPanelGhs->setAutoFillBackground(true);
        auto* fv = new QVBoxLayout(RzPanelGhs);
        auto* fh = new QHBoxLayout;
        lfinder = new QLabel(m_kind.partySource.finderCaption);
        fh->addWidget(lfinder);
        tkey = new QLineEdit;
        tkey->setObjectName(QStringLiteral("tkey"));
        refuseSearchChars(tkey);
        fh->addWidget(tkey);
        if (m_kind.partyAddButton) {
            btnGhsAdd = button(QStringLiteral("btnGhsAdd"), QStringLiteral("添加(F8)"), this);
            fh->addWidget(btnGhsAdd);
            connect(btnGhsAdd, &QPushButton::clicked, this, [this] { btnGhsAddClick(); });
            comSx = new QComboBox;
            comSx->setObjectName(QStringLiteral("comSx"));
            comSx->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
            fh->addWidget(comSx);
            connect(comSx, &QComboBox::activated, this,
                    [this](int i) { setGhsList(QString::number(i)); });
        }
        btnGhsModi = button(QStringLiteral("btnGhsModi"), QStringLiteral("修改(F9)"), this);
        btnGhsOK = button(QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"), this);
        btnGhsExit = button(QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"), this);
        fh->addWidget(btnGhsModi);
        fh->addWidget(btnGhsOK);
        fh->addWidget(btnGhsExit);
        fv->addLayout(fh);
        cxGridGhsView = new DataGrid;
        cxGridGhsView->setObjectName(QStringLiteral("cxGridGhsView"));
        addColumns(cxGridGhsView, m_kind.partySource.finderColumns);
        cxGridGhsView->setDataset(m_kind.partySource.list);
        fv->addWidget(cxGridGhsView);
        RzPanelGhs->resize(760, 300);
        RzPanelGhs->hide();
        connect(tkey, &QLineEdit::textEdited, this, [this] { ghsFilter(tkey->text().trimmed()); });
        connect(btnGhsModi, &QPushButton::clicked, this, [this] { btnGhsModiClick(); });
        connect(btnGhsOK, &QPushButton::clicked, this, [this] { btnGhsOKClick(); });
        connect(btnGhsExit, &QPushButton::clicked, this, [this] { btnGhsExitClick(); });
        connect(cxGridGhsView->view(), &QAbstractItemView::doubleClicked, this, [this] { btnGhsOKClick(); });
    }
}

void TF_DocFrame::buildPendingPage()
{
    auto* v = new QVBoxLayout(cxTab2);
    auto* bh = new QHBoxLayout;
    btn_ChaKan = button(QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"), this);
    btn_Dele = button(QStringLiteral("btn_Dele"), QStringLiteral("删除单据"), this);
    btn_Exit = button(QStringLiteral("btn_Exit"), QStringLiteral("退出"), this);
    btn_Prin = button(QStringLiteral("btn_Prin"), QStringLiteral("打印"), this);
    btn_Check = button(QStringLiteral("btn_Check"), m_kind.pendingApproveCaption, this);
    btn_Export = button(QStringLiteral("btn_Export"), QStringLiteral("导出"), this);
    btn_Date = button(QStringLiteral("btn_Date"), m_kind.pendingDateCaption, this);
    for (QPushButton* b : {btn_ChaKan, btn_Dele, btn_Prin, btn_Check, btn_Export, btn_Date, btn_Exit})
        bh->addWidget(b);
    bh->addStretch();
    v->addLayout(bh);
    auto* note = new QLabel(m_kind.pendingNote);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询：")));
    tchkKey = new QLineEdit;
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    refuseSearchChars(tchkKey);
    sh->addWidget(tchkKey);
    sh->addWidget(new QLabel(m_kind.pendingPartyLabel));
    tGhsName = new QLineEdit;
    tGhsName->setObjectName(QStringLiteral("tGhsName"));
    refuseSearchChars(tGhsName);
    sh->addWidget(tGhsName);
    btnSearchGhs = button(QStringLiteral("btnSearchGhs"), QStringLiteral("…"), this);
    btnSearchGhs->setMaximumWidth(28);
    sh->addWidget(btnSearchGhs);
    btnSearch2 = button(QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"), this);
    sh->addWidget(btnSearch2);
    v->addLayout(sh);
    cxGrid2View = new DataGrid;
    cxGrid2View->setObjectName(QStringLiteral("cxGrid2View"));
    addColumns(cxGrid2View, m_kind.pendingHeadColumns);
    cxGrid2View->setDataset(&F_DataModule->Q_Shdj);
    v->addWidget(cxGrid2View, 1);
    auto* linesPanel = new QFrame;
    linesPanel->setObjectName(QStringLiteral("RzPanel_Shsp"));
    auto* lv = new QVBoxLayout(linesPanel);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    lh->addWidget(new QLabel(m_kind.partyLabel));
    ghsname = new QLabel;
    ghsname->setObjectName(QStringLiteral("ghsname"));
    lh->addWidget(ghsname);
    lh->addStretch();
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("新增商品"), this);
    btnTab2Modi = button(QStringLiteral("btnTab2Modi"), QStringLiteral("修改商品"), this);
    btnDele = button(QStringLiteral("btnDele"), QStringLiteral("删除商品"), this);
    lh->addWidget(btnAdd);
    lh->addWidget(btnTab2Modi);
    lh->addWidget(btnDele);
    lv->addLayout(lh);
    cxGrid3View = new DataGrid;
    cxGrid3View->setObjectName(QStringLiteral("cxGrid3View"));
    addColumns(cxGrid3View, m_kind.pendingLineColumns);
    cxGrid3View->setDataset(&F_DataModule->Q_Shsp);
    lv->addWidget(cxGrid3View);
    v->addWidget(linesPanel);
    detailPanels << linesPanel;
    detailPanelGrids << cxGrid3View;
    connect(btnSearch2, &QPushButton::clicked, this, [this] { searchPending(); });
    connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
    connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
    connect(btn_Prin, &QPushButton::clicked, this, [this] { printPendingList(); });
    connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
    connect(btn_Date, &QPushButton::clicked, this, [this] { btn_DateClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
    connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
    connect(cxGrid2View->view(), &QAbstractItemView::doubleClicked, this, [this] { btn_ChaKanClick(); });
    connect(cxGrid3View->view(), &QAbstractItemView::doubleClicked, this, [this] { btnTab2ModiClick(); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
    connect(btn_Export, &QPushButton::clicked, this, [this] {
        if (F_DataModule->Q_Shdj.active() && !F_DataModule->Q_Shdj.isEmpty())
            exportGrid(cxGrid2View);
    });
    // the lines follow the selected head
    followSelection(F_DataModule->Q_Shdj, cxTab2, -1, [this] { setShspList(); });
}

void TF_DocFrame::buildQueryPage()
{
    auto* v = new QVBoxLayout(cxTab3);
    auto* bh = new QHBoxLayout;
    btn_Chakan3 = button(QStringLiteral("btn_Chakan3"), QStringLiteral("查看单据"), this);
    btn_Exit3 = button(QStringLiteral("btn_Exit3"), QStringLiteral("退出"), this);
    btn_Prin3 = button(QStringLiteral("btn_Prin3"), QStringLiteral("打印"), this);
    btn_Export3 = button(QStringLiteral("btn_Export3"), QStringLiteral("导出"), this);
    btn_UnChk = button(QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"), this);
    for (QPushButton* b : {btn_Chakan3, btn_Prin3, btn_Export3, btn_UnChk})
        bh->addWidget(b);
    for (const auto& b : m_kind.extraButtons)
        if (b.page == QLatin1String("query")) {
            auto* x = button(b.name, b.caption, this);
            m_extra << x;
            bh->addWidget(x);
            if (b.name == QLatin1String("btn_Zdth"))
                btn_Zdth = x;
            if (b.name == QLatin1String("btn_UnChkAll"))
                btn_UnChkAll = x;
        }
    bh->addWidget(btn_Exit3);
    bh->addStretch();
    v->addLayout(bh);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("查询时间：")));
    tdate1 = new QDateEdit;
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    tdate1->setCalendarPopup(true);
    tdate2 = new QDateEdit;
    tdate2->setObjectName(QStringLiteral("tdate2"));
    tdate2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    tdate2->setCalendarPopup(true);
    sh->addWidget(tdate1);
    sh->addWidget(new QLabel(QStringLiteral("至")));
    sh->addWidget(tdate2);
    btnMenu = new QToolButton;
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setText(QStringLiteral("▼"));
    btnMenu->setPopupMode(QToolButton::InstantPopup);
    PopupMenu_Date = new QMenu(btnMenu);
    for (const char* item : {"今天(&T)", "昨天(&U)", "前天(&V)", "最近七天(&W)", "最近一月(&X)", "本月(&Y)", "上月(&Z)",
                             "所有时间(&A)"}) {
        const QString caption = QString::fromUtf8(item);
        PopupMenu_Date->addAction(caption, this, [this, caption] { setPeriod(caption); });
    }
    btnMenu->setMenu(PopupMenu_Date);
    sh->addWidget(btnMenu);
    sh->addWidget(new QLabel(m_kind.queryKeyLabel));
    tGhsname3 = new QLineEdit;
    tGhsname3->setObjectName(QStringLiteral("tGhsname3"));
    refuseSearchChars(tGhsname3);
    sh->addWidget(tGhsname3);
    btnGhsSele = button(QStringLiteral("btnGhsSele"), QStringLiteral("…"), this);
    btnGhsSele->setMaximumWidth(28);
    sh->addWidget(btnGhsSele);
    btnSearch3 = button(QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"), this);
    sh->addWidget(btnSearch3);
    const QStringList radioNames{QStringLiteral("rDjb"), QStringLiteral("rHzb"), QStringLiteral("rMxb")};
    for (int i = 0; i < m_kind.queryViews.size(); ++i) {
        auto* r = new QRadioButton(m_kind.queryViews[i]);
        r->setObjectName(radioNames.value(i));
        viewButtons << r;
        sh->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { selectView(i); searchQuery(); });
    }
    rDjb = viewButtons.value(0);
    rHzb = viewButtons.value(1);
    rMxb = viewButtons.value(2);
    if (rDjb)
        rDjb->setChecked(true);
    sh->addStretch();
    v->addLayout(sh);
    const QStringList panelNames{QStringLiteral("RzPanel_Djb"), QStringLiteral("RzPanel_Hzb"),
                                 QStringLiteral("RzPanel_Mxb")};
    for (int i = 0; i < m_kind.queryViews.size(); ++i) {
        auto* p = new QFrame;
        p->setObjectName(panelNames.value(i));
        auto* pv = new QVBoxLayout(p);
        pv->setContentsMargins(0, 0, 0, 0);
        auto* g = new DataGrid;
        addColumns(g, m_kind.queryColumns.value(i));
        pv->addWidget(g, 1);
        queryGrids << g;
        DataGrid* d = nullptr;
        QLabel* label = nullptr;
        if (!m_kind.queryDetailColumns.value(i).isEmpty()) {
            auto* dp = new QFrame;
            dp->setObjectName(panelNames.value(i) + QStringLiteral("_Detail"));
            auto* dv = new QVBoxLayout(dp);
            dv->setContentsMargins(0, 0, 0, 0);
            auto* dh = new QHBoxLayout;
            const QString caption = m_kind.queryDetailCaptions.value(i);
            if (!caption.isEmpty())
                dh->addWidget(new QLabel(caption));
            label = new QLabel;
            dh->addWidget(label);
            dh->addStretch();
            dv->addLayout(dh);
            d = new DataGrid;
            addColumns(d, m_kind.queryDetailColumns.value(i));
            dv->addWidget(d);
            pv->addWidget(dp);
            detailPanels << dp;
            detailPanelGrids << d;
        }
        queryDetailGrids << d;
        queryDetailLabels << label;
        viewPanels << p;
        v->addWidget(p, 1);
        p->setVisible(i == 0);
    }
    connect(btnSearch3, &QPushButton::clicked, this, [this] { searchQuery(); });
    connect(btn_Chakan3, &QPushButton::clicked, this, [this] { btn_Chakan3Click(); });
    connect(btn_Prin3, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
    connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
    connect(btn_Exit3, &QPushButton::clicked, this, [this] { close(); });
    connect(btn_Export3, &QPushButton::clicked, this, [this] {
        DataGrid* g = queryGrids.value(currentView());
        if (g && g->dataset() && g->dataset()->active() && !g->dataset()->isEmpty())
            exportGrid(g);
    });
}

void TF_DocFrame::buildChooser()
{
    // double-click on a query grid that names a document shows it
    for (int i = 0; i < queryGrids.size(); ++i) {
        QList<DataGrid*> open;
        if (!m_kind.queryNumberFields.value(i).isEmpty())
            open << queryGrids[i];
        if (queryDetailGrids.value(i))
            open << queryDetailGrids[i];
        for (DataGrid* g : open)
            connect(g->view(), &QAbstractItemView::doubleClicked, this, [this] { btn_Chakan3Click(); });
    }
    // the lines grids edited in place
    if (!m_kind.editableLineFields.isEmpty()) {
        makeCellsEditable(cxGridView, m_kind.editableLineFields,
                          [this](const QString& f, const QString& t) { lineEdited(false, f, t); });
        makeCellsEditable(cxGrid3View, m_kind.editableLineFields,
                          [this](const QString& f, const QString& t) { lineEdited(true, f, t); });
    }
    btnSearchGhs->setVisible(m_kind.chooserWords);
    btnGhsSele->setVisible(m_kind.chooserWords);
    if (!m_kind.chooserWords || !m_kind.partySource.list)
        return;
    RzPanel_Ghs2 = new QFrame(this);
    RzPanel_Ghs2->setObjectName(QStringLiteral("RzPanel_Ghs2"));
    RzPanel_Ghs2->setFrameShape(QFrame::Box);
    RzPanel_Ghs2->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(RzPanel_Ghs2);
    auto* h = new QHBoxLayout;
    chkGhsAll = new QCheckBox(m_kind.partySource.allCaption);
    chkGhsAll->setObjectName(QStringLiteral("chkGhsAll"));
    chkGhsCurr = new QCheckBox(m_kind.partySource.currentCaption);
    chkGhsCurr->setObjectName(QStringLiteral("chkGhsCurr"));
    btnGhs2OK = button(QStringLiteral("btnGhs2OK"), QStringLiteral("确定(F5)"), this);
    btnGhs2Exit = button(QStringLiteral("btnGhs2Exit"), QStringLiteral("退出(Esc)"), this);
    h->addWidget(chkGhsAll);
    h->addWidget(chkGhsCurr);
    h->addStretch();
    h->addWidget(btnGhs2OK);
    h->addWidget(btnGhs2Exit);
    v->addLayout(h);
    cxGrid4View = new DataGrid;
    cxGrid4View->setObjectName(QStringLiteral("cxGrid4View"));
    addColumns(cxGrid4View, m_kind.partySource.finderColumns);
    cxGrid4View->setDataset(m_kind.partySource.list);
    v->addWidget(cxGrid4View);
    RzPanel_Ghs2->resize(700, 280);
    RzPanel_Ghs2->hide();
    connect(btnSearchGhs, &QPushButton::clicked, this, [this] { showChooser(); });
    connect(btnGhsSele, &QPushButton::clicked, this, [this] { showChooser(); });
    connect(tGhsName, &QLineEdit::textEdited, this, [this] { chooserTyped(tGhsName); });
    connect(tGhsname3, &QLineEdit::textEdited, this, [this] { chooserTyped(tGhsname3); });
    connect(chkGhsAll, &QCheckBox::clicked, this, [this] { chkGhsAllClick(); });
    connect(chkGhsCurr, &QCheckBox::clicked, this, [this] { chkGhsCurrClick(); });
    connect(btnGhs2OK, &QPushButton::clicked, this, [this] { btnGhs2OKClick(); });
    connect(btnGhs2Exit, &QPushButton::clicked, RzPanel_Ghs2, &QWidget::hide);
    connect(cxGrid4View->view(), &QAbstractItemView::doubleClicked, this, [this] { btnGhs2OKClick(); });
}

QLineEdit* TF_DocFrame::chooserBox() const { return cxPage->currentIndex() == 2 ? tGhsname3 : tGhsName; }

void TF_DocFrame::showChooser()
{
    if (!RzPanel_Ghs2)
        return;
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    cxGrid4View->clearFilter();
    const QLineEdit* box = chooserBox();
    RzPanel_Ghs2->move(box->mapTo(this, QPoint(0, box->height() + 2)));
    RzPanel_Ghs2->raise();
    RzPanel_Ghs2->show();
}

void TF_DocFrame::filterGhs(const QString& key)
{
    if (!cxGrid4View)
        return;
    const DocKind::PartySource& p = m_kind.partySource;
    const QString k = key == p.allWord || key == p.currentWord ? QString() : key;
    cxGrid4View->quickSearch(k, {p.name, p.shortCode, p.code, p.tele, p.address});
}

void TF_DocFrame::chooserTyped(QLineEdit* box)
{
    if (!RzPanel_Ghs2)
        return;
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    RzPanel_Ghs2->move(box->mapTo(this, QPoint(0, box->height() + 2)));
    RzPanel_Ghs2->raise();
    RzPanel_Ghs2->show();
    filterGhs(box->text().trimmed());
}

namespace {
void searchActivePage(TF_DocFrame* w)
{
    if (w->cxPage->currentIndex() == 2)
        w->searchQuery();
    else
        w->searchPending();
}
}  // namespace

void TF_DocFrame::chkGhsAllClick()
{
    chooserBox()->setText(m_kind.partySource.allWord);
    RzPanel_Ghs2->hide();
    searchActivePage(this);
}

void TF_DocFrame::chkGhsCurrClick()
{
    chooserBox()->setText(m_kind.partySource.currentWord);
    RzPanel_Ghs2->hide();
    searchActivePage(this);
}

void TF_DocFrame::btnGhs2OKClick()
{
    db::Dataset* q = m_kind.partySource.list;
    if (!RzPanel_Ghs2 || !q || !q->active() || q->isEmpty() || q->recNo() == 0)
        return;
    chooserBox()->setText(q->fieldByName(m_kind.partySource.name).asString());
    RzPanel_Ghs2->hide();
    searchActivePage(this);
}

void TF_DocFrame::btnRTmClick()
{
    if (!RzPanel_Tm)
        return;
    if (!RzPanel_Tm->isHidden()) {
        RzPanel_Tm->hide();
        return;
    }
    FormResize();
    RzPanel_Tm->show();
    RzPanel_Tm->raise();
    tSptm->setFocus();
}

QMenu* TF_DocFrame::buildMenu(DataGrid* grid, const QList<DocKind::MenuItem>& items)
{
    if (items.isEmpty())
        return nullptr;
    QMenu* m = gridMenu(grid, this);
    for (const auto& it : items) {
        QAction* a = m->addAction(it.caption);
        a->setObjectName(it.name);
    }
    return m;
}

void TF_DocFrame::buildMenus()
{
    barPopupMenu = buildMenu(cxGridView, m_kind.entryMenu);
    barPopupMenu2 = buildMenu(cxGrid2View, m_kind.pendingHeadMenu);
    barPopupMenu3 = buildMenu(cxGrid3View, m_kind.pendingLineMenu);
    QList<DataGrid*> queryMenuGrids;
    for (int i = 0; i < m_kind.queryMenuGrids.size(); ++i)
        for (int which : m_kind.queryMenuGrids[i]) {
            DataGrid* g = which == 0 ? queryGrids.value(i) : queryDetailGrids.value(i);
            if (g)
                queryMenuGrids << g;
        }
    if (!queryMenuGrids.isEmpty()) {
        barPopupMenu4 = buildMenu(queryMenuGrids.first(), m_kind.queryMenu);
        // the other query grids open the same menu
        for (int i = 1; barPopupMenu4 && i < queryMenuGrids.size(); ++i) {
            QTableView* v = queryMenuGrids[i]->view();
            v->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& p) {
                prepareMenu(barPopupMenu4);
                barPopupMenu4->popup(v->viewport()->mapToGlobal(p));
            });
        }
    }
    for (QMenu* m : {barPopupMenu, barPopupMenu2, barPopupMenu3, barPopupMenu4}) {
        if (!m)
            continue;
        connect(m, &QMenu::aboutToShow, this, [this, m] { prepareMenu(m); });
        for (QAction* a : m->actions()) {
            const std::function<void()> h = menuHandler(m, a->objectName());
            connect(a, &QAction::triggered, this, [h] {
                if (h)
                    h();
            });
        }
    }
}

QAction* TF_DocFrame::menuItem(QMenu* menu, const QString& name)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

std::function<void()> TF_DocFrame::menuHandler(QMenu* menu, const QString& name)
{
    if (menu == barPopupMenu) {
        if (name == QLatin1String("btnRAdd"))
            return [this] {
                if (btnAddOld->isEnabled())
                    btnAddOldClick();
            };
        if (name == QLatin1String("btnRModi"))
            return [this] { btnModiClick(); };
        if (name == QLatin1String("btnRDel"))
            return [this] { btnDelClick(); };
        if (name == QLatin1String("btnRTm"))
            return [this] { btnRTmClick(); };
    } else if (menu == barPopupMenu2) {
        if (name == QLatin1String("btnRChk"))
            return [this] { btnRChkClick(); };
        if (name == QLatin1String("btnRChKan") || name == QLatin1String("btnRChakan"))
            return [this] { btn_ChaKanClick(); };
        if (name == QLatin1String("btnRDel2"))
            return [this] {
                if (btn_Dele->isEnabled())
                    btn_DeleClick();
            };
        if (name == QLatin1String("btnRExcel"))
            return [this] { btn_Export->click(); };
        if (name == QLatin1String("btnRPrin"))
            return [this] { printPendingList(); };
    } else if (menu == barPopupMenu3) {
        if (name == QLatin1String("btnRAddSp"))
            return [this] {
                if (btnAdd->isEnabled())
                    btnAddClick();
            };
        if (name == QLatin1String("btnRModiSp"))
            return [this] { btnTab2ModiClick(); };
        if (name == QLatin1String("btnRDelSp"))
            return [this] {
                if (btnDele->isEnabled())
                    btnDeleClick();
            };
    } else if (menu == barPopupMenu4) {
        if (name == QLatin1String("btnRChakan") || name == QLatin1String("btnRChaKan2"))
            return [this] { btn_Chakan3Click(); };
        if (name == QLatin1String("btnRUnChk"))
            return [this] {
                if (btn_UnChk->isEnabled())
                    btn_UnChkClick();
            };
    }
    return {};
}

void TF_DocFrame::prepareMenu(QMenu* menu)
{
    if (!menu)
        return;
    const bool lines = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    for (QAction* a : menu->actions()) {
        const QString n = a->objectName();
        if (menu == barPopupMenu) {
            if (n == QLatin1String("btnRAdd"))
                a->setEnabled(btnAddOld->isEnabled());
            else if (n == QLatin1String("btnRModi") || n == QLatin1String("btnRDel"))
                a->setEnabled(lines);
            else if (n == QLatin1String("btnRTm")) {
                a->setEnabled(btnAddOld->isEnabled());
                a->setText(RzPanel_Tm && !RzPanel_Tm->isHidden() ? QStringLiteral("隐藏条码输入面板(&Z)")
                                                                 : QStringLiteral("显示条码输入面板(&Z)"));
            }
        } else if (menu == barPopupMenu2) {
            if (n == QLatin1String("btnRChk"))
                a->setEnabled(btn_Check->isEnabled());
            else if (n == QLatin1String("btnRDel2"))
                a->setEnabled(btn_Dele->isEnabled());
        } else if (menu == barPopupMenu3) {
            if (n == QLatin1String("btnRAddSp"))
                a->setEnabled(btnAdd->isEnabled());
            else if (n == QLatin1String("btnRModiSp"))
                a->setEnabled(btnTab2Modi->isEnabled());
            else if (n == QLatin1String("btnRDelSp"))
                a->setEnabled(btnDele->isEnabled());
        } else if (menu == barPopupMenu4) {
            if (n == QLatin1String("btnRUnChk"))
                a->setEnabled(btn_UnChk->isEnabled());
        }
    }
}

QPushButton* TF_DocFrame::extraButton(const QString& name) const
{
    for (QPushButton* b : m_extra)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QString TF_DocFrame::docDate() const { return dateCg->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TF_DocFrame::warehouseKey() const
{
    return comCk->currentIndex() < 0 ? QString() : getCxComboKey(comCk, comCk->currentIndex());
}

QString TF_DocFrame::handlerKey() const
{
    return comUser->currentIndex() < 0 ? QString() : getCxComboKey(comUser, comUser->currentIndex());
}

void TF_DocFrame::openGridViewData(const QString& number)
{
    db::Dataset& q = *m_kind.entryLines;
    q.setSql(QStringLiteral("select b.*,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,"
                            "a.g_bz from jxc_goods a,%1 b where a.g_sn=b.g_sn and b.gl_djh=:n and b.a_name=:op "
                            "order by b.id")
                 .arg(m_kind.lineTable));
    q.params() = db::Params::of({{"n", number}, {"op", curAdminName}});
    q.open();
}

double TF_DocFrame::ownLinesTotal(const QString& number, bool skipDiscountLine) const
{
    const db::Result r = accountDb().query(
        QStringLiteral("select sum(%1) from %2 where gl_djh=:n and a_name=:op%3")
            .arg(m_kind.amountColumn, m_kind.lineTable,
                 skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
        db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble();
}

int TF_DocFrame::ownLineCount(const QString& number) const
{
    const db::Result r =
        accountDb().query(QStringLiteral("select count(*) from %1 where gl_djh=:n and a_name=:op").arg(m_kind.lineTable),
                          db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toInt();
}

void TF_DocFrame::moveOwnLines(const QString& from, const QString& to)
{
    docs::moveDraftLines(kindDef(m_kind), from, to);
}

QString TF_DocFrame::freshNumber(const QString& date) const
{
    const QString a = getNewDocNoForDate(m_kind.headTable, QStringLiteral("gl_djh"), m_kind.prefix, date);
    const QString b = getNewDocNoForDate(m_kind.lineTable, QStringLiteral("gl_djh"), m_kind.prefix, date);
    return a > b ? a : b;
}

QString TF_DocFrame::ensureOwnNumber()
{
    const QString old = jsn->text();
    const QString own = docs::ensureOwnNumber(kindDef(m_kind), old, docDate());
    if (own != old) {
        jsn->setText(own);
        openGridViewData(own);
    }
    return own;
}

void TF_DocFrame::showLineButtons()
{
    const bool has = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    btnModi->setVisible(has);
    btnDel->setVisible(has);
    btnPrin->setVisible(has && !isTrue(sysParams.cs_bcqdy));
}

bool TF_DocFrame::bindingApplies() const
{
    return sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001");
}

QString TF_DocFrame::warehouseBinding(const QString& alias) const
{
    if (!bindingApplies())
        return {};
    // the operator code is a master code of digits: cleaned all the same
    return QStringLiteral(" and %1.ck_asn like '%%2%' ").arg(alias, sanitizeSql(curAdminSn));
}

void TF_DocFrame::setGhsList(const QString& order)
{
    const DocKind::PartySource& p = m_kind.partySource;
    if (!p.list)
        return;
    openQuery(*p.list, QStringLiteral("select * from %1 where %2=0 order by id %3")
                           .arg(p.table, p.forbid,
                                order == QLatin1String("1") ? QStringLiteral("desc") : QStringLiteral("asc")));
}

void TF_DocFrame::ghsFilter(const QString& key)
{
    if (!cxGridGhsView)
        return;
    const DocKind::PartySource& p = m_kind.partySource;
    cxGridGhsView->quickSearch(key, {p.name, p.shortCode, p.code, p.tele, p.address});
}

void TF_DocFrame::showFinder(bool on)
{
    if (!RzPanelGhs)
        return;
    if (on) {
        RzPanelGhs->move(20, 90);
        RzPanelGhs->raise();
    }
    RzPanelGhs->setVisible(on);
}

void TF_DocFrame::tghsKeyUp()
{
    showFinder(true);
    ghsFilter(tghs->text().trimmed());
}

void TF_DocFrame::btnSeleGhsClick()
{
    if (cxGridGhsView)
        cxGridGhsView->clearFilter();
    showFinder(true);
}

void TF_DocFrame::btnGhsOKClick()
{
    const DocKind::PartySource& p = m_kind.partySource;
    if (!p.list)
        return;
    db::Dataset& q = *p.list;
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return;
    tghs->setText(q.fieldByName(p.name).asString());
    if (p.current)
        *p.current = q.fieldByName(p.code).asString();
    showFinder(false);
}

void TF_DocFrame::btnGhsExitClick() { showFinder(false); }

void TF_DocFrame::btnGhsAddClick()
{
    Forms::showByClassName(m_kind.partySource.addWindow);
    if (comSx)
        comSx->setCurrentIndex(1);
    setGhsList(QStringLiteral("1"));
}

void TF_DocFrame::btnGhsModiClick()
{
    if (!m_kind.partySource.list)
        return;
    db::Dataset& q = *m_kind.partySource.list;
    if (!q.active() || q.isEmpty())
        return;
    Forms::showByClassName(m_kind.partySource.modiWindow);
    q.requery();
}

void TF_DocFrame::btnUserClick()
{
    openFrom = m_kind.handlerOpenFrom;
    Forms::showByClassName(QStringLiteral("TF_User2"));
    openFrom.clear();
}

void TF_DocFrame::comUserEnter() { btnUser->show(); }

void TF_DocFrame::comUserExit() { btnUser->hide(); }

void TF_DocFrame::clearDetailLabels()
{
    for (QLabel* l : queryDetailLabels)
        if (l)
            l->clear();
}

void TF_DocFrame::fillHandlers()
{
    const QString remembered = comUser->currentText();
    fillKeyedComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                        QStringLiteral("id"), m_kind.handlerFilter, QString());
    const int i = comUser->findText(remembered);
    comUser->setCurrentIndex(i >= 0 ? i : (comUser->count() ? 0 : -1));
}

void TF_DocFrame::fillWarehouses()
{
    if (bindingApplies())
        fillKeyedComboWhere(comCk, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                            QStringLiteral("id"),
                            QStringLiteral("where ck_asn like '%%1%'").arg(sanitizeSql(curAdminSn)), QString());
    else
        fillKeyedCombo(comCk, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                       QStringLiteral("id"), QString());
    const int i = comCk->findText(getDefaultWarehouseName());
    comCk->setCurrentIndex(i >= 0 ? i : (comCk->count() ? 0 : -1));
    comCk->setEnabled(true);
}

void TF_DocFrame::dateCgChange()
{
    if (futureDateAnswer == QLatin1String("1") || futureDateAnswer == QLatin1String("2"))
        return;
    const QString d = docDate();
    const QString t = today();
    if (d <= t)
        return;
    if (Ui::get().ask(QStringLiteral("您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？").arg(d, t))) {
        futureDateAnswer = QStringLiteral("2");
    } else {
        futureDateAnswer = QStringLiteral("1");
        dateCg->setDate(Clock::today());
    }
}

void TF_DocFrame::dateCgCloseUp()
{
    if (futureDateAnswer == QLatin1String("1"))
        dateCg->setDate(Clock::today());
    futureDateAnswer = QStringLiteral("0");
}

void TF_DocFrame::dateCgExit()
{
    dateCgCloseUp();
    try {
        const QString old = jsn->text();
        const QString fresh = freshNumber(docDate());
        if (old.mid(2, 6) == fresh.mid(2, 6) && docs::numberIsOwn(kindDef(m_kind), old))
            return;   // same day and still free: keep the number
        moveOwnLines(old, fresh);
        jsn->setText(fresh);
        openGridViewData(fresh);
        updateBottomJe();
    } catch (const std::exception&) {
        // an unreadable date keeps the old number
    }
}

void TF_DocFrame::cxPageChange(int index)
{
    if (RzPanel_Ghs2)
        RzPanel_Ghs2->hide();
    if (index == 1) {
        tchkKey->clear();
        tGhsName->clear();
        searchPending();
        const bool any = F_DataModule->Q_Shdj.active() && !F_DataModule->Q_Shdj.isEmpty();
        btnAdd->setEnabled(any && (m_kind.addPendingRight == 0 || hasRight(m_kind.rightsModule, m_kind.addPendingRight)));
        btnTab2Modi->setEnabled(any);
        btnDele->setEnabled(any && (m_kind.deleteRight == 0 || btn_Dele->isEnabled()));
    } else if (index == 2) {
        tGhsname3->clear();
        selectView(0);
        searchQuery();
    }
}

void TF_DocFrame::setPeriod(const QString& item)
{
    const QDate t = Clock::today();
    QDate a = t, b = t;
    const QDate firstThis(t.year(), t.month(), 1);
    const QDate firstPrev = firstThis.addMonths(-1);
    if (item.startsWith(QStringLiteral("昨天")))
        a = b = t.addDays(-1);
    else if (item.startsWith(QStringLiteral("前天")))
        a = b = t.addDays(-2);
    else if (item.startsWith(QStringLiteral("最近七天")))
        a = t.addDays(-7);
    else if (item.startsWith(QStringLiteral("最近一月")))
        a = firstPrev;
    else if (item.startsWith(QStringLiteral("本月")))
        a = firstThis;
    else if (item.startsWith(QStringLiteral("上月"))) {
        a = firstPrev;
        b = firstThis.addDays(-1);
    } else if (item.startsWith(QStringLiteral("所有时间"))) {
        a = QDate(2000, 1, 1);
        b = QDate(9999, 12, 31);
    }
    tdate1->setMaximumDate(QDate(9999, 12, 31));
    tdate2->setMaximumDate(QDate(9999, 12, 31));
    tdate1->setDate(a);
    tdate2->setDate(b);
    searchQuery();
}

int TF_DocFrame::currentView() const
{
    for (int i = 0; i < viewButtons.size(); ++i)
        if (viewButtons[i]->isChecked())
            return i;
    return 0;
}

void TF_DocFrame::selectView(int view)
{
    for (int i = 0; i < viewButtons.size(); ++i) {
        viewButtons[i]->setChecked(i == view);
        viewPanels[i]->setVisible(i == view);
    }
}

void TF_DocFrame::exportGrid(DataGrid* grid)
{
    const QString path = Ui::get().saveFileName(QStringLiteral("导出"), QString(), QStringLiteral("(*.xls)|*.xls"));
    if (path.isEmpty())
        return;
    grid->exportToExcel(path);
}

void TF_DocFrame::dropEntryLines() { docs::dropDraft(kindDef(m_kind), jsn->text()); }

bool TF_DocFrame::FormClose()
{
    if (m_kind.entryLines->active() && !m_kind.entryLines->isEmpty()) {
        switch (Ui::get().askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case Ui::Cancel:
            return false;
        case Ui::Yes:
            btnOKClick();
            break;
        case Ui::No:
            dropEntryLines();
            break;
        }
    }
    return true;
}

void TF_DocFrame::closeEvent(QCloseEvent* e)
{
    if (!FormClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TF_DocFrame::reject()
{
    if (FormClose())
        QDialog::reject();
}

void TF_DocFrame::FormResize()
{
    const bool low = height() <= 650;
    if (RzPanel_Tm)
        RzPanel_Tm->move(16, low ? 388 : cxTab1->height() - 150);
    const int h = low ? 245 : (height() - 260) / 2;
    for (int i = 0; i < detailPanels.size(); ++i) {
        detailPanels[i]->setFixedHeight(h);
        detailPanelGrids[i]->setFixedHeight(h - 36);
    }
}

bool TF_DocFrame::eventFilter(QObject* o, QEvent* e)
{
    if (o == comUser) {
        if (e->type() == QEvent::FocusIn)
            comUserEnter();
        // the combo's own drop-down takes the focus while it is open
        else if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            comUserExit();
    } else if (RzPanel_Tm && (o == img_Tm || o == img_Move)) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            m_dragOffset = m->globalPosition().toPoint() - RzPanel_Tm->pos();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            RzPanel_Tm->move(m->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TF_DocFrame::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

bool TF_DocFrame::FormKeyDown(int key)
{
    const bool finder = RzPanelGhs && !RzPanelGhs->isHidden();
    const bool chooser = RzPanel_Ghs2 && !RzPanel_Ghs2->isHidden();
    switch (key) {
    case Qt::Key_F5:
        if (finder)
            btnGhsOKClick();
        else if (chooser)
            btnGhs2OKClick();
        else
            btnOKClick();
        return true;
    case Qt::Key_F9:
        if (finder)
            btnGhsModiClick();
        else if (btnAddOld->isEnabled() && !btnAddNew->isHidden())
            btnAddNew->click();
        return true;
    case Qt::Key_F2:
        if (cxPage->currentIndex() == 0 && btnAddOld->isEnabled())
            btnAddOldClick();
        else if (cxPage->currentIndex() == 1)
            searchPending();
        else if (cxPage->currentIndex() == 2)
            searchQuery();
        return true;
    case Qt::Key_Escape:
        if (finder)
            showFinder(false);
        else if (chooser)
            RzPanel_Ghs2->hide();
        else
            close();
        return true;
    default:
        return false;
    }
}

void TF_DocFrame::keyPressEvent(QKeyEvent* e)
{
    if (tSptm && tSptm->hasFocus() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        QDialog::keyPressEvent(e);
        return;
    }
    if (!FormKeyDown(e->key()))
        QDialog::keyPressEvent(e);
}

void TF_DocFrame::applyFormats()
{
    const bool colour = isTrue(sysParams.cs_ys);
    const bool remark = !settingOff(sysParams.cs_possk);
    auto apply = [&](DataGrid* g, const QList<DocKind::Column>& cols) {
        if (!g)
            return;
        for (const auto& c : cols) {
            switch (c.kind) {
            case DocKind::Column::Money:
                setMoneyColumn(g, c.field);
                g->setColumnVisible(c.field, showCostRight);
                break;
            case DocKind::Column::Qty:
                setQtyColumn(g, c.field);
                break;
            case DocKind::Column::Colour:
                g->setColumnVisible(c.field, colour);
                break;
            case DocKind::Column::Remark:
                g->setColumnVisible(c.field, remark);
                break;
            default:
                break;
            }
            if (!c.footerCaption.isEmpty())
                g->setFooterText(c.field, c.footerCaption);
            if (c.footer == DocKind::Column::Count)
                g->setSummary(c.field, Summary::Count);
            else if (c.footer == DocKind::Column::Sum) {
                if (c.kind == DocKind::Column::Money)
                    setAmountSummary(g, c.field);
                else if (c.kind == DocKind::Column::Qty)
                    setQtySummary(g, c.field);
                else
                    g->setSummary(c.field, Summary::Sum);
            }
        }
    };
    apply(cxGridView, m_kind.lineColumns);
    apply(cxGrid2View, m_kind.pendingHeadColumns);
    apply(cxGrid3View, m_kind.pendingLineColumns);
    for (int i = 0; i < queryGrids.size(); ++i) {
        apply(queryGrids[i], m_kind.queryColumns.value(i));
        apply(queryDetailGrids[i], m_kind.queryDetailColumns.value(i));
    }
    if (tsfje) {
        setMoneyEdit(tsfje);
        tsfje->setVisible(showCostRight);
    }
    if (tyfje) {
        setMoneyEdit(tyfje);
        tyfje->setVisible(showCostRight);
    }
    if (yfje)
        yfje->setVisible(showCostRight);
    btn_Prin3->setEnabled(showCostRight);
}

// --- shared rules of the kinds ------------------------------------------------

QString TF_DocFrame::approvalRefusal(const QString&, const QString&) { return {}; }

void TF_DocFrame::btnModiClick()
{
    db::Dataset& q = *m_kind.entryLines;
    if (!q.active() || q.isEmpty())
        return;
    editMode = m_kind.entryKey;
    curGoodsSn = q.fieldByName(QStringLiteral("g_sn")).asString();
    Forms::showByClassName(m_kind.lineWindow);
    editMode.clear();
    curGoodsSn.clear();
    updateBottomJe();
}

bool TF_DocFrame::keepsEntry()
{
    btnOK->setEnabled(true);
    if (keepEntryOnActivate != QLatin1String("1"))
        return false;
    keepEntryOnActivate = QStringLiteral("0");
    return true;
}

void TF_DocFrame::resetEntryParty()
{
    showFinder(false);
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();
    const DocKind::PartySource& p = m_kind.partySource;
    if (tghs && p.defaultName)
        tghs->setText(p.defaultName());
    if (p.current && p.defaultCode)
        *p.current = p.defaultCode();
}

bool TF_DocFrame::entryComplete()
{
    if (!btnOK->isEnabled())
        return false;
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty()) {
        showMessage(QStringLiteral("单据中没有业务发生，不能保存！"));
        return false;
    }
    if (tghs && tghs->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择供货商！"));
        return false;
    }
    // refused before anything is asked: a head without them cannot be posted
    if (comUser->currentText().isEmpty()) {
        showMessage(QStringLiteral("请选择经办人！"));
        return false;
    }
    if (comCk->currentText().isEmpty()) {
        showMessage(QStringLiteral("请选择仓库！"));
        return false;
    }
    return true;
}

QString TF_DocFrame::numberForSave(const QString& number)
{
    return docs::ensureOwnNumber(kindDef(m_kind), number, docDate());
}

bool TF_DocFrame::addNewGoods(const QString& mode)
{
    selectFlag = m_kind.entryKey;
    Forms::showByClassName(QStringLiteral("TF_Spxxgl_Add"));
    const bool added = selectFlag != m_kind.entryKey && !selectFlag.isEmpty();
    if (added) {
        curGoodsSn = selectFlag;
        editMode = mode;
        Forms::showByClassName(m_kind.lineWindow);
        editMode.clear();
        curGoodsSn.clear();
    }
    selectFlag.clear();
    return added;
}

void TF_DocFrame::followSelection(db::Dataset& list, QWidget* page, int view, const std::function<void()>& detail)
{
    auto busy = std::make_shared<bool>(false);
    connect(&list, &db::Dataset::changed, this, [this, busy, page, view, detail] {
        if (*busy || !page->isVisible() || (view >= 0 && currentView() != view))
            return;
        *busy = true;
        detail();
        *busy = false;
    });
}

void TF_DocFrame::queryDetail(int view, const std::function<void()>& detail, db::Dataset* follow)
{
    while (m_queryDetails.size() <= view)
        m_queryDetails << std::function<void()>();
    m_queryDetails[view] = detail;
    if (follow)
        followSelection(*follow, cxTab3, view, detail);
}

void TF_DocFrame::setQueryDetail()
{
    const std::function<void()> detail = m_queryDetails.value(currentView());
    if (detail)
        detail();
}

QString TF_DocFrame::partyPattern(const QLineEdit* box) const
{
    QString t = box->text().trimmed();
    const DocKind::PartySource& p = m_kind.partySource;
    if (m_kind.chooserWords && (t == p.allWord || t == p.currentWord))
        t.clear();
    return QStringLiteral("%") + sanitizeSql(t) + QStringLiteral("%");
}

QString TF_DocFrame::selectedPendingNumber() const
{
    const db::Dataset& q = F_DataModule->Q_Shdj;
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return {};
    return const_cast<db::Dataset&>(q).fieldByName(QStringLiteral("gl_djh")).asString();
}

void TF_DocFrame::searchPending()
{
    QStringList keyed;
    for (const QString& c : m_kind.pendingKeyColumns)
        keyed << c + QStringLiteral(" like :k");
    db::Dataset& q = F_DataModule->Q_Shdj;
    const DocKind::PartySource& p = m_kind.partySource;
    q.setSql(QStringLiteral("select a.*,%1 as wfje,b.%4,c.ck_name,d.u_name from %2 a,%5 b,jxc_ckxx c,jxc_user d "
                            "where a.%6=b.%6 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.%3=0 ")
                 .arg(m_kind.owedExpression, m_kind.headTable, m_kind.statusColumn, p.name, p.table, p.code) +
             warehouseBinding(QStringLiteral("c")) +
             QStringLiteral(" and (b.%2 like :s or b.%3 like :s or b.%4 like :s) and (%1) order by a.gl_djh")
                 .arg(keyed.join(QStringLiteral(" or ")), p.name, p.shortCode, p.code));
    q.params() = db::Params::of({{"s", partyPattern(tGhsName)},
                                 {"k", QStringLiteral("%") + sanitizeSql(tchkKey->text().trimmed()) + QStringLiteral("%")}});
    q.open();
    setShspList();
}

void TF_DocFrame::setShspList()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!h.active() || h.isEmpty()) {
        q.close();
        return;
    }
    q.setSql(QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from %1 a,"
                            "jxc_goods b where a.g_sn=b.g_sn and gl_djh=:n order by a.id ")
                 .arg(m_kind.lineTable));
    q.params() = db::Params::of({{"n", h.fieldByName(QStringLiteral("gl_djh")).asString()}});
    q.open();
}

void TF_DocFrame::updateCheckShdjYfje()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
    const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
    const docs::Outcome o =
        docs::refreshPendingTotals(kindDef(m_kind), docs::Doc::pending(id, number), isTrue(sysParams.cs_cgje));
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        searchPending();
        return;
    }
    h.requery();
    h.locate(QStringLiteral("id"), id);
}

void TF_DocFrame::btnAddClick()
{
    if (selectedPendingNumber().isEmpty())
        return;
    goodsAddFrom = m_kind.pendingKey;
    Forms::showByClassName(m_kind.addWindow);
    goodsAddFrom = m_kind.entryKey;
    setShspList();
}

void TF_DocFrame::btnTab2ModiClick()
{
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!q.active() || q.isEmpty())
        return;
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    goodsAddFrom = m_kind.pendingKey;
    editMode = m_kind.entryKey + QStringLiteral("_modish");
    curGoodsSn = q.fieldByName(QStringLiteral("g_sn")).asString();
    Forms::showByClassName(m_kind.lineWindow);
    goodsAddFrom = m_kind.entryKey;
    editMode.clear();
    curGoodsSn.clear();
    if (q.active())
        q.locate(QStringLiteral("id"), id);
}

void TF_DocFrame::btnDeleClick()
{
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!q.active() || q.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return;
    const QString number = selectedPendingNumber();
    const qint64 headId = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger();
    const docs::Outcome o = docs::deleteLine(kindDef(m_kind), docs::Doc::pending(headId, number),
                                             q.fieldByName(QStringLiteral("id")).asInteger());
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        searchPending();
        return;
    }
    if (!o.gone) {
        q.requery();
        updateCheckShdjYfje();
    } else {
        searchPending();
    }
}

void TF_DocFrame::btn_DeleClick()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    if (Ui::get().ask(QStringLiteral("您确定要删除“待审核”单据吗！"))) {
        const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
        const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
        // only this pending head, with its lines (the head owner's only
        // when other heads share the number)
        const docs::Outcome o = docs::deletePending(kindDef(m_kind), docs::Doc::pending(id, number));
        if (!o.ok())
            showMessage(o.refusal);   // the transaction has ended
    }
    searchPending();
}

void TF_DocFrame::btn_DateClick()
{
    if (selectedPendingNumber().isEmpty())
        return;
    modiDateFlag = m_kind.entryKey;
    Forms::showByClassName(QStringLiteral("TF_ModiDateJh"));
    modiDateFlag.clear();
}

void TF_DocFrame::btn_ChaKanClick()
{
    const QString n = selectedPendingNumber();
    if (!n.isEmpty())
        previewDocument(n);
}

void TF_DocFrame::btn_CheckClick()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
        return;
    QList<QPair<QString, QString>> docs;
    for (int r = 0; r < h.rawRowCount(); ++r)
        docs << qMakePair(h.value(r, h.fieldIndex(QStringLiteral("gl_djh"))).toString(),
                          h.value(r, h.fieldIndex(m_kind.dateColumn)).toString());
    for (const auto& d : docs) {
        const QString refused = approvalRefusal(d.first, d.second);
        if (!refused.isEmpty()) {
            showMessage(refused);
            continue;
        }
        checkDj(d.first);
    }
    searchPending();
}

void TF_DocFrame::printPendingList()
{
    if (selectedPendingNumber().isEmpty())
        return;
    const QString name = m_kind.reportPrefix + QStringLiteral("dsh");
    listReport.clearVariables();
    listReport.clearDatasets();
    listReport.load(name + QStringLiteral(".fr3"));
    listReport.setDataset(name, &F_DataModule->Q_Shdj);
    listReport.showPreview();
}

QString TF_DocFrame::selectedQueryNumber()
{
    const int view = currentView();
    const QString field = m_kind.queryNumberFields.value(view);
    DataGrid* g = field.isEmpty() ? queryDetailGrids.value(view) : queryGrids.value(view);
    db::Dataset* q = g ? g->dataset() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return {};
    return q->fieldByName(field.isEmpty() ? QStringLiteral("gl_djh") : field).asString();
}

void TF_DocFrame::btn_Chakan3Click()
{
    const QString n = selectedQueryNumber();
    if (!n.isEmpty())
        previewDocument(n);
}

void TF_DocFrame::btn_Prin3Click()
{
    listReport.clearVariables();
    listReport.clearDatasets();
    const int view = currentView();
    db::Dataset* q = queryGrids.value(view) ? queryGrids[view]->dataset() : nullptr;
    if (!q)
        return;
    const bool titled = view == 0 && !m_kind.documentListTitle.isEmpty();
    if (titled && (!q->active() || q->isEmpty()))
        return;
    static const char* const suffix[] = {"djb", "hzb", "mxb"};
    const QString name = m_kind.reportPrefix + QLatin1String(suffix[qBound(0, view, 2)]);
    listReport.load(name + QStringLiteral(".fr3"));
    listReport.setDataset(name, q);
    if (titled)
        listReport.setVariable(QStringLiteral("bTitle"), m_kind.documentListTitle);
    listReport.setVariable(QStringLiteral("date1"), reportText(tdate1->date().toString(QStringLiteral("yyyy-MM-dd"))));
    listReport.setVariable(QStringLiteral("date2"), reportText(tdate2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    listReport.showPreview();
}

void TF_DocFrame::btn_UnChkClick()
{
    if (currentView() != 0) {
        showMessage(m_kind.unapproveViewMessage);
        return;
    }
    const QString n = selectedQueryNumber();
    if (n.isEmpty() || !m_kind.unapprove)
        return;
    unCheckResult.clear();
    m_kind.unapprove(n);
    if (unCheckResult == QLatin1String("ok"))
        searchQuery();
}

void TF_DocFrame::previewDocument(const QString& number)
{
    setPrinPara(number, QStringLiteral("2"));
    frxReport1.showPreview();
}

void TF_DocFrame::loadDocumentReport(const QString& number, const QString& flag, const QString& templateName,
                                     const QMap<QString, QString>& extra)
{
    openQuery(F_DataModule->Q_GoodsPrin, openPrintLines(number, m_kind.prefix));
    frxReport1.clearVariables();
    frxReport1.load(templateName.isEmpty() ? m_kind.reportPrefix + QStringLiteral(".fr3") : templateName);
    frxReport1.setDataset(QStringLiteral("frxDBDataset1"), &F_DataModule->Q_GoodsPrin);
    ReportVariables vars;
    if (flag == QLatin1String("1")) {
        vars[QStringLiteral("comName")] = reportText(companyName);
        vars[QStringLiteral("comTele")] = reportText(companyTele);
        vars[QStringLiteral("comLxr")] = reportText(companyLxr);
        vars[QStringLiteral("comAddress")] = reportText(companyAddress);
        vars[QStringLiteral("Note")] = reportText(tnote->text());
        vars[QStringLiteral("ckName")] = reportText(comCk->currentText());
        vars[QStringLiteral("uName")] = reportText(comUser->currentText());
        vars[QStringLiteral("checker")] = reportText(QString());
        vars[QStringLiteral("sf")] = reportText(amountInCapitals(QString::number(tsfje->value(), 'f', 2)));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            vars[it.key()] = reportText(it.value());
    } else {
        setReportVariables(vars, number, m_kind.entryKey);
    }
    for (auto it = vars.begin(); it != vars.end(); ++it)
        frxReport1.setVariable(it.key(), it.value());
}

void TF_DocFrame::printEntry()
{
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return;
    setPrinPara(jsn->text(), QStringLiteral("1"));
    docprint::printReport(frxReport1, true);
    setButtons();
}

void TF_DocFrame::previewEntry()
{
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return;
    setPrinPara(jsn->text(), QStringLiteral("1"));
    frxReport1.showPreview();
}

TF_CheckFrame::TF_CheckFrame(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("单据审核确认"));
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("待审核单据信息"));
    checkGrid = new QGridLayout(box);
    v->addWidget(box);
    auto* h = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("审核通过(F5)"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"));
    h->addStretch();
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    connect(btnOK, &QPushButton::clicked, this, [this] { saveCheckedValueTab2(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_CheckFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        saveCheckedValueTab2();
        return;
    }
    QDialog::keyPressEvent(e);
}
