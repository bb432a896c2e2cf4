#pragma once
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/ui/forms.h"
#include "shell/mainform.h"
#include "support/accountfixture.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

// Stands in for the windows of other subsystems: registered under the
// class name it plays, it counts its on-show routine and sendmail calls.
class FakeWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void FormActivate() { ++activations; }
    Q_INVOKABLE void sendmail() { ++mailsSent; }
    int activations = 0;
    int mailsSent = 0;
};

// The main window over a fresh account set with admin logged in; windows
// shown modally are recorded by class name and may run a scripted step.
class MainFormFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        active() = true;
        terminated = 0;
        TF_MainForm::terminateApplication = [this] { ++terminated; };
        form = new TF_MainForm;
        ui->onModal = [this](QWidget* w) {
            const QString name = qobject_cast<FakeWindow*>(w) ? w->objectName()
                                                              : QString::fromLatin1(w->metaObject()->className());
            shown << name;
            if (auto step = onShow.value(name))
                step();
            return 0;
        };
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        TF_MainForm::terminateApplication = nullptr;
        for (QWidget* w : fakes())
            delete w;
        fakes().clear();
        active() = false;
        AccountFixture::TearDown();
    }

    // Registers a stand-in window for each class name.
    static void fake(const QStringList& classNames)
    {
        for (const QString& cls : classNames)
            Forms::registerFactory(cls, [cls]() -> QWidget* {
                // Forms keeps factories for good: outside these tests the
                // stand-ins answer as if no window existed.
                if (!active())
                    return nullptr;
                auto& m = fakes();
                if (!m.contains(cls)) {
                    auto* w = new FakeWindow;
                    w->setObjectName(cls);
                    m.insert(cls, w);
                }
                return m.value(cls);
            });
    }
    static FakeWindow* fakeWindow(const QString& cls)
    {
        return static_cast<FakeWindow*>(Forms::byClassName(cls));
    }

    // A role "100002" with these rights texts, and the operator in it.
    void setRole(const QString& cggl, const QString& xsgl, const QString& kcgl, const QString& tjgl,
                 const QString& wlzk, const QString& qtcz)
    {
        execSql("delete from jxc_role where r_sn='100002'");
        execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,rcgl,qtcz) values "
                               "('100002','店员','%1','%2','%3','%4','%5','','%6')")
                    .arg(cggl, xsgl, kcgl, tjgl, wlzk, qtcz));
        curRoleSn = QStringLiteral("100002");
    }

    TF_MainForm* form = nullptr;
    QStringList shown;
    QHash<QString, std::function<void()>> onShow;
    int terminated = 0;

private:
    static bool& active()
    {
        static bool on = false;
        return on;
    }
    static QHash<QString, QWidget*>& fakes()
    {
        static QHash<QString, QWidget*> m;
        return m;
    }
};
