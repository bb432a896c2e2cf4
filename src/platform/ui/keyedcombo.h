#pragma once
#include <QComboBox>
#include <QMetaType>
#include <QString>

// The key an item of a keyed combo box carries: as a rule the record's
// code; "-1" stands for the extra "all" item (所有仓库, 所有经办人 ...).
// Held by value in the item's data, so refilling or destroying the combo
// releases it with the item.
struct TMyObject {
    QString comboS;
};
Q_DECLARE_METATYPE(TMyObject)

// Keyed items on any QComboBox. Items added with QComboBox::addItem carry
// no key object (the empty and caption items of the unkeyed fillers).
namespace keyedcombo {

inline const QString allKey = QStringLiteral("-1");

void addItem(QComboBox* combo, const QString& text, const QString& key);
bool hasKey(const QComboBox* combo, int index);
// The key of the item at index; an index outside the list throws
// std::out_of_range, an item without key object answers the empty text.
QString key(const QComboBox* combo, int index);
// The key of the current item; throws when nothing is chosen.
QString currentKey(const QComboBox* combo);
// Makes the first item with that key current; false (and nothing changes)
// when no item has it.
bool selectKey(QComboBox* combo, const QString& key);
// Removes every item with its key object.
inline void clear(QComboBox* combo) { combo->clear(); }

}  // namespace keyedcombo
