#pragma once
// Saving a document window's entry page as the operator does: Yes to the
// save's question, then, when asked, every pending document approved on the
// pending page.
#include "core/datamodule.h"
#include "coreui/docframe.h"
#include "support/scriptedui.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace entrysave {

// Answers the number saved (the kind's newest head) after checking its status.
inline QString saveEntry(TF_DocFrame* w, ScriptedUi* ui, bool approve)
{
    const DocKindDef& k = w->def();
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from " + k.headTable + " order by id desc limit 1");
    if (approve) {
        w->cxPage->setCurrentIndex(1);
        ui->answers.enqueue(Ui::Yes);
        w->btn_CheckClick();
    }
    EXPECT_EQ(getScalar("select " + k.headStatus + " from " + k.headTable + " where gl_djh='" + number + "'").toInt(),
              approve ? 1 : 0);
    return number;
}

}  // namespace entrysave
