#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

// Text routines the whole program shares: the cleaners that make typed
// text safe between single quotes of a statement, the pinyin short code,
// and amounts written in Chinese capitals.

// Replaces ASCII punctuation by full-width or typographic forms; removes
// "^" and the grave accent. For notes, search words and other free text.
QString sanitizeSql(const QString& text);
// As sanitizeSql but keeps ( ) + - / : names may carry them. Also used on
// passwords, so a stored password and a typed one are cleaned alike.
QString sanitizeName(const QString& text);

// The text's single quotes doubled, for a value between the quotes of a
// statement; sqlText puts it between quotes too.
QString quotesDoubled(QString text);
QString sqlText(const QString& text);

// The upper-case pinyin initials of a name ("默认类别" -> "MRLB"); other
// characters are kept as they are.
QString makeShortCode(const QString& text);
// The conversion behind makeShortCode, before upper-casing.
QString getPinyin(const QString& text);
// The letters of one ideograph (U+4E00..U+9FA5): the first only when
// initialsOnly, otherwise every reading's initial up to the first blank.
// Any other character answers itself.
QString pinyinOfChar(QChar c, bool initialsOnly);
// One entry of the pinyin table by index (code point - 0x4E00); an index
// outside the table answers the empty text.
QString pinyinTableEntry(int index, bool initialsOnly);

// "12.50" -> "壹拾贰元伍角"; "-" in front gives "负"; a text that is not a
// plain decimal gives the empty text; zero (and the empty text) "零元整".
QString amountInCapitals(const QString& amount);
// The capital of one digit ("7" -> "柒"); the empty text for anything else.
QString capitalDigit(const QString& digit);
// The unit of digit position p counted from the right in fen (1 = 分,
// 2 = 角, 3 = the yuan digit: empty, 4 = 拾 ... up to 30).
QString capitalUnit(int position);

// Goods and warehouse codes compare as the book's text columns do: ASCII
// letters without case. The code (UTF-8) with its letters made small:
QByteArray folded(const char* p, qsizetype n);
// the same into out, reusing its storage (for codes folded by the million)
void foldInto(QByteArray& out, const unsigned char* p, qsizetype n);
inline QByteArray folded(const unsigned char* p, qsizetype n) { return folded(reinterpret_cast<const char*>(p), n); }
// A code as a kept figure's group is named, whichever of its rows came or
// went: its ASCII letters in capitals (as SQL's upper() gives it).
QByteArray inCapitals(QByteArrayView code);
// the same appended to out (for codes named by the million)
void appendInCapitals(QByteArray& out, QByteArrayView code);
// whether a code read in place equals a folded one
bool sameFolded(const unsigned char* p, int n, const char* key, qsizetype keyLength);
inline bool sameFolded(const unsigned char* p, int n, const QByteArray& key)
{
    return sameFolded(p, n, key.constData(), key.size());
}
