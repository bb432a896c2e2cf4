/*
 * Manages the unit names in jxc_dw in the same way as the colours: a list window and an add dialog
 * share the dataset Q_Dw. Saving inserts a row under the next code, reopens the dataset and moves
 * to that row. setComValue carries the current name into the combo of the goods dialog that
 * openFrom names.
 */
#include "masterdata/dwgl.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLineEdit>

TF_Dwgl::TF_Dwgl(QWidget* parent)
    : NameListBase(QStringLiteral("单位管理"), &F_DataModule->Q_Dw, QStringLiteral("编号"), "dw_sn",
                   QStringLiteral("单位名称"), "dw_name", parent)
{
    F_DataModule->Q_Dw.setSql("select * from jxc_dw order by id desc");
}

void TF_Dwgl::btnAddClick()
{
    // A save reopens the list on the new row.
    auto* w = Forms::get<TF_Dwgl_Add>();
    Forms::showModal(w);
}

void TF_Dwgl::btnDelClick()
{
    // Guards the read of dw_sn below, which needs an open dataset with a current row.
    if (!m_ds->active() || m_ds->isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您确定要删除该单位信息吗！")))
        return;
    accountDb().exec("delete from jxc_dw where dw_sn=:c", db::Params{{{"c", m_ds->fieldByName("dw_sn").asString()}}, {}});
    m_ds->close();
    // The deletion went straight to the database, so the dataset shows it only after being
    // reopened. The combo is refilled afterwards to lose the name as well.
    m_ds->open();
    setComValue();
}

void TF_Dwgl::setComValue()
{
    QComboBox* target = nullptr;
    QString caption;
    if (openFrom == "spxxgl_add")
        target = Forms::get<TF_Spxxgl_Add>()->ComDw, caption = QStringLiteral("增加新单位...");
    if (openFrom == "spxxgl_modi")
        target = Forms::get<TF_Spxxgl_Modi>()->ComDw, caption = QStringLiteral("增加新单位...");
    if (openFrom == "cgjh_goods_add")
        target = Forms::get<TF_Cgjh_Goods_Add>()->ComDw, caption = QStringLiteral("增加新单位...");
    // Opened from anywhere else, the list has no combo to fill.
    if (!target)
        return;
    // Refilling comes first because findText below searches the new entries; a unit missing from
    // them gives -1 and leaves nothing selected.
    fillCombo(target, "jxc_dw", "dw_name", "id desc", "0", caption);
    if (m_ds->active() && !m_ds->isEmpty())
        target->setCurrentIndex(target->findText(m_ds->fieldByName("dw_name").asString()));
}

TF_Dwgl_Add::TF_Dwgl_Add(QWidget* parent) : NameAddBase(QStringLiteral("增加单位"), QStringLiteral("单位名称："), 32, parent) {}

void TF_Dwgl_Add::FormActivate()
{
    // Keeps a name from an earlier use of the dialog from being saved again.
    tname->clear();
}

void TF_Dwgl_Add::btnSaveClick()
{
    const QString name = sanitizeSql(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(QStringLiteral("单位名称必须填写！"));
        return;
    }
    const QString code = getNextCode("jxc_dw", "dw_sn");
    accountDb().exec("insert into jxc_dw (dw_sn,dw_name) values (:c,:n)",
                     db::Params{{{"c", code}, {"n", name}}, {}});
    F_DataModule->Q_Dw.close();
    F_DataModule->Q_Dw.open();
    // Reopening loses the old position, so the new row is found by the code generated above.
    F_DataModule->Q_Dw.locate("dw_sn", code);
    accept();
}
