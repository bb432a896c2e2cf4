// Every kind of file dialog the program opens lists the files it takes,
// its 文件类型 named in Chinese: opened by the window's own button or key,
// read off the dialog's own list.
#include "core/loginstate.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/khgl_import.h"
#include "masterdata/register_masterdata_goods.h"
#include "masterdata/register_masterdata_parties.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_import.h"
#include "platform/os/programfolder.h"
#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/qtui.h"
#include "sales/register_sales.h"
#include "sales/spxs.h"
#include "sales/spxs_import.h"
#include "shell/backupform.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

// The scripted Ui with Qt's own file dialogs.
class RealFileDialogs : public ScriptedUi {
public:
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        return m_qt.openFileName(caption, folder, filter);
    }
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) override
    {
        return m_qt.saveFileName(caption, suggested, filter);
    }
    QString folderName(const QString& caption, const QString& folder) override
    {
        return m_qt.folderName(caption, folder);
    }

private:
    QtUi m_qt;
};

// What a dialog showed of the test folder.
struct Seen {
    bool opened = false;
    QStringList names;   // the list's entries
    QString type;        // 文件类型 as it reads
    QStringList types;   // all its entries
    QString sizeTitle;   // the size column's caption
    QStringList cutTypes;   // 类型 cells their column cuts
    QStringList cutSizes;   // 大小 cells their column cuts
};

class FileDialogs : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        installQtTranslation();
        ui = new RealFileDialogs;
        Ui::install(ui);
        registerSalesForms();
        registerMasterdataGoodsForms();
        registerMasterdataPartyForms();
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"单据.xlsx", "旧单据.XLS", "说明.txt", "照片.png", "商品.JPG", "jxc26_03_15_10_30_00.DAT",
                                 "spxs.fr3", "报表.pdf"}) {
            QFile f(m_dir.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("备份")));
    }

    // Runs open, which opens a file dialog; reads what it lists of the test
    // folder, then leaves it with Esc.
    Seen whileOpen(const std::function<void()>& open)
    {
        Seen seen;
        QTimer poll;   // the window opening it may turn the event loop first
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg || seen.opened)
                return;
            seen.opened = true;
            poll.stop();
            dlg->setDirectory(m_dir.path());
            auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
            QAbstractItemModel* m = list->model();
            // the folder is read in the background
            for (int i = 0; i < 300 && m->rowCount(list->rootIndex()) == 0; ++i)
                QTest::qWait(10);
            QTest::qWait(50);
            for (int r = 0; r < m->rowCount(list->rootIndex()); ++r)
                seen.names << m->index(r, 0, list->rootIndex()).data().toString();
            QApplication::processEvents();   // the type column takes its width once the folder is read
            seen.sizeTitle = m->headerData(1, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
                const QModelIndex type = m->index(r, 2, list->rootIndex());
                if (list->header()->sectionSize(2) < list->sizeHintForIndex(type).width())
                    seen.cutTypes << type.data().toString();
                const QModelIndex size = m->index(r, 1, list->rootIndex());
                if (list->header()->sectionSize(1) < list->sizeHintForIndex(size).width())
                    seen.cutSizes << size.data().toString();
            }
            if (auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                seen.type = types->currentText();
                for (int i = 0; i < types->count(); ++i)
                    seen.types << types->itemText(i);
            }
            clerk::shot(dlg, "file_dialog");
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        poll.start();
        open();
        poll.stop();
        seen.names.sort();
        return seen;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileDialogs, EachListsTheFilesItTakesNamedInChinese)
{
    const QStringList workbooks{"单据.xlsx", "旧单据.XLS", "备份"};
    struct Case {
        const char* what;
        std::function<void()> open;
        QStringList listed;   // of the test folder, with its sub-folder
        const char* type;     // 文件类型 as it first reads
    };
    const QVector<Case> cases = {
        {"商品销售 单据导入 F2",
         [] {
             freshOpen = "0";
             Forms::get<TF_Spxs>()->FormActivate();
             auto* w = Forms::get<TF_Spxs_Import>();
             w->FormActivate();
             clerk::showActive(w);
             QTest::keyClick(w, Qt::Key_F2);
             w->close();
         },
         workbooks, "Excel 工作簿 (*.xlsx *.xls)"},
        {"商品信息 导入",
         [] {
             auto* w = Forms::get<TF_Spxxgl_Import>();
             w->FormActivate();
             w->btnOpen->click();
         },
         workbooks, "Excel 工作簿 (*.xlsx *.xls)"},
        {"客户 导入", [] { Forms::get<TF_Khgl_Import>()->btnOpen->click(); }, workbooks, "Excel 工作簿 (*.xlsx *.xls)"},
        {"供货商 导入", [] { Forms::get<TF_Ghsgl_Import>()->btnOpen->click(); }, workbooks, "Excel 工作簿 (*.xlsx *.xls)"},
        {"商品图片 浏览",
         [] {
             goodsAddFrom = "spxxgl";
             auto* w = Forms::get<TF_Spxxgl_Add>();
             w->FormActivate();
             w->btnRLl->trigger();
         },
         {"商品.JPG", "照片.png", "备份"}, "图片 (*.bmp *.jpg *.png)"},
        {"列表 导出", [] { gridexport::chooseFile(); }, {"单据.xlsx", "备份"}, "Excel 工作簿 (*.xlsx)"},
        {"恢复文件",
         [] {
             TF_Backup w;
             w.btnFileClick();
         },
         {"jxc26_03_15_10_30_00.DAT", "spxs.fr3", "单据.xlsx", "商品.JPG", "报表.pdf", "旧单据.XLS", "照片.png", "说明.txt", "备份"},
         "所有文件 (*)"},
        {"备份目录",
         [] {
             TF_Backup w;
             w.btnPathClick();
         },
         {"备份"}, "目录"},
        {"设计器 载入图片",
         [] {
             report::Report r;
             report::DesignerWindow d(&r);
             d.btnPicture->click();
         },
         {"商品.JPG", "照片.png", "备份"}, "图片 (*.png *.jpg *.jpeg *.bmp)"},
        {"设计器 保存模板",
         [] {
             report::Report r;
             report::DesignerWindow d(&r);
             d.btnSave->click();
         },
         {"spxs.fr3", "备份"}, "报表模板 (*.fr3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen seen = whileOpen(c.open);
        ASSERT_TRUE(seen.opened);
        QStringList listed = c.listed;
        listed.sort();
        EXPECT_EQ(seen.names, listed) << seen.names.join('|').toStdString();
        EXPECT_EQ(seen.type, QString::fromUtf8(c.type)) << seen.types.join('|').toStdString();
        EXPECT_EQ(seen.sizeTitle, QStringLiteral("大小"));
        EXPECT_TRUE(seen.cutTypes.isEmpty()) << seen.cutTypes.join('|').toStdString();
        for (const QString& t : seen.types)
            EXPECT_FALSE(t.contains(u'|') || t.startsWith(u'(')) << t.toStdString();
    }
}

// The restore picker shows a backup's size and type whole ("91.6 MB").
TEST_F(FileDialogs, TheRestorePickerShowsSizesAndTypesWhole)
{
    QFile backup(m_dir.filePath(QStringLiteral("jxc26_03_15_10_30_00.DAT")));
    ASSERT_TRUE(backup.resize(96'000'000));
    const Seen seen = whileOpen([] {
        TF_Backup w;
        w.btnFileClick();
    });
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.cutSizes.isEmpty()) << seen.cutSizes.join('|').toStdString();
    EXPECT_TRUE(seen.cutTypes.isEmpty()) << seen.cutTypes.join('|').toStdString();
}

// Each kind of file dialog opens in the folder a file of its kind was last
// chosen in (kept in the program's settings, so also after a restart), not
// in the program folder.
TEST_F(FileDialogs, EachKindOpensWhereAFileOfItsKindWasLastChosen)
{
    const QString backups = m_dir.filePath(QStringLiteral("备份"));
    {
        QFile f(backups + QStringLiteral("/jxc26_03_16_09_00_00.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Runs open; when its dialog shows, notes the folder it opened in and
    // chooses the file named there (none: Esc).
    const auto opensIn = [](const std::function<void()>& open, const QString& choose = {}) {
        QString at;
        int tries = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            if (at.isEmpty())
                at = dlg->directory().absolutePath();
            // a choice the dialog did not take ends the test, not the run
            if (choose.isEmpty() || ++tries > 100) {
                dlg->reject();
                return;
            }
            dlg->setDirectory(QFileInfo(choose).absolutePath());
            // The name typed, as the clerk does: Qt's selectFile leaves a
            // name field that has the focus alone, and whether it has
            // depends on whether the dialog became the active window, which
            // the windows earlier tests left decide; here it has.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QApplication::setActiveWindow(dlg);
            name->setFocus();
            name->setText(choose);
            QMetaObject::invokeMethod(dlg, "accept");
        });
        poll.start();
        open();
        return at;
    };
    const auto restorePicker = [] {
        TF_Backup w;
        w.btnFileClick();
    };
    // what an earlier test of the program folder left for the workbooks
    const QVariant workbooks = QSettings(ProgramFolder::file(QStringLiteral("settings.ini")), QSettings::IniFormat)
                                   .value(QStringLiteral("LastFolder/xls_xlsx"));
    const QString first = opensIn(restorePicker, backups + QStringLiteral("/jxc26_03_16_09_00_00.DAT"));
    EXPECT_NE(first, QDir(backups).absolutePath());
    EXPECT_EQ(opensIn(restorePicker), QDir(backups).absolutePath()) << "the folder chosen last";
    // kept for the next start of the program, by kind of file
    const QSettings kept(ProgramFolder::file(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QStringList kinds;
    for (const QString& key : kept.allKeys())
        if (key.startsWith(QStringLiteral("LastFolder/")) && kept.value(key).toString() == QDir(backups).absolutePath())
            kinds << key;
    EXPECT_EQ(kinds.size(), 1) << kept.allKeys().join(u' ').toStdString();
    EXPECT_EQ(kept.value(QStringLiteral("LastFolder/xls_xlsx")), workbooks) << "another kind's folder is its own";
}

// The older form's filters and Qt's read into the same Chinese entries.
TEST(FileDialogFilters, NameEachTypeAndOfferAllThatOpens)
{
    struct Case {
        const char* filter;
        bool open;
        QStringList entries;
    } cases[] = {
        {"(*.xlsx)|*.xlsx|(*.xls)|*.xls", true,
         {"Excel 工作簿 (*.xlsx *.xls)", "Excel 工作簿 (*.xlsx)", "Excel 97-2003 工作簿 (*.xls)"}},
        {"(*.xls)|*.xls", false, {"Excel 97-2003 工作簿 (*.xls)"}},
        {"*.xls", false, {"Excel 97-2003 工作簿 (*.xls)"}},
        {"(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png", true, {"图片 (*.bmp *.jpg *.png)"}},
        {"PDF 文件 (*.pdf)", false, {"PDF 文件 (*.pdf)"}},
        {"", true, {"所有文件 (*)"}},
        {"(*.txt)|*.txt|(*.*)|*.*", true, {"可打开的文件 (*.txt)", "所有文件 (*)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(fileDialogFilters(QString::fromUtf8(c.filter), c.open), c.entries);
    }
}

}  // namespace
