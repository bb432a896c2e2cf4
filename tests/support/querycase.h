#pragma once
// A document window's query page asked as an operator asks it, and its
// footer checked against the rows it lists.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/querypage.h"
#include "platform/db/dataset.h"
#include "shell/params.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <gtest/gtest.h>
#include <string>

struct QueryCase {
    const char *from, *to, *key;
    bool restricted;   // the operator sees the main warehouse only
};

inline std::string describe(const char* window, const QueryCase& c)
{
    return std::string(window) + " " + c.from + ".." + c.to + " '" + c.key + "'" + (c.restricted ? " restricted" : "");
}

// The place of a query page's view by its caption (as the clerk finds its
// button), -1 where the page has none.
inline int viewNamed(const TF_DocFrame* f, const QString& caption, int page = 0)
{
    const auto& views = f->kind().queryPages[page].views;
    for (int i = 0; i < views.size(); ++i)
        if (views[i].caption == caption)
            return i;
    return -1;
}

// The period, the party words and the operator's warehouses set, and the
// view searched.
inline void askQuery(TF_DocFrame* f, DocQueryPage* page, int view, const QueryCase& c)
{
    sysParams.cs_cgyh = c.restricted ? "1" : "0";
    curRoleSn = c.restricted ? "100002" : "100001";
    accountDb().exec("update jxc_ckxx set ck_asn=:a where ck_sn='100001'", db::Params::of({{"a", curAdminSn + ','}}));
    page->tdate1->setDate(QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate));
    page->tdate2->setDate(QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate));
    page->tGhsname3->setText(QString::fromUtf8(c.key));
    f->selectView(view);
    f->searchQuery();
}

// The operator as before the queries: every warehouse, the administrator.
inline void endQueries()
{
    sysParams.cs_cgyh = "0";
    curRoleSn = "100001";
}

// The footer's count and sums of the fields equal the rows the list walks.
inline void expectFooterEqualsRows(db::Dataset& list, const QStringList& fields)
{
    int rows = 0;
    QMap<QString, double> sums;
    list.forEachRow([&](const QVector<QVariant>& row) {
        ++rows;
        for (const QString& field : fields)
            sums[field] += row.value(list.fieldIndex(field)).toDouble();
        return true;
    });
    EXPECT_EQ(list.recordCount(), rows);
    for (const QString& field : fields)
        EXPECT_NEAR(list.sum(field), sums.value(field), 1e-6) << field.toStdString();
}
