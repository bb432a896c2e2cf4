/*
 * Lets the user pick, add and delete rows of jxc_hjxx and hands the chosen name to the goods
 * dialog that opened the list. The list and the add dialog share the dataset Q_Hjxx: the add
 * dialog writes through accountDb, reopens the dataset and places it on the new row. openFrom must
 * name the opener before setComValue runs, as it decides which combo is refilled.
 */
#include "masterdata/hjxx.h"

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

TF_HJxx::TF_HJxx(QWidget* parent)
    : NameListBase(QStringLiteral("货架信息"), &F_DataModule->Q_Hjxx, QStringLiteral("货架编号"), "hj_sn",
                   QStringLiteral("货架名称"), "hj_name", parent)
{
    F_DataModule->Q_Hjxx.setSql("select * from jxc_hjxx order by id");
}

void TF_HJxx::btnAddClick()
{
    // A save reopens the list on the new row.
    auto* w = Forms::get<TF_Hjxx_Add>();
    Forms::showModal(w);
}

void TF_HJxx::btnDelClick()
{
    if (!m_ds->active() || m_ds->isEmpty())
        return;
    // The default row is recognised by its code and not by its name, so renaming it does not lift
    // the guard.
    if (m_ds->fieldByName("hj_sn").asString() == "100001") {
        showMessage(QStringLiteral("默认货架不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("您确定要删除该货架信息吗！")))
        return;
    // The row after the deleted one becomes current and is handed back.
    m_ds->deleteRecord();
    setComValue();
}

void TF_HJxx::setComValue()
{
    QComboBox* target = nullptr;
    QString caption;
    if (openFrom == "spxxgl_add")
        target = Forms::get<TF_Spxxgl_Add>()->comHjxx, caption = QStringLiteral("");
    if (openFrom == "spxxgl_modi")
        target = Forms::get<TF_Spxxgl_Modi>()->comHjxx, caption = QStringLiteral("");
    if (openFrom == "cgjh_goods_add")
        target = Forms::get<TF_Cgjh_Goods_Add>()->comHjxx, caption = QStringLiteral("增加新货架...");
    // With any other opener no combo is touched.
    if (!target)
        return;
    fillCombo(target, "jxc_hjxx", "hj_name", "id", "0", caption);
    // findText gives -1 for a name the combo lacks, which leaves no entry selected.
    if (m_ds->active() && !m_ds->isEmpty())
        target->setCurrentIndex(target->findText(m_ds->fieldByName("hj_name").asString()));
}

TF_Hjxx_Add::TF_Hjxx_Add(QWidget* parent) : NameAddBase(QStringLiteral("增加货架信息"), QStringLiteral("货架名称："), 16, parent) {}

void TF_Hjxx_Add::FormActivate()
{
    // The edit keeps the text of its previous use.
}

void TF_Hjxx_Add::btnSaveClick()
{
    const QString name = sanitizeSql(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(QStringLiteral("货架名称必须填写！"));
        return;
    }
    const QString code = getNextCode("jxc_hjxx", "hj_sn");
    accountDb().exec("insert into jxc_hjxx (hj_sn,hj_name) values (:c,:n)",
                     db::Params{{{"c", code}, {"n", name}}, {}});
    // The insert bypassed the dataset, so it is reopened to read the row before locate can find
    // the code.
    F_DataModule->Q_Hjxx.close();
    F_DataModule->Q_Hjxx.open();
    F_DataModule->Q_Hjxx.locate("hj_sn", code);
    accept();
}
