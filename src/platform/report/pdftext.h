#pragma once
#include "platform/report/engine.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

namespace report {

// The texts a report drew into a PDF, page by page in drawing order, each
// with the font it was drawn in.
class DrawnText {
public:
    void add(const PreparedPage& page);
    struct Run {
        int font;   // into fonts()
        QString text;
    };
    const QVector<QVector<Run>>& pages() const { return m_pages; }
    const QList<QFont>& fonts() const { return m_fonts; }

private:
    QList<QFont> m_fonts;
    QVector<QVector<Run>> m_pages;
};

// The PDF writer gives each glyph of a font one text, the lowest code point
// the font draws with it: 胶 comes back as 㬵, 人 as the radical ⼈, and
// where both of such a pair are printed one of them is always wrong. This
// sets the text of every glyph the report drew to the character drawn,
// appending the corrections to the file as an update (no byte of it moves).
// A PDF it cannot follow is left as it is.
void restoreDrawnText(QByteArray& pdf, const DrawnText& drawn);

// The glyph -> text entries of a ToUnicode map as the PDF writer writes it
// ("<g> <u>" of bfchar; "<lo> <hi> <u>" and "<lo> <hi> [<u> ...]" of
// bfrange, one entry a line), the texts as UTF-16 code units.
QMap<uint, QString> toUnicodeEntries(const QByteArray& cmap);

}  // namespace report
