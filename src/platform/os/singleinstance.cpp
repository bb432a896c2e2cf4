#include "platform/os/singleinstance.h"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString& name)
    : m_lock(std::make_unique<QLockFile>(QDir::tempPath() + "/" + name + ".lock"))
{
    m_lock->setStaleLockTime(0);   // a crashed holder leaves a stale lock that is taken over
    m_acquired = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance()
{
    if (m_acquired)
        m_lock->unlock();
}
