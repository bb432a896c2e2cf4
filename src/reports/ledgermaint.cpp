/*
 * Builds the windows that change stock-ledger figures after the fact: two tools that run from a
 * date over a warehouse, and an editor for the average cost of one goods. The two tools share the
 * flow of LedgerRunDialog: FormActivate sets the defaults, then btnSaveClick asks, reads the
 * widgets into plain values and passes them through offwindow::run to the subclass's run(), which
 * forwards them to ledgertools. The average cost editor stands apart from that base: its opener
 * supplies the figures through setGoods, and btnOKClick hands the new one to
 * ledgertools::setAverageCost.
 */
#include "reports/ledgermaint.h"

#include "core/datamodule.h"
#include "core/ledgertools.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/offwindow.h"
#include "coreui/statframe.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

void fillMaintenanceWarehouses(QComboBox* combo) { fillOperatorWarehouses(combo); }

// ---------------------------------------------------------------- run from a date

LedgerRunDialog::LedgerRunDialog(const Texts& texts, QCheckBox* option, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_option(option)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    tdate1 = dateBox(QStringLiteral("tdate1"));
    comCk = new QComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    g->addWidget(new QLabel(texts.dateCaption, this), 0, 0);
    g->addWidget(tdate1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("当前仓库："), this), 1, 0);
    g->addWidget(comCk, 1, 1);
    if (option) {
        // The subclass creates the option before this dialog exists, so it arrives without a
        // parent; adopting it here gives it an owner and makes it findable as a child.
        option->setParent(this);
        g->addWidget(option, 2, 0, 1, 2);
    }
    v->addLayout(g);
    auto* box = new QGroupBox(texts.noteTitle, this);
    auto* bl = new QVBoxLayout(box);
    auto* text = new QLabel(texts.note, box);
    text->setWordWrap(true);
    bl->addWidget(text);
    v->addWidget(box);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    v->addLayout(buttons);
    resize(460, 320);
    windowkeys::enterMovesFocus(this);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
    connect(btnSave, &QPushButton::clicked, this, &LedgerRunDialog::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Puts the window back to its defaults at each activation, so the date, warehouse list and option
// of an earlier use do not carry over; reset() lets a subclass clear its own widgets.
void LedgerRunDialog::FormActivate()
{
    // Cleared here so that done() tells of this activation only, not of a run finished earlier.
    m_done = false;
    const QDate t = Clock::today();
    // Goes to the first of the month before stepping back, so the day never matters: 31 March
    // gives 1 February, and 15 January gives 1 December of the previous year.
    tdate1->setDate(QDate(t.year(), t.month(), 1).addMonths(-1));
    fillMaintenanceWarehouses(comCk);
    reset();
}

void LedgerRunDialog::btnSaveClick()
{
    // With no warehouse selected, for instance when the list is empty, nothing runs and the window
    // stays open.
    if (comCk->currentIndex() < 0)
        return;
    // Answering No closes the window as rejected, with done() still false.
    if (!askYesNo(m_texts.question)) {
        reject();
        return;
    }
    // the question is answered before the run's transaction opens, the
    // notice shown after it committed
    const QString from = tdate1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The key is what run() receives, not the caption shown in the list.
    const QString warehouse = keyedcombo::currentKey(comCk);
    // A tool without an option passes false.
    const bool option = m_option && m_option->isChecked();
    // The lambda captures these locals by reference, so they must outlive the work; the lines
    // below also count on the run being over when this call returns.
    offwindow::run(m_texts.working, [&](const offwindow::Steps& steps) { run(from, warehouse, option, steps); });
    // Set only after the run has returned, so an exception leaving the line above would keep
    // done() false.
    m_done = true;
    showMessage(m_texts.finished);
    accept();
}

// ---------------------------------------------------------------- recalculation

TF_Kccx_Js::TF_Kccx_Js(QWidget* parent)
    : LedgerRunDialog({QStringLiteral("F_Kccx_Js"), QStringLiteral("重新计算结存数据"), QStringLiteral("开始计算日期："),
                       QStringLiteral("重新计算进销存统计说明"),
                       QStringLiteral("当补录了以前日期的单据、或者库存结存数量和金额与实际不符时，可以从某一日期开始"
                                      "重新计算每个商品在所选仓库的结存数量、成本均价和结存金额，同时核对商品的库存总数。"
                                      "\n\n重新计算会修改数据，并且不可恢复，请先备份数据。"),
                       QStringLiteral("重新计算会修改期末结存及其他数据，\r\n\r\n并且不可恢复。现在是否重新计算？"),
                       QStringLiteral("正在重新计算结存数据……"), QStringLiteral("重新计算完成！")},
                      nullptr, parent)
{
}

// The option parameter stays unnamed because this tool gives the base no checkbox and the value is
// always false.
ledgertools::RunResult TF_Kccx_Js::run(const QString& from, const QString& warehouse, bool,
                                       const ledgertools::Progress& progress)
{
    return ledgertools::recalcLedger(from, warehouse, progress);
}

// ---------------------------------------------------------------- average cost

TF_Kccx_Jj::TF_Kccx_Jj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Kccx_Jj"));
    setWindowTitle(QStringLiteral("修改当前库存均价"));
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("库存商品信息"), this);
    auto* g = new QGridLayout(box);
    gsn = new QLabel(box);
    gname = new QLabel(box);
    gkc = new QLabel(box);
    gbz = new QLabel(box);
    // Never shown: it carries the warehouse key from setGoods to btnOKClick, while gkc shows the
    // name.
    RSN = new QLabel(box);
    RSN->setObjectName(QStringLiteral("RSN"));
    RSN->hide();
    txjj = new CurrencyEdit(box);
    txjj->setObjectName(QStringLiteral("txjj"));
    txjj->setEditMaxLength(9);
    int r = 0;
    // Each pair becomes one grid row, caption left and widget right; only the two price rows get a
    // unit label in the third column.
    for (auto [caption, w] : {std::pair<const char*, QWidget*>{"商品编号：", gsn}, {"商品名称：", gname},
                              {"仓库名称：", gkc}, {"当前均价：", gbz}, {"新均价：", txjj}}) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), box), r, 0);
        g->addWidget(w, r, 1);
        if (w == gbz || w == txjj)
            g->addWidget(new QLabel(QStringLiteral("(元)"), box), r, 2);
        ++r;
    }
    v->addWidget(box);
    auto* note = new QLabel(QStringLiteral("(注意：因为成本均价是由程序累计计算得到，在计算销售毛利的时候会用到。所以，成本均价\n"
                                           "不建议经常手动修改。)"),
                            this);
    v->addWidget(note);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    windowkeys::enterMovesFocus(this);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    connect(btnOK, &QPushButton::clicked, this, &TF_Kccx_Jj::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Must run before the user confirms, since btnOKClick takes the goods code and warehouse key back
// from these labels.
void TF_Kccx_Jj::setGoods(const QString& goods, const QString& name, const QString& warehouse,
                          const QString& warehouseName, double average)
{
    gsn->setText(goods);
    gname->setText(name);
    gkc->setText(warehouseName);
    RSN->setText(warehouse);
    // Kept as a number because gbz holds only formatted text; btnOKClick compares the new average
    // with this value.
    m_shown = average;
    gbz->setText(amountText(average));
    txjj->setValue(average);
}

void TF_Kccx_Jj::FormActivate()
{
    // The same number of decimals that btnOKClick rounds to when it looks for a change.
    txjj->setDecimalPlaces(amountDecimals);
    txjj->setFocus();
    txjj->selectAll();
}

void TF_Kccx_Jj::btnOKClick()
{
    // Tests the text and not the value, so an entered 0 goes on to the checks below while an empty
    // field is stopped here.
    if (txjj->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("新均价必须输入！"));
        return;
    }
    // the rows and the goods keep their own figures, which a rounded 当前均价
    // may not tell apart
    if (roundTo(txjj->value(), amountDecimals) == roundTo(m_shown, amountDecimals)) {
        // With two decimals, a shown average of 3.14159 and an entry of 3.14 both round to 3.14,
        // so the window closes as accepted without a write.
        accept();
        return;
    }
    // A non-empty result is the reason for refusal; it is shown and the window stays open, so the
    // entry can be corrected.
    const QString refusal = ledgertools::setAverageCost(gsn->text(), RSN->text(), txjj->value());
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- re-pricing

TF_Jxctj_Tb::TF_Jxctj_Tb(QWidget* parent)
    : LedgerRunDialog({QStringLiteral("F_Jxctj_Tb"), QStringLiteral("出库成本价同步"), QStringLiteral("开始同步日期："),
                       QStringLiteral("出库成本价同步说明"),
                       QStringLiteral("先录入了销售、领用、报损等出库单据，后来才补录以前日期的进货单时，这些出库单据"
                                      "记下的成本价就不对了。正常的顺序是先进货、后出库。\n\n同步会按每笔出库发生时的"
                                      "成本均价重新写入出库成本价，修改数据并且不可恢复，请先备份数据。"),
                       QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"),
                       QStringLiteral("正在同步出库成本价……"), QStringLiteral("单价同步完成！")},
                      new QCheckBox(QStringLiteral("修改原始单据的价格（销售单修改成本价）")), parent),
      chkJg(findChild<QCheckBox*>())
{
    // The base constructor has already adopted the checkbox, which is how the initializer finds it
    // by type. That search relies on it being the only QCheckBox in the dialog; a second one would
    // make the match ambiguous.
    chkJg->setObjectName(QStringLiteral("chkJg"));
}

// Called from FormActivate, so rewriting the original documents has to be ticked anew each time.
void TF_Jxctj_Tb::reset() { chkJg->setChecked(false); }

ledgertools::RunResult TF_Jxctj_Tb::run(const QString& from, const QString& warehouse, bool rewriteDocuments,
                                        const ledgertools::Progress& progress)
{
    // rewriteDocuments is the state of chkJg as btnSaveClick read it before the run started;
    // reading the checkbox here would touch a widget off its thread.
    return ledgertools::repriceOutbound(from, warehouse, rewriteDocuments, progress);
}
