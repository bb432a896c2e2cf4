/*
 * Gives each test a temporary program folder, a clock fixed at one moment and a scripted Ui, and
 * takes them away again afterwards.
 */
#include "support/programfixture.h"

#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"

#include <QDir>

void ProgramFixture::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    ProgramFolder::set(m_dir->path());
    QDir(m_dir->path()).mkpath(QStringLiteral("data"));
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0)));
    ui = new ScriptedUi;
    Ui::install(ui);
}

void ProgramFixture::TearDown()
{
    // Deleting m_dir deletes the folder, so the windows go first, while it exists.
    Forms::clear();
    Ui::install(nullptr);
    ui = nullptr;
    Clock::setReal();
    m_dir.reset();
}

QString ProgramFixture::folder() const { return m_dir->path(); }
QString ProgramFixture::file(const QString& relative) const { return ProgramFolder::file(relative); }
