#include "masterdata/spxxgl_plimport.h"

#include "core/datamodule.h"
#include "platform/db/sqlnumber.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "masterdata/goodsstore.h"
#include "platform/office/excel.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("配料信息导入"));
    resize(720, 480);
    pages = new QStackedWidget;
    auto* p1 = new QWidget;
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(new QLabel(QStringLiteral("<b>第一步：准备导入数据</b>")));
    v1->addWidget(new QLabel(QStringLiteral("操作说明：\n1. 打开软件提供的Excel模板；\n2. 第一列填写配料的商品编号，第二列填写配料数量；\n"
                                            "3. 点击“打开文件(F2)”选择填好的文件；\n4. 检查无误后点击“导入(F5)”。")));
    urlExcel = new QLabel(QStringLiteral("<a href='#' style='color:blue'>软件提供的Excel模板</a>"));
    v1->addWidget(urlExcel);
    v1->addStretch();
    auto* b1 = new QHBoxLayout;
    btnOpen = new QPushButton(QStringLiteral("打开文件(F2)"));
    btnNext3 = new QPushButton(QStringLiteral("下一步(&N)"));
    btnExit3 = new QPushButton(QStringLiteral("取消(Esc)"));
    b1->addStretch();
    b1->addWidget(btnOpen);
    b1->addWidget(btnNext3);
    b1->addWidget(btnExit3);
    v1->addLayout(b1);
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(QStringLiteral("<b>选择要导入的 商品</b>")));
    v2->addWidget(new QLabel(QStringLiteral("符号：  0 表示数据正确   1 表示数据存在问题，但可导入   2 表示不可导入")));
    cxGrid4 = new DataGrid;
    cxGrid4->setDataset(&F_DataModule->Q_JhImport);
    cxGrid4->addColumn(QStringLiteral(" "), "ts_dzl", 30);
    cxGrid4->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
    cxGrid4->addColumn(QStringLiteral("商品名称"), "g_name", 150);
    cxGrid4->addColumn(QStringLiteral("单位"), "dw_name", 50);
    cxGrid4->addColumn(QStringLiteral("规格型号"), "gg_name", 80);
    cxGrid4->addColumn(QStringLiteral("数量"), "ts_sl", 60);
    cxGrid4->addColumn(QStringLiteral("提示信息"), "ts_note", 150);
    v2->addWidget(cxGrid4, 1);
    auto* b2 = new QHBoxLayout;
    btnPrev4 = new QPushButton(QStringLiteral("上一步(&P)"));
    btnImport = new QPushButton(QStringLiteral("导入(F5)"));
    btnExit4 = new QPushButton(QStringLiteral("取消(Esc)"));
    b2->addStretch();
    b2->addWidget(btnPrev4);
    b2->addWidget(btnImport);
    b2->addWidget(btnExit4);
    v2->addLayout(b2);
    pages->addWidget(p1);
    pages->addWidget(p2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(pages);
    connect(urlExcel, &QLabel::linkActivated, this, &TF_Spxxgl_PlImport::urlExcelClick);
    connect(btnOpen, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnOpenClick);
    connect(btnNext3, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnNext3Click);
    connect(btnPrev4, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::FormActivate);
    connect(btnImport, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnImportClick);
    connect(btnExit3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit4, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Spxxgl_PlImport::FormActivate()
{
    rowCount = 0;
    problemCount = 0;
    pages->setCurrentIndex(0);
    btnNext3->setEnabled(false);
}

void TF_Spxxgl_PlImport::urlExcelClick()
{
    Ui::get().shellOpen(ProgramFolder::file(QStringLiteral("模板文件/配料模板.xlsx")));
}

void TF_Spxxgl_PlImport::btnOpenClick()
{
    const QString f = Ui::get().openFileName(QStringLiteral("打开文件"), QString(), "(*.xlsx)|*.xlsx|(*.xls)|*.xls");
    if (!f.isEmpty())
        readSheet(f);
}

bool TF_Spxxgl_PlImport::readSheet(const QString& path)
{
    office::Sheet sheet;
    QString err;
    if (!office::readFirstSheet(path, &sheet, &err)) {
        showMessage(QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        return false;
    }
    db::Transaction t(accountDb());
    clearMyTempLines();
    rowCount = sheet.dataRowCount();
    problemCount = 0;
    auto text = [](const QVariant& v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double)
            return sqlnum::plain(v.toDouble());
        return v.toString().trimmed();
    };
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString n = text(sheet.cell(r, 0));
        const QString q = text(sheet.cell(r, 1));
        int code = 0;
        QString note = QStringLiteral("可顺利导入");
        if (goodsstore::scalar("select pl_gsn from jxc_plxx where g_sn=:k and pl_gsn=:n", {{"k", passFlag}, {"n", n}})
                .isValid()) {
            code = 2;
            note = QStringLiteral("该配料已存在");
        }
        if (!goodsstore::scalar("select g_sn from jxc_goods where g_sn=:n", {{"n", n}}).isValid()) {
            code = 2;
            note = QStringLiteral("商品不存在");
        }
        bool numeric = false;
        const double qv = q.toDouble(&numeric);
        if (q.isEmpty()) {
            code = 2;
            note = QStringLiteral("数量不能为空");
        } else if (!numeric) {
            code = 2;
            note = QStringLiteral("数量不是有效的数字");
        } else if (qv <= 0) {
            code = 2;
            note = QStringLiteral("数量不能为零或负数");
        }
        if (code != 0)
            ++problemCount;
        accountDb().exec("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (:sn,:sl,:dzl,:note,:aname)",
                         db::Params{{{"sn", n},
                                     {"sl", numeric ? QVariant(qv) : QVariant()},
                                     {"dzl", code},
                                     {"note", note},
                                     {"aname", curAdminName}},
                                    {}});
    }
    t.commit();
    btnNext3->setEnabled(true);
    return true;
}

void TF_Spxxgl_PlImport::btnNext3Click()
{
    pages->setCurrentIndex(1);
    db::Dataset& q = F_DataModule->Q_JhImport;
    q.setSql("select a.*,b.g_name,dw_name,gg_name,color_name from jxc_tempspxf a left outer join jxc_goods b on "
             "a.g_sn=b.g_sn where a.a_name=:o order by a.id");
    q.params().named = {{"o", curAdminName}};
    q.open();
}

void TF_Spxxgl_PlImport::btnImportClick()
{
    if (rowCount == 0) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    {
        db::Transaction t(accountDb());
        accountDb().exec("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) select :k,ts_sl,g_sn,:o from jxc_tempspxf "
                         "where ts_dzl=0 and a_name=:o order by id",
                         db::Params{{{"k", passFlag}, {"o", curAdminName}}, {}});
        clearMyTempLines();
        t.commit();
    }
    showMessage(QStringLiteral("导入完毕\r\n\r\n共") + QString::number(rowCount) + QStringLiteral("条记录\r\n\r\n成功导入") +
                QString::number(rowCount - problemCount) + QStringLiteral("条\r\n\r\n失败") +
                QString::number(problemCount) + QStringLiteral("条"));
    if (F_DataModule->Q_Plxx.active())
        F_DataModule->Q_Plxx.requery();
    F_DataModule->Q_JhImport.close();
    rowCount = 0;
    problemCount = 0;
    accept();
}

void TF_Spxxgl_PlImport::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        btnImportClick();
    else if (e->key() == Qt::Key_F2)
        btnOpenClick();
    else if (e->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(e);
}
