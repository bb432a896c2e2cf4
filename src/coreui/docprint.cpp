/*
 * Fills the document and list reports, and refuses a template that would print figures the user
 * has no right to see. loadDocumentReport works in a fixed order: template, rights check, lines,
 * variables; a false return means there is nothing to show or print. The rights checks share
 * hiddenByRights, which gathers the hidden names from the kind's columns and the amount variables.
 * Reports are previewed from the frame, while direct printing goes through the replaceable
 * printReport.
 */
#include "coreui/docprint.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/printdata.h"
#include "core/reportvars.h"
#include "core/textutil.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/listprint.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace docprint {
std::function<bool(report::Report&, bool)> printReport = [](report::Report& r, bool askPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter) {
        // The dialog writes the user's choices into printer, which the print below then uses;
        // without it the system's default printer is taken. Cancelling returns false and prints
        // nothing.
        QPrintDialog dlg(&printer);
        if (Ui::get().showModal(&dlg) != QDialog::Accepted)
            return false;
    }
    return r.print(&printer);
};
}

void TF_DocFrame::previewDocument(const QString& number)
{
    if (setPrinPara(number, QStringLiteral("2")))
        frxReport1.showPreview();
}

bool TF_DocFrame::loadDocumentReport(const QString& number, const QString& flag, const QString& templateName,
                                     const QMap<QString, QString>& extra)
{
    // frxReport1 is reused between documents, so variables and datasets of the previous one must
    // go before the next template is loaded.
    frxReport1.clearVariables();
    frxReport1.clearDatasets();
    if (!frxReport1.loadForPrint(templateName.isEmpty() ? m_kind.documentReport + QStringLiteral(".fr3") : templateName))
        return false;
    // The check reads the loaded template, so it can only come after loading; it comes before the
    // lines are opened so that a refusal costs no query. Clearing the report leaves no refused
    // template behind to be previewed.
    if (!printShowsNothingHidden(frxReport1)) {
        frxReport1.clear();
        return false;
    }
    openQuery(F_DataModule->Q_GoodsPrin, openPrintLines(number, def().key));
    frxReport1.setDataset(QStringLiteral("frxDBDataset1"), &F_DataModule->Q_GoodsPrin);
    ReportVariables vars;
    // Flag "1" takes the head from the entry page's boxes as they stand now; any other flag has
    // the variables set from the document number and the report kind.
    if (flag == QLatin1String("1")) {
        vars = companyVariables();
        vars[QStringLiteral("Note")] = reportText(entry->tnote->text());
        vars[QStringLiteral("ckName")] = reportText(entry->comCk->currentText());
        vars[QStringLiteral("uName")] = reportText(entry->comUser->currentText());
        vars[QStringLiteral("checker")] = reportText(QString());
        // kinds without a money panel print no paid amount
        if (entry->tsfje)
            vars[QStringLiteral("sf")] = reportText(amountInCapitals(QString::number(entry->tsfje->value(), 'f', 2)));
        // Written last, so an extra value replaces a variable of the same name; with other flags
        // extra is not used.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            vars[it.key()] = reportText(it.value());
    } else {
        setReportVariables(vars, number, def().reportKind);
    }
    for (auto it = vars.begin(); it != vars.end(); ++it)
        frxReport1.setVariable(it.key(), it.value());
    return true;
}

void TF_DocFrame::printEntry()
{
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return;
    if (setPrinPara(entry->jsn->text(), QStringLiteral("1")))
        docprint::printReport(frxReport1, true);
    // Runs whatever printReport returned, so also after a cancelled printer dialog.
    setButtons();
}

void TF_DocFrame::previewEntry()
{
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return;
    if (setPrinPara(entry->jsn->text(), QStringLiteral("1")))
        frxReport1.showPreview();
}

void TF_DocFrame::printPendingList()
{
    if (selectedPendingNumber().isEmpty())
        return;
    // The report must be open before its template can be checked, so the order of the two
    // conditions matters.
    if (openListReport(listReport, m_kind.pendingReport, &F_DataModule->Q_Shdj) &&
        listPrintShowsNothingHidden(listReport, m_kind.pendingReport, m_kind.pendingHeadColumns))
        listReport.showPreview();
}

bool TF_DocFrame::amountsShown() const { return showCostRight; }

QSet<QString> TF_DocFrame::hiddenByRights() const
{
    // Columns of every grid and view are pooled, so a field hidden in one view is refused in all
    // reports of the kind.
    QList<DocColumn> cols = m_kind.lineColumns + m_kind.pendingHeadColumns + m_kind.pendingLineColumns;
    for (const DocKind::QueryPage& p : m_kind.queryPages)
        for (const DocKind::QueryView& v : p.views)
            cols += v.columns + v.detailColumns;
    QSet<QString> hidden = rightsHiddenFields(cols);
    if (!amountsShown())
        for (const QString& v : amountVariables())
            hidden.insert(v);
    return hidden;
}

namespace {
const QString kHiddenRefusal = QStringLiteral("您没有查看该报表中金额或价格的权限，不能打印！");
}

bool TF_DocFrame::printShowsNothingHidden(const report::Report& r) const
{
    if (printsNoneOf(r, hiddenByRights()))
        return true;
    showMessage(kHiddenRefusal);
    return false;
}

bool TF_DocFrame::listPrintShowsNothingHidden(const report::Report& r, const QString& list,
                                              const QList<DocColumn>& cols) const
{
    // An empty set means nothing is withheld, and the stricter test against the shown columns is
    // then skipped.
    const QSet<QString> hidden = hiddenByRights();
    // the columns' kinds say what is hidden, not their fields' names: a
    // figure printed under a name no shown column has is refused too
    if (printsNoneOf(r, hidden) && (hidden.isEmpty() || readsOnly(r, list, rightsShownFields(cols))))
        return true;
    showMessage(kHiddenRefusal);
    return false;
}

// Applies the same two tests as listPrintShowsNothingHidden, but to the template file by name and
// without a message. Keep the two in step, or a list offered as printable could be refused later.
bool TF_DocFrame::listPrintable(const QString& name, const QList<DocColumn>& cols) const
{
    const QString file = name + QStringLiteral(".fr3");
    const QSet<QString> hidden = hiddenByRights();
    return templatePrintsNoneOf(file, hidden) &&
           (hidden.isEmpty() || templateReadsOnly(file, name, rightsShownFields(cols)));
}
