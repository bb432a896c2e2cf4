/*
 * Gives the shared party list its customer side: the add, change, search and import dialogs, and a
 * button that opens the price quotes of the current customer. The quotes window learns its
 * customer from curKhSn, which is set before it is shown and cleared after it closes.
 */
#include "masterdata/khgl.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "masterdata/khbj.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_import.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_search.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>

TF_Khgl::TF_Khgl(QWidget* parent) : PartyList(customerKind(), parent)
{
    btnQuote = new QPushButton(QStringLiteral("报价"), this);
    // Puts the button directly before the import button. This counts on the button bar being the
    // first item of the parent's layout.
    if (auto* bar = qobject_cast<QHBoxLayout*>(btnAdd->parentWidget()->layout()->itemAt(0)->layout()))
        bar->insertWidget(bar->indexOf(btnImport), btnQuote);
    connect(btnQuote, &QPushButton::clicked, this, [this] { btnQuoteClick(); });
}

QDialog* TF_Khgl::addDialog() { return Forms::get<TF_Khgl_Add>(); }
QDialog* TF_Khgl::modiDialog() { return Forms::get<TF_Khgl_Modi>(); }
QDialog* TF_Khgl::searchDialog() { return Forms::get<TF_Khgl_Search>(); }

void TF_Khgl::btnImportClick()
{
    auto* w = Forms::get<TF_Khgl_Import>();
    Forms::showModal(w);
}

void TF_Khgl::btnQuoteClick()
{
    if (list().isEmpty())
        return;
    curKhSn = list().fieldByName(QStringLiteral("kh_sn")).asString();
    auto* w = Forms::get<TF_Khbj>();
    w->setWindowTitle(QStringLiteral("客户报价--") + list().fieldByName(QStringLiteral("kh_name")).asString());
    Forms::showModal(w);
    // Closes the quote datasets once the modal run has ended.
    w->FormClose();
    curKhSn.clear();
}

PartyList* TF_Khgl_Search::listWindow() { return Forms::get<TF_Khgl>(); }
