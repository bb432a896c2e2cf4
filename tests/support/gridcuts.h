#pragma once
// What a grid on screen shows cut short: a column caption, a figure of the
// rows in view or a footer, each narrower than its column draws it. A cut
// figure reads as another figure ("￥5,139,999,99…"), so none may be cut.
#include "platform/ui/datagrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace gridcuts {

// One text cut short: where, what, the room it needs and the room it has.
inline QString describe(const QString& where, const QString& text, int need, int room)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(where, text).arg(need).arg(room);
}

// The texts of a shown grid that do not fit their column, described.
inline QStringList of(const DataGrid* g, int rows = 30)
{
    QStringList cut;
    QTableView* v = g->view();
    const QAbstractItemModel* m = v->model();
    const QHeaderView* h = v->horizontalHeader();
    QStyle* s = v->style();
    const int headerMargin = s->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int cellMargin = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    for (int i = 0; i < g->columnCount(); ++i) {
        if (h->isSectionHidden(i))
            continue;
        const QString field = g->column(i).field;
        const int room = h->sectionSize(i);
        const QString caption = m->headerData(i, Qt::Horizontal).toString();
        int need = h->fontMetrics().horizontalAdvance(caption) + 2 * headerMargin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
            need += s->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + headerMargin;
        if (need > room)
            cut << describe(field + QStringLiteral(" caption"), caption, need, room);
        // figures are the right-aligned cells
        for (int r = 0; r < std::min(rows, m->rowCount()); ++r) {
            const QModelIndex at = m->index(r, i);
            if (!(Qt::Alignment(m->data(at, Qt::TextAlignmentRole).toInt()) & Qt::AlignRight))
                continue;
            const QString text = m->data(at).toString();
            const int cellNeed = v->fontMetrics().horizontalAdvance(text) + 2 * cellMargin;
            if (cellNeed > room) {
                cut << describe(field + QStringLiteral(" row ") + QString::number(r + 1), text, cellNeed, room);
                break;
            }
        }
        if (g->footerVisible()) {
            const QString total = g->footerText(field);
            // the footer cell's frame and its 4 px margins each side
            const int footNeed = g->fontMetrics().horizontalAdvance(total) + 10;
            if (!total.isEmpty() && footNeed > room)
                cut << describe(field + QStringLiteral(" footer"), total, footNeed, room);
        }
    }
    return cut;
}

}  // namespace gridcuts
