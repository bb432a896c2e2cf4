/*
 * Lays out a page of buttons from a fixed table of report templates and opens the chosen one in
 * the report designer. The constructor walks groups(), makes a box per group and a button per
 * entry, and ties each button to designClick with its file name. That file name is also the key in
 * m_buttons, through which designClick finds the caption again. The buttons share one frxReport1
 * and one bbsjFile, so both belong to the latest click.
 */
#include "shell/designer.h"

#include "core/datamodule.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The table is built at the first call and shared afterwards. Its order is the order on screen. A
// file name must appear once only, since it keys m_buttons and a second entry would replace the
// first button there. Captions are read as UTF-8, names and files as Latin-1, so the latter two
// must stay plain ASCII.
const QVector<TF_Bbsj::Group>& TF_Bbsj::groups()
{
    static const QVector<Group> g = {
        {"RzGroupBox_BD", "表单类",
         {{"采购入库单", "cgjh.fr3"}, {"采购退货单", "cgth.fr3"}, {"生产入库单", "scrkd.fr3"},
          {"次品返工单", "sctkd.fr3"}, {"商品销售单", "spxs.fr3"}, {"顾客退货单", "xsth.fr3"},
          {"部门领用单", "bmlyd.fr3"}, {"部门退回单", "bmthd.fr3"}, {"销售单(不含售价)", "spxs4.fr3"},
          {"顾客退货单(不含售价)", "xsth4.fr3"}, {"采购入库单(无进价)", "cgjh2.fr3"},
          {"采购退货单(无进价)", "cgth2.fr3"}}},
        {"RzGroupBox_Rkgl", "入库管理类",
         {{"待审核采购单", "cgjhdsh.fr3"}, {"采购入库单据表", "cgjhdjb.fr3"}, {"采购入库汇总表", "cgjhhzb.fr3"},
          {"采购入库明细表", "cgjhmxb.fr3"}, {"采购退货待审核", "cgthdsh.fr3"}, {"采购退货单据表", "cgthdjb.fr3"},
          {"采购退货汇总表", "cgthhzb.fr3"}, {"采购退货明细表", "cgthmxb.fr3"}, {"生产入库待审核", "scrkdsh.fr3"},
          {"生产入库单据表", "scrkdjb.fr3"}, {"生产入库汇总表", "scrkhzb.fr3"}, {"生产入库明细表", "scrkmxb.fr3"},
          {"生产退库待审核", "sctkdsh.fr3"}, {"生产退库单据表", "sctkdjb.fr3"}, {"生产退库汇总表", "sctkhzb.fr3"},
          {"生产退库明细表", "sctkmxb.fr3"}, {"入库统计表", "rktjb.fr3"}, {"退货统计表", "thtjb.fr3"},
          {"生产入库单(无单价)", "scrkd2.fr3"}, {"次品返工单(无单价)", "sctkd2.fr3"}}},
        {"RzGroupBox_Wlzk", "往来账款类",
         {{"应收款登记表", "yskdjb.fr3"}, {"收款登记表", "ysksk.fr3"}, {"应收款汇总表", "yskhzb.fr3"},
          {"应付款登记表", "yfkdjb.fr3"}, {"付款登记表", "fkdjb.fr3"}, {"应付款汇总表", "yfkhzb.fr3"},
          {"应收款明细表", "yskmxb.fr3"}, {"应付款明细表", "yfkmxb.fr3"}, {"客户收款单", "ysyfskd.fr3"},
          {"客户欠款单", "ysyfysk.fr3"}, {"供货商付款单", "ysyffkd.fr3"}, {"欠款单", "ysyfyfk.fr3"}}},
        {"RzGroupBox_Tjbb", "统计报表类",
         {{"进销存明细表", "jxcmxb.fr3"}, {"进销存汇总表", "jxchzb.fr3"}, {"发货成本单据表", "fhcbdjb.fr3"},
          {"发货成本汇总表", "fhcbhzb.fr3"}, {"销售毛利单据表", "xsmldjb.fr3"}, {"销售毛利汇总表", "xsmlhzb.fr3"},
          {"收货对账单", "shdzd.fr3"}, {"发货对账单", "fhdzd.fr3"}, {"业务员销售明细单据表", "ywyxsdjb.fr3"},
          {"业务员销售汇总表", "ywyxshzb.fr3"}, {"业务员销售明细表", "ywyxsmxb.fr3"}, {"业务员提成", "ywyxstc.fr3"}}},
        {"RzGroupBox_Kcgl", "库存管理类",
         {{"库存盘点待审核", "kcpddsh.fr3"}, {"库存盘点单据表", "kcpddjb.fr3"}, {"库存盘点明细表", "kcpdmxb.fr3"},
          {"库存报警表", "kcbjb.fr3"}, {"库存查询表", "kccx.fr3"}, {"库存盘点单", "kcpdd.fr3"},
          {"库存调拨单", "kcdbd.fr3"}, {"库存调拨待审核", "kcdbdsh.fr3"}, {"库存调拨单据表", "kcdbdjb.fr3"},
          {"库存调拨汇总表", "kcdbhzb.fr3"}, {"库存调拨明细表", "kcdbmxb.fr3"}, {"库存调拨单(预设售价)", "kcdbd2.fr3"},
          {"商品报损报溢单(无进价)", "bsby2.fr3"}, {"商品报损报溢单", "bsby.fr3"}, {"报损报溢单据表", "bsbydjb.fr3"},
          {"报损报溢汇总表", "bsbyhzb.fr3"}, {"报损报溢明细表", "bsbymxb.fr3"}, {"报损报溢待审核", "bsbydsh.fr3"}}},
        {"RzGroupBox_Xtsz", "系统设置类",
         {{"商品信息表", "spxx.fr3"}, {"供货商信息表", "ghsxx.fr3"}, {"客户信息表", "khxx.fr3"},
          {"仓库信息表", "ckxxb.fr3"}, {"员工信息表", "ygxxb.fr3"}, {"商品标价签", "goodsprice.fr3"}}},
        {"RzGroupBox_Ckgl", "出库管理类",
         {{"待审核销售单", "spxsdsh.fr3"}, {"商品销售据表", "spxsdjb.fr3"}, {"商品销售汇总表", "spxshzb.fr3"},
          {"商品销售明细表", "spxsmxb.fr3"}, {"顾客退货待审核", "xsthdsh.fr3"}, {"顾客退货单据表", "xsthdjb.fr3"},
          {"顾客退货汇总表", "xsthhzb.fr3"}, {"顾客退货明细表", "xsthmxb.fr3"}, {"部门领用待审核", "bmlydsh.fr3"},
          {"部门领用单据表", "bmlydjb.fr3"}, {"部门领用汇总表", "bmlyhzb.fr3"}, {"部门领用明细表", "bmlymxb.fr3"},
          {"部门退回待审核", "bmthdsh.fr3"}, {"部门退回单据表", "bmthdjb.fr3"}, {"部门退回汇总表", "bmthhzb.fr3"},
          {"部门退回明细表", "bmthmxb.fr3"}, {"出库统计表", "cktjb.fr3"}, {"退库统计表", "tktjb.fr3"},
          {"部门领用综合表", "bmlyzhb.fr3"}, {"部门领用单(无单价)", "bmlyd2.fr3"}, {"部门退回单(无单价)", "bmthd2.fr3"},
          {"部门领用按部门汇总表", "bmlyhzbbm.fr3"}}},
    };
    return g;
}

TF_Bbsj::TF_Bbsj(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Bbsj"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(900, 640);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    // Lets the host follow the width of the window; otherwise it would keep its own size and the
    // grid would not stretch.
    scroll->setWidgetResizable(true);
    auto* host = new QWidget;
    auto* lay = new QVBoxLayout(host);
    for (const Group& g : groups()) {
        auto* box = new QGroupBox(QString::fromUtf8(g.caption), host);
        box->setObjectName(QString::fromLatin1(g.name));
        auto* grid = new QGridLayout(box);
        int i = 0;
        for (const Entry& e : g.entries) {
            const QString file = QString::fromLatin1(e.file);
            auto* b = new QPushButton(QString::fromUtf8(e.caption), box);
            // The part before the first dot names the button: cgjh.fr3 gives btn_cgjh.
            b->setObjectName(QStringLiteral("btn_") + file.section(u'.', 0, 0));
            // The file name is captured by value because the loop's string is gone by the time of
            // a click.
            connect(b, &QPushButton::clicked, this, [this, file] { designClick(file); });
            // Four buttons to a row: entry 5, counted from 0, lands in row 1, column 1.
            grid->addWidget(b, i / 4, i % 4);
            m_buttons.insert(file, b);
            ++i;
        }
        lay->addWidget(box);
    }
    // Takes up the spare height, so the boxes stay together at the top.
    lay->addStretch();
    scroll->setWidget(host);
    outer->addWidget(scroll);
    // A plain QWidget, unlike a QDialog, does not close on Esc by itself.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void TF_Bbsj::designClick(const QString& fileName)
{
    bbsjFile = report::Report::templatePath(fileName);
    // a missing file opens the designer on an empty template, saved under
    // its name; one that cannot be read is told (its path as written, not
    // lower-cased by the error handler) and kept from being saved over
    try {
        frxReport1.loadFromFile(bbsjFile);
    } catch (const report::ReportError& e) {
        showMessage(e.message());
        return;
    }
    // The dataset is handed over before design() is called. Without a data module this step is
    // skipped and the designer is still opened.
    if (F_DataModule)
        frxReport1.setDataset(QStringLiteral("frxDBDataset1"), &F_DataModule->Q_GoodsPrin);
    // value() gives null for a file that has no button, and the designer then gets an empty
    // caption.
    const QPushButton* b = m_buttons.value(fileName);
    frxReport1.design(b ? b->text() : QString());
}
