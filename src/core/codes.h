#pragma once
#include <QString>

namespace db { class Dataset; }

// Master codes, document numbers, goods codes and class codes. Nothing is
// reserved: a value is computed from what is stored at the moment of the
// call and the caller writes the row.

// Next six-digit master code of the table ("100001" on an empty table).
// Refuses (db::DbError) past "999999" and on a stored code that is not a
// whole number.
QString getNextCode(const QString& table, const QString& column);
// The same on the account-set catalogue.
QString getNextCodeZT(const QString& table, const QString& column);

// New document number: prefix + yymmdd + daily sequence from 10001.
QString getNewDocNo(const QString& table, const QString& column, const QString& prefix);
// date is "yyyy-MM-dd" (a longer text is cut to its first 10 characters).
// Throws db::DbError when the date is not a date or the day's numbers are
// used up (99999).
QString getNewDocNoForDate(const QString& table, const QString& column, const QString& prefix,
                           const QString& date);

// True when the value is in use in that table by another operator.
bool isUsedByOthers(const QString& table, const QString& column, const QString& value);

// Proposed goods code for the class node key (gc_cid).
QString getNewGoodsCode(const QString& classKey);
// Class code of the class row whose gc_key is nodeKey, computed from its
// parent. Throws db::DbError when the level is full (999 classes).
QString getNewClassCode(const QString& nodeKey);
// Rewrites gc_jm, gc_sn and gc_cid of the current row of an open class
// dataset and posts it.
void recodeGoodsClass(db::Dataset& ds);
// Stores the name and its short code in the current row and posts it.
void renameGoodsClass(db::Dataset& ds, const QString& name);
