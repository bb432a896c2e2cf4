/*
 * Keeps a key in the combo's own item data, beside the text, and finds items by it; reading and
 * searching share one type test, so keyed and unkeyed items can mix.
 */
#include "platform/ui/keyedcombo.h"

#include <stdexcept>

namespace keyedcombo {

namespace {
// Not Qt::UserRole: callers remain free to put their own data there.
constexpr int KeyRole = Qt::UserRole + 77;

bool isKey(const QVariant& v) { return v.metaType() == QMetaType::fromType<TMyObject>(); }
}

void addItem(QComboBox* combo, const QString& text, const QString& key)
{
    combo->addItem(text);
    combo->setItemData(combo->count() - 1, QVariant::fromValue(TMyObject{key}), KeyRole);
}

bool hasKey(const QComboBox* combo, int index)
{
    return index >= 0 && index < combo->count() && isKey(combo->itemData(index, KeyRole));
}

QString key(const QComboBox* combo, int index)
{
    // A combo with nothing chosen has index -1 and throws here through currentKey.
    if (index < 0 || index >= combo->count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    const QVariant v = combo->itemData(index, KeyRole);
    return isKey(v) ? v.value<TMyObject>().comboS : QString();
}

QString currentKey(const QComboBox* combo) { return key(combo, combo->currentIndex()); }

bool selectKey(QComboBox* combo, const QString& k)
{
    // hasKey goes first because key() answers empty text for an unkeyed item, which an empty k
    // would match.
    for (int i = 0; i < combo->count(); ++i)
        if (hasKey(combo, i) && key(combo, i) == k) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

}  // namespace keyedcombo
