// The document query: approved documents of every kind, their lines and
// their preview.
#include "platform/db/dataset.h"
#include "platform/os/clock.h"
#include "reports/djcx.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

namespace {

class DocumentQuery : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        exec("insert into jxc_user (u_sn,u_name,u_jy) values ('200001','小王',0)");
        exec("insert into jxc_jhd (gl_djh,j_jhrq,ghs_sn,ck_sn,u_sn,j_yfje,j_sfje,j_status,j_note,a_name) values "
             "('CJ260302-0001','2026-03-02','100002','100002','200001',80,80,1,'首批','admin')");
        exec("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values ('CJ260302-0001','G002',4,20,80)");
        exec("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values ('CJ260302-0001','G001',1,5,5)");
        exec("insert into jxc_lsxsd (gl_djh,ls_xsrq,kh_sn,ck_sn,u_sn,ls_yfje,ls_sfje,ls_status,ls_note,a_name) values "
             "('XS260303-0001','2026-03-03','100002','100001','200001',30,30,0,'','admin')");
        exec("insert into jxc_bmlyd (gl_djh,ly_rq,de_sn,ck_sn,u_sn,ly_status,ly_note,a_name) values "
             "('LY260304-0001','2026-03-04','100003','100002','200001',1,'车间','admin')");
        exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje) values ('LY260304-0001','G001',2,5,10)");
    }
    void TearDown() override
    {
        Clock::setReal();
        ReportsFixture::TearDown();
    }
};

TEST_F(DocumentQuery, ListsApprovedDocumentsWithTheirLines)
{
    auto* w = open<TF_Djcx>("TF_Djcx");
    StatPanel* p = w->panel;
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"CJ260302-0001", "LY260304-0001"}));   // the sale is pending
    EXPECT_EQ(column(p->grid(), "ghskh"), QStringList({"东升五金", "设备部"}));
    EXPECT_EQ(p->grid()->footerText("djh"), "单据合计：");
    EXPECT_EQ(p->grid()->footerText("rq"), "2");
    EXPECT_EQ(w->xxnr->text(), "单据CJ260302-0001的详细内容：");
    EXPECT_EQ(column(w->cxGrid2, "g_name"), QStringList({"扳手", "螺丝刀"}));
    reportShot(w, "djcx");
    ASSERT_TRUE(p->result()->locate("djh", "LY260304-0001"));
    EXPECT_EQ(column(w->cxGrid2, "sl"), QStringList({"2"}));
    // approval brings the sale in; the key searches number and remark
    exec("update jxc_lsxsd set ls_status=1");
    p->search();
    EXPECT_EQ(column(p->grid(), "djh").size(), 3);
    p->tKey->setText("车间");
    p->search();
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"LY260304-0001"}));
    p->tKey->setText("XS2603");
    p->search();
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"XS260303-0001"}));
    // a restricted operator: purchases and sales of his warehouses, departments' of all
    p->tKey->clear();
    sysParams.cs_cgyh = "1";
    curRoleSn = "100002";
    curAdminSn = "100002";
    p->search();
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"CJ260302-0001", "LY260304-0001"}));
}

// Page reads of one list on a connection: statements limited to a page
// that hold the list's text.
struct ListPages {
    QByteArray list;
    int pages = 0;
};
int listPages(unsigned, void* seen, void* stmt, void*)
{
    auto* s = static_cast<ListPages*>(seen);
    const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql.contains("jxc_page_limit") && sql.contains(s->list))
        ++s->pages;
    return 0;
}

// F2 answers at once: the list's first page is read off the window's thread
// and the documents, then the first one's lines, fill in when it is in.
TEST_F(DocumentQuery, ASearchAnswersAtOnceAndTheRowsAndLinesFillInAfter)
{
    auto* w = open<TF_Djcx>("TF_Djcx");
    StatPanel* p = w->panel;
    db::Dataset* list = p->result();
    clerk::showActive(w);
    ASSERT_TRUE(clerk::waitUntil([&] { return !list->firstPageAhead(); }));
    ListPages reads{accountDb().translate(list->sql()).value(0).toUtf8()};
    sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, listPages, &reads);
    p->tKey->setFocus();
    clerk::press(Qt::Key_F2);
    EXPECT_TRUE(list->firstPageAhead());
    EXPECT_EQ(p->grid()->model()->rowCount(), 0);
    EXPECT_EQ(w->xxnr->text(), QString());
    EXPECT_EQ(w->cxGrid2->model()->rowCount(), 0);
    ASSERT_TRUE(clerk::waitUntil([&] { return !w->xxnr->text().isEmpty(); }));
    sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(shown(p->grid(), "djh"), QStringList({"CJ260302-0001", "LY260304-0001"}));
    EXPECT_EQ(w->xxnr->text(), "单据CJ260302-0001的详细内容：");
    EXPECT_EQ(shown(w->cxGrid2, "g_name"), QStringList({"扳手", "螺丝刀"}));
    EXPECT_EQ(reads.pages, 0) << "the list's first page was not read on the window's thread";
}

TEST_F(DocumentQuery, ViewsTheDocumentWithTheTemplateTheRightsAllow)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Djcx>("TF_Djcx");
    EXPECT_TRUE(w->panel->grid()->columnVisible("yfje"));
    ASSERT_TRUE(w->panel->result()->locate("djh", "LY260304-0001"));
    w->panel->viewDocument();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("LY260304-0001"));
    EXPECT_TRUE(previews[0].text.contains("螺丝刀"));
    showCostRight = false;
    w = open<TF_Djcx>("TF_Djcx");
    EXPECT_FALSE(w->panel->grid()->columnVisible("yfje"));
    ASSERT_TRUE(w->panel->result()->locate("djh", "LY260304-0001"));
    w->panel->viewDocument();
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews[1].text.contains("LY260304-0001"));
}

// On pages shorter than the list the kinds still follow each other in
// their order, each document once (a handler entered twice under his code
// does not double it), and the footer counts what is listed. Ctrl+End
// reads the last documents from the end, not every document before them.
TEST_F(DocumentQuery, KindsFollowEachOtherInTheirOrderAcrossPages)
{
    exec("update jxc_lsxsd set ls_status=1");
    exec("insert into jxc_jhd (gl_djh,j_jhrq,ghs_sn,ck_sn,u_sn,j_yfje,j_sfje,j_status,j_note,a_name) values "
         "('CJ260305-0002','2026-03-05','100002','100001','200001',10,0,1,'','admin')");
    exec("insert into jxc_kcdbd (gl_djh,db_dbrq,ck_out,ck_in,u_sn,db_status,db_note,a_name) values "
         "('DB260306-0001','2026-03-06','100001','100002','200001',1,'','admin')");
    exec("insert into jxc_xsthd (gl_djh,th_xsrq,kh_sn,ck_sn,u_sn,th_yfje,th_sfje,th_status,th_note,a_name) values "
         "('XT260307-0001','2026-03-07','100002','100001','200001',-5,-5,1,'','admin')");
    exec("insert into jxc_user (u_sn,u_name,u_jy) values ('200001','小王',0)");
    // a handler's code written in another case is still his
    exec("insert into jxc_user (u_sn,u_name,u_jy) values ('W200002','小李',0)");
    exec("insert into jxc_kcdbd (gl_djh,db_dbrq,ck_out,ck_in,u_sn,db_status,db_note,a_name) values "
         "('DB260306-0002','2026-03-06','100001','100002','w200002',1,'','admin')");
    // heads the list leaves out: a warehouse gone, a handler unknown
    exec("insert into jxc_bsd (gl_djh,bs_bsrq,ck_sn,u_sn,bs_status,bs_note,a_name) values "
         "('BS260308-0001','2026-03-08','999999','200001',1,'','admin'),"
         "('BS260308-0002','2026-03-08','100001','999999',1,'','admin')");
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = open<TF_Djcx>("TF_Djcx");
    StatPanel* p = w->panel;
    db::Dataset* q = p->result();
    ASSERT_TRUE(q->sqlSide());   // a statement read a page at a time
    QStringList numbers, kinds;
    q->forEachRow([&](const QVector<QVariant>& row) {
        const QString number = row.value(q->fieldIndex("djh")).toString();
        numbers << number;
        if (kinds.isEmpty() || kinds.last() != number.left(2))
            kinds << number.left(2);
        return true;
    });
    EXPECT_EQ(kinds, QStringList({"CJ", "XS", "XT", "DB", "LY"}));
    EXPECT_EQ(numbers.size(), 7) << numbers.join(',').toStdString();
    EXPECT_EQ(q->recordCount(), 7);

    // the footer's count, before a row past the first is read
    p->search();
    EXPECT_EQ(q->recordCount(), 7);
    w->show();
    p->grid()->view()->setFocus();
    // the kinds in their order: the first before the last
    pagereads::OffsetsOf reads{QStringLiteral("'采购进货单' as zflx"), 0, QStringLiteral("'部门退回单' as zflx")};
    sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, pagereads::largestOffsetOf, &reads);
    QTest::keyClick(p->grid()->view(), Qt::Key_End, Qt::ControlModifier);
    clerk::waitUntil([&] { return q->recNo() == numbers.size(); });
    EXPECT_EQ(q->recNo(), numbers.size());
    for (int i = numbers.size() - 1; i >= 0; --i) {
        EXPECT_EQ(q->fieldByName("djh").asString(), numbers[i]) << i;
        q->prior();
    }
    sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
    // rows near the start may be read from the start; none near the end
    EXPECT_LT(reads.largest, numbers.size() / 2) << "no page near the end is counted off from the start";
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace
