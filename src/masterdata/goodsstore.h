#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

// The goods master's writes that several windows share: a new goods with
// its opening stock, the delete guard, the code cascade and the class
// move. Every value a person typed, scanned or read from a sheet is bound
// as a parameter. Callers own the transaction unless a routine says so.
namespace goodsstore {

// What a new goods row holds (the add, quick and import paths).
struct NewGoods {
    QString sn, name, jm, dwName, dwName2, sccs, bz, sptm, ggName, colorName, hjName, ghsSn, gcSn;
    qint64 gcCid = 0;
    double jj = 0, sj = 0, zdkc = 0, kc = 0, pjjj = 0, hyj = 0;
    double sj1 = 0, sj2 = 0, sj3 = 0, sj4 = 0, sj5 = 0;
    bool tssp = false, iszp = false, gdcbj = false;
    int tclb = 0;
    double tc = 0;
    bool withZhxs = true;   // the quick dialog leaves g_zhxs and the level prices out
};

// Why the goods cannot keep its figures: a price, cost, stock figure or
// commission below zero or beyond what the book keeps, named as the goods
// dialogs name it; empty when it can. An opening cost below zero would
// price the opening stock row so, and every later cost after it.
QString figuresRefusal(const NewGoods& g);
// Inserts the goods row; answers figuresRefusal with nothing written. Its
// opening stock goes into the ledger and the stock rows through
// writeOpeningStock (core/masterledger.h).
QString insertGoods(const NewGoods& g);

// Parameterised look-ups. excludeId < 0 looks at every goods.
bool codeExists(const QString& code, qint64 excludeId = -1);
bool barcodeExists(const QString& barcode, qint64 excludeId = -1);
bool nameExists(const QString& name, qint64 excludeId = -1);
QVariant scalar(const QString& sql, const QVariantMap& params);

// Document number of the first document that uses the goods, empty when
// none. The single delete counts every ledger row with a number; the batch
// delete only the rows that are not opening stock.
QString firstDocumentUsing(const QString& code, bool openingRowsBlock);
// Deletes the goods with its kit rows (as kit and as component), ledger
// rows, stock rows and picture, in one transaction.
void deleteGoods(const QString& code);

// Carries a changed goods code into every table that holds it and renames
// the picture file. Runs inside the caller's transaction; the picture is
// renamed by the caller after the commit (renamePicture).
void cascadeGoodsCode(const QString& oldCode, const QString& newCode);
void renamePicture(const QString& oldCode, const QString& newCode);
QString picturePath(const QString& code);   // picture\<code>.jpg in the program folder

// Class move. Answers the refusal text, empty when the move was made. The
// whole move runs in one transaction. place: 0 sub-class, 1 next sibling,
// 2 previous sibling.
struct ClassRow {
    qint64 id = -1;
    QString sn;
    qint64 key = 0, pid = 0, cid = 0;
    QString name;
    bool valid() const { return id >= 0; }
};
ClassRow classByKey(qint64 key);
ClassRow classById(qint64 id);
QString moveClass(const ClassRow& source, const ClassRow& target, int place);
// Creates the child "新类别" under the class with that key and gives it its
// code, short code and number. Refuses (answers the message, key -1) a
// parent whose code has 16 characters or more; a new key above 10 that is
// divisible by 10 is skipped. One transaction.
qint64 addChildClass(qint64 parentKey, QString* refusal);
// Deletes the class with every class below it (one transaction); answers
// the refusal text ("该类别下有商品信息，不能删除！") or empty. The root and the
// built-in class are left alone silently (answers "-").
QString deleteClassChecked(qint64 key);
void deleteClassSubtree(qint64 key);
bool classHasGoods(const QString& code);
// Recode a subtree: classes and their goods.
void setClassSN(const QString& oldCode, const QString& newCode);

}  // namespace goodsstore
