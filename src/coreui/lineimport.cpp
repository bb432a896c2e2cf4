/*
 * Stages a workbook's rows as the operator's work rows and, once confirmed, has the importable
 * ones copied into the draft of the window that the kind's frame() answers. readFile runs the
 * kind's check on each row, stage writes the line with its verdict, openStaged passes the staged
 * rows to the preview, and btnImportClick hands over to docs::addBasketLines. The counters that
 * readFile sets tie the steps together: the import refuses while rowsRead is 0 and reports the
 * counts when it closes.
 */
#include "coreui/lineimport.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "coreui/docframe.h"
#include "platform/ui/ui.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

// The base reads kind.text before kind is moved into m_kind; from then on only m_kind may be used,
// as the body does.
TF_LineImport::TF_LineImport(LineImportKind kind, QWidget* parent)
    : SheetImportWizard(kind.text, parent), cxGridView(stagedGrid()), m_kind(std::move(kind))
{
    addStagedLineColumns(cxGridView, m_kind.noteWidth);
}

void TF_LineImport::FormActivate()
{
    rowsSkipped = 0;
    SheetImportWizard::FormActivate();
}

QString TF_LineImport::verdictColumn() const
{
    return m_kind.frame()->def().lineRate.isEmpty() ? QStringLiteral("ts_dzl") : QStringLiteral("ghs_sn");
}

void TF_LineImport::stage(const StagedLine& l)
{
    QVariantMap values{{QStringLiteral("g_sn"), l.goods},
                       {QStringLiteral("ts_dj"), l.price},
                       {QStringLiteral("ts_sl"), l.qty},
                       {QStringLiteral("ts_zje"), l.amount},
                       {QStringLiteral("ts_note"), l.verdict.note},
                       {QStringLiteral("a_name"), curAdminName}};
    const QString verdict = verdictColumn();
    values.insert(verdict, verdict == QLatin1String("ghs_sn") ? QVariant(QString::number(l.verdict.verdict))
                                                               : QVariant(l.verdict.verdict));
    // A column in more replaces the value set above under the same name, so a kind can override a
    // standard column.
    values.insert(l.more);
    QStringList cols, marks;
    db::Params p;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QLatin1Char(':') + it.key();
        // a figure the sheet did not give as a number (NaN) shows empty
        const bool unread = it.value().typeId() == QMetaType::Double && std::isnan(it.value().toDouble());
        p.named.insert(it.key(), unread ? QVariant() : it.value());
    }
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (%1) values (%2)")
                         .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     p);
}

bool TF_LineImport::readFile(const QString& path)
{
    ImportSheet sheet(m_kind.columns, m_kind.keys);
    if (!sheet.read(path))
        return false;
    TF_DocFrame* w = m_kind.frame();
    const ImportTarget to{w->entry->jsn->text(), w->warehouseKey(), w->docDate()};
    int read = 0, refused = 0, skipped = 0;
    {
        db::Transaction t(accountDb());
        clearMyTempLines();
        // Row 0 is passed over: a sheet of 4 rows counts 3 as read, with the refused and the
        // skipped ones among them.
        for (int r = 1; r < sheet.rowCount(); ++r) {
            ++read;
            std::optional<StagedLine> line = m_kind.check(sheet, r, to);
            if (!line) {
                ++skipped;
                continue;
            }
            if (const QString left = sheet.untitledNote(r); !left.isEmpty() && !line->verdict.refused())
                line->verdict.warn(left);
            stage(*line);
            if (line->verdict.refused())
                ++refused;
        }
        t.commit();
    }
    // The counters change only after the commit, so a workbook that cannot be read leaves them as
    // they were.
    rowsRead = read;
    rowsRefused = refused;
    rowsSkipped = skipped;
    totalsLeftOut = sheet.totalsLeftOut();
    btnNext3->setEnabled(true);
    return true;
}

void TF_LineImport::openStaged() { openStagedLines(verdictColumn()); }

void TF_LineImport::btnImportClick()
{
    if (rowsRead == 0) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    // the rows that may be imported become lines of the entry page's draft,
    // under a number of the operator's own; the staged rows go
    TF_DocFrame* w = m_kind.frame();
    docs::BasketCopy how;
    how.importVerdicts = true;
    const docs::Outcome o = docs::addBasketLines(w->def(), w->servedDoc(false), w->docDate(), how);
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended; the rows stay staged
        return;
    }
    w->entry->jsn->setText(o.number);
    // repeated goods are imported as further lines, so the closing message
    // reports the counts only and does not claim they were left out
    showMessage(summary(rowsRead, rowsRefused, rowsSkipped, totalsLeftOut));
    w->openGridViewData(o.number);
    w->setButtons();
    F_DataModule->Q_JhImport.close();
    accept();
    // Zeroed only after summary has used them; a further click then stops at the check of rowsRead
    // until a workbook is read again.
    rowsRead = rowsRefused = rowsSkipped = 0;
}
