/*
 * Manages the colour names in jxc_color and feeds them back to the goods dialogs. The list window
 * and the add dialog share the dataset Q_Color, whose current row decides which name is
 * preselected in a combo. The global openFrom tells setComValue which dialog is waiting. After
 * each insert or delete the dataset is reopened before the combo is refilled.
 */
#include "masterdata/color.h"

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

TF_Color::TF_Color(QWidget* parent)
    : NameListBase(QStringLiteral("颜色管理"), &F_DataModule->Q_Color, QStringLiteral("编号"), "color_sn",
                   QStringLiteral("颜色名称"), "color_name", parent)
{
    // Newest first, the same order that setComValue gives the combo. The query is set here but not
    // opened.
    F_DataModule->Q_Color.setSql("select * from jxc_color order by id desc");
}

void TF_Color::btnAddClick()
{
    // A save reopens the list on the new row.
    auto* w = Forms::get<TF_Color_Add>();
    Forms::showModal(w);
}

void TF_Color::btnDelClick()
{
    if (!m_ds->active() || m_ds->isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您确定要删除该颜色信息吗！")))
        return;
    accountDb().exec("delete from jxc_color where color_sn=:c", db::Params{{{"c", m_ds->fieldByName("color_sn").asString()}}, {}});
    // Reopening drops the deleted row, and setComValue then preselects whichever row has become
    // current.
    m_ds->close();
    m_ds->open();
    setComValue();
}

void TF_Color::setComValue()
{
    QComboBox* target = nullptr;
    QString caption;
    // The comma operator keeps both assignments under the one if; splitting them into two
    // statements would need braces.
    if (openFrom == "spxxgl_add")
        target = Forms::get<TF_Spxxgl_Add>()->comColor, caption = QStringLiteral("");
    if (openFrom == "spxxgl_modi")
        target = Forms::get<TF_Spxxgl_Modi>()->comColor, caption = QStringLiteral("");
    if (openFrom == "cgjh_goods_add")
        target = Forms::get<TF_Cgjh_Goods_Add>()->comColor, caption = QStringLiteral("增加新颜色...");
    if (!target)
        return;
    fillCombo(target, "jxc_color", "color_name", "id desc", "0", caption);
    // findText gives -1 for a name that is not in the combo, which clears the selection. With an
    // empty list this step is skipped.
    if (m_ds->active() && !m_ds->isEmpty())
        target->setCurrentIndex(target->findText(m_ds->fieldByName("color_name").asString()));
}

TF_Color_Add::TF_Color_Add(QWidget* parent) : NameAddBase(QStringLiteral("颜色"), QStringLiteral("颜色名称："), 16, parent) {}

void TF_Color_Add::FormActivate()
{
    tname->clear();
}

void TF_Color_Add::btnSaveClick()
{
    // Trimming and sanitizing come before the test, so input that ends up empty either way is
    // refused.
    const QString name = sanitizeSql(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(QStringLiteral("颜色名称必须填写！"));
        return;
    }
    const QString code = getNextCode("jxc_color", "color_sn");
    accountDb().exec("insert into jxc_color (color_sn,color_name) values (:c,:n)",
                     db::Params{{{"c", code}, {"n", name}}, {}});
    F_DataModule->Q_Color.close();
    F_DataModule->Q_Color.open();
    // Must precede setComValue, which takes the name from the current row.
    F_DataModule->Q_Color.locate("color_sn", code);
    Forms::get<TF_Color>()->setComValue();
    accept();
}
