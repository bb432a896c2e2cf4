#include "coreui/docframe.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

QComboBox* namedCombo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumWidth(140);
    return c;
}
}  // namespace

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

    // the head fields in the kind's order; the external number goes beside the handler
    auto* head = new QHBoxLayout;
    for (const DocKind::HeadField& h : m_kind.headFields) {
        if (h.field == DocKind::Field::ExternalNumber)
            continue;
        head->addWidget(new QLabel(h.label));
        switch (h.field) {
        case DocKind::Field::Party:
            partyBox = new QLineEdit;
            partyBox->setObjectName(m_kind.partySource.boxName);
            refuseSearchChars(partyBox);
            head->addWidget(partyBox, 2);
            btnSeleGhs = namedButton(QStringLiteral("btnSeleGhs"), QStringLiteral("…"), this);
            btnSeleGhs->setMaximumWidth(28);
            head->addWidget(btnSeleGhs);
            connect(partyBox, &QLineEdit::textEdited, this, [this] { tghsKeyUp(); });
            // a long name taken from the list shows from its start, whole on hover
            connect(partyBox, &QLineEdit::textChanged, this, [this](const QString& name) {
                partyBox->setToolTip(name);
                if (!partyBox->hasFocus())
                    partyBox->setCursorPosition(0);
            });
            connect(btnSeleGhs, &QPushButton::clicked, this, [this] { btnSeleGhsClick(); });
            break;
        case DocKind::Field::Date:
        case DocKind::Field::DateTime: {
            const bool time = h.field == DocKind::Field::DateTime;
            dateCg = time ? new QDateTimeEdit : new QDateEdit;
            dateCg->setObjectName(QStringLiteral("dateCg"));
            dateCg->setDisplayFormat(time ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
            dateCg->setCalendarPopup(true);
            head->addWidget(dateCg);
            connect(dateCg, &QDateTimeEdit::dateChanged, this, [this] { dateCgChange(); });
            connect(dateCg, &QDateTimeEdit::editingFinished, this, [this] { dateCgExit(); });
            break;
        }
        case DocKind::Field::Warehouse:
            comCk = namedCombo(QStringLiteral("comCk"));
            head->addWidget(comCk);
            break;
        case DocKind::Field::SecondWarehouse:
            comCk2 = namedCombo(QStringLiteral("comCk2"));
            head->addWidget(comCk2);
            break;
        case DocKind::Field::DocType:
            comType = namedCombo(QStringLiteral("comType"));
            comType->addItems(h.items);
            head->addWidget(comType);
            break;
        case DocKind::Field::Department:
            comDept = namedCombo(QStringLiteral("comDept"));
            head->addWidget(comDept);
            break;
        case DocKind::Field::ExternalNumber:
            break;
        }
    }
    v->addLayout(head);

    auto* buttons = new QHBoxLayout;
    btnAddOld = namedButton(QStringLiteral("btnAddOld"), m_kind.addOldCaption, this);
    auto* afterAdd = new QHBoxLayout;
    btnModi = namedButton(QStringLiteral("btnModi"), QStringLiteral("修改"), this);
    btnDel = namedButton(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnPrin = new QToolButton;
    btnPrin->setObjectName(QStringLiteral("btnPrin"));
    btnPrin->setText(QStringLiteral("打印"));
    btnPrin->setPopupMode(QToolButton::InstantPopup);
    auto* pm = new QMenu(btnPrin);
    btnPrin_W = pm->addAction(QStringLiteral("打印单据(&W)"));
    btnPrin_X = pm->addAction(QStringLiteral("预览单据(&X)"));
    btnPrin->setMenu(pm);
    auto* entryExtras = new QHBoxLayout;
    buttons->addWidget(btnAddOld);
    buttons->addLayout(afterAdd);
    buttons->addWidget(btnModi);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnPrin);
    buttons->addLayout(entryExtras);
    buttons->addStretch();
    v->addLayout(buttons);
    buildExtraButtons(afterAdd, entryExtras);
    btnAddNew = extraButton(QStringLiteral("btnAddNew"));
    btnInOut = extraButton(QStringLiteral("btnInOut"));
    if (btnInOut)
        btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
    DocActions::bind(btnAddOld, action(DocCommand::AddGoods));
    DocActions::bind(btnModi, action(DocCommand::ModifyLine));
    DocActions::bind(btnDel, action(DocCommand::DeleteLine));
    actions->onTrigger(action(DocCommand::AddGoods), [this] { btnAddOldClick(); });
    actions->onTrigger(action(DocCommand::ModifyLine), [this] { btnModiClick(); });
    actions->onTrigger(action(DocCommand::DeleteLine), [this] { btnDelClick(); });
    actions->onTrigger(action(DocCommand::Barcode), [this] { btnRTmClick(); });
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
    buildTotals(bottom);
    bottom->addWidget(new QLabel(QStringLiteral("经办人：")), 2, 0);
    auto* uh = new QHBoxLayout;
    comUser = new QComboBox;
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(120);
    btnUser = namedButton(QStringLiteral("btnUser"), QStringLiteral("…"), this);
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
    if (m_kind.has(DocKind::Field::ExternalNumber)) {
        lsn2 = new QLabel(m_kind.label(DocKind::Field::ExternalNumber));
        tsn2 = new QLineEdit;
        tsn2->setObjectName(QStringLiteral("tsn2"));
        tsn2->setMaxLength(16);
        bottom->addWidget(lsn2, 2, 2);
        bottom->addWidget(tsn2, 2, 3);
    }
    btnOK = namedButton(QStringLiteral("btnOK"), QStringLiteral("保存(F5)"), this);
    btnCancel = namedButton(QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"), this);
    bottom->addWidget(btnOK, 2, 5);
    bottom->addWidget(btnCancel, 2, 6);
    bottom->setColumnStretch(1, 1);
    bottom->setColumnStretch(3, 1);
    v->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    if (m_kind.barcodePanel)
        buildBarcodePanel();
    if (!m_kind.partySource.none()) {
        partyFinder = new PartyFinder(m_kind.partySource, m_kind.partyAddButton, cxTab1);
        if (partyFinder->addButton)
            connect(partyFinder->addButton, &QPushButton::clicked, this, [this] { btnGhsAddClick(); });
        if (partyFinder->modifyButton)
            connect(partyFinder->modifyButton, &QPushButton::clicked, this, [this] { btnGhsModiClick(); });
        connect(partyFinder->okButton, &QPushButton::clicked, this, [this] { btnGhsOKClick(); });
    }
}

void TF_DocFrame::buildTotals(QGridLayout* bottom)
{
    auto valueLabel = [&](const QString& name, int col) {
        auto* l = new QLabel(QStringLiteral("0"));
        l->setObjectName(name);
        bottom->addWidget(l, 1, col);
        return l;
    };
    switch (m_kind.totals) {
    case DocKind::Totals::None:
        return;
    case DocKind::Totals::SingleTotal:
        bottom->addWidget(new QLabel(m_kind.payableLabel), 1, 0);
        total = valueLabel(QStringLiteral("total"), 1);
        return;
    case DocKind::Totals::CountedBook:
        bottom->addWidget(new QLabel(m_kind.payableLabel), 1, 0);
        countedQty = valueLabel(QStringLiteral("countedQty"), 1);
        bottom->addWidget(new QLabel(m_kind.paidLabel), 1, 2);
        bookQty = valueLabel(QStringLiteral("bookQty"), 3);
        return;
    case DocKind::Totals::PayablePaid:
        break;
    }
    bottom->addWidget(new QLabel(m_kind.payableLabel), 1, 0);
    if (m_kind.settlementCombo) {
        tyfje = new CurrencyEdit;
        tyfje->setObjectName(QStringLiteral("tyfje"));
        tyfje->setReadOnly(true);
        bottom->addWidget(tyfje, 1, 1);
    } else {
        yfje = valueLabel(QStringLiteral("yfje"), 1);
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

void TF_DocFrame::buildBarcodePanel()
{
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
    btnPanelClose = namedButton(QStringLiteral("btnPanelClose"), QStringLiteral("×"), this);
    btnPanelClose->setMaximumWidth(24);
    h->addWidget(btnPanelClose);
    RzPanel_Tm->resize(340, 40);
    connect(btnPanelClose, &QPushButton::clicked, RzPanel_Tm, &QWidget::hide);
}

// The handler chooser button and the dragged barcode panel.
bool TF_DocFrame::entryEvent(QObject* o, QEvent* e)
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
            dragOffset = m->globalPosition().toPoint() - RzPanel_Tm->pos();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            RzPanel_Tm->move(m->globalPosition().toPoint() - dragOffset);
            return true;
        }
    }
    return false;
}

QString TF_DocFrame::docDate() const
{
    // a kind whose date may carry the time shows it only while its setting is on
    const bool time = m_kind.has(DocKind::Field::DateTime) && dateCg->displayFormat().contains(QLatin1String("HH"));
    return time ? dateCg->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
}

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
    const QString more = lineExpressions(QStringLiteral("b"));
    q.setSql(QStringLiteral("select b.*,%2,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,"
                            "a.g_bz%3 from jxc_goods a,%1 b where a.g_sn=b.g_sn and b.gl_djh=:n and b.a_name=:op "
                            "order by b.id")
                 .arg(def().lineTable, lineGoodsColumns(QStringLiteral("a"), QStringLiteral("b")), more));
    q.params() = db::Params::of({{"n", number}, {"op", curAdminName}});
    q.open();
}

QString TF_DocFrame::lineExpressions(const QString& alias) const
{
    if (m_kind.lineExpressions.isEmpty())
        return {};
    const DocKindDef& k = def();
    return QStringLiteral(",") + QString(m_kind.lineExpressions)
                                     .replace(QStringLiteral("{t}"), alias)
                                     .replace(QStringLiteral("{price}"), k.linePrice)
                                     .replace(QStringLiteral("{qty}"), k.lineQty)
                                     .replace(QStringLiteral("{amount}"), k.lineAmount)
                                     .replace(QStringLiteral("{note}"), k.lineNote);
}

double TF_DocFrame::ownLinesTotal(const QString& number, bool skipDiscountLine) const
{
    const db::Result r = accountDb().query(
        QStringLiteral("select sum(%1) from %2 where gl_djh=:n and a_name=:op%3")
            .arg(def().lineAmount, def().lineTable,
                 skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
        db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble();
}

int TF_DocFrame::ownLineCount(const QString& number) const
{
    const db::Result r =
        accountDb().query(QStringLiteral("select count(*) from %1 where gl_djh=:n and a_name=:op").arg(def().lineTable),
                          db::Params::of({{"n", number}, {"op", curAdminName}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toInt();
}

void TF_DocFrame::showLineButtons()
{
    const bool has = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    action(DocCommand::ModifyLine)->setEnabled(has);
    action(DocCommand::DeleteLine)->setEnabled(has);
    btnModi->setVisible(has);
    btnDel->setVisible(has);
    btnPrin->setVisible(has && !isTrue(sysParams.cs_bcqdy));
}

void TF_DocFrame::btnUserClick()
{
    openFrom = m_kind.handlerOpenFrom;
    Forms::showByClassName(QStringLiteral("TF_User2"));
    openFrom.clear();
}

void TF_DocFrame::comUserEnter() { btnUser->show(); }

void TF_DocFrame::comUserExit() { btnUser->hide(); }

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
    for (QComboBox* c : {comCk, comCk2}) {
        if (!c)
            continue;
        if (bindingApplies())
            fillKeyedComboWhere(c, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                QStringLiteral("id"),
                                QStringLiteral("where ck_asn like '%%1%'").arg(sanitizeSql(curAdminSn)), QString());
        else
            fillKeyedCombo(c, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                           QStringLiteral("id"), QString());
        const int i = c->findText(getDefaultWarehouseName());
        c->setCurrentIndex(i >= 0 ? i : (c->count() ? 0 : -1));
        c->setEnabled(true);
    }
}

// a refused future date falls back to today, not to the date before
void TF_DocFrame::dateCgChange()
{
    askFutureDateOnce(dateCg, futureDateAnswer, today());
    // leaving the field for the question may have drawn the refused date's
    // number: the date now shown draws its own
    if (futureDateAnswer == QLatin1String("1"))
        dateCgExit();
}

void TF_DocFrame::dateCgCloseUp()
{
    if (futureDateAnswer == QLatin1String("1"))
        dateCg->setDate(Clock::today());
    futureDateAnswer = QStringLiteral("0");
}

QString TF_DocFrame::goodsOfBarcode(const QString& code)
{
    const db::Result g = accountDb().query(QStringLiteral("select g_sn from jxc_goods where g_sn=:c or g_sptm=:c"),
                                           db::Params::of({{"c", code}}));
    if (!g.rows.isEmpty())
        return g.rows[0][0].toString();
    showMessage(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return {};
}

void TF_DocFrame::showScannedLine(const QString& number)
{
    jsn->setText(number);
    tSptm->clear();
    openGridViewData(number);
    m_kind.entryLines->last();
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

void TF_DocFrame::btnModiClick()
{
    db::Dataset& q = *m_kind.entryLines;
    if (!q.active() || q.isEmpty())
        return;
    openLineDialog(q, m_kind.entryKey);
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
    if (partyFinder)
        partyFinder->showPanel(false);
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();
    const PartySource& p = m_kind.partySource;
    if (partyBox && p.defaultName)
        partyBox->setText(p.defaultName());
    if (p.current && p.defaultCode)
        *p.current = p.defaultCode();
}

bool TF_DocFrame::entryComplete()
{
    if (!btnOK->isEnabled())
        return false;
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return refuseSave(nullptr, QStringLiteral("单据中没有业务发生，不能保存！"));
    if (partyBox && partyBox->text().trimmed().isEmpty())
        return refuseSave(partyBox, m_kind.partySource.missingMessage());
    // refused before anything is asked: a head without them cannot be posted
    if (comUser->currentText().isEmpty())
        return refuseSave(comUser, QStringLiteral("请选择经办人！"));
    if (comCk && comCk->currentText().isEmpty())
        return refuseSave(comCk, QStringLiteral("请选择仓库！"));
    return true;
}

bool TF_DocFrame::refuseSave(QWidget* field, const QString& why)
{
    showMessage(why);
    if (field && field->isEnabled()) {
        cxPage->setCurrentWidget(cxTab1);
        field->setFocus(Qt::OtherFocusReason);
    }
    return false;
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
