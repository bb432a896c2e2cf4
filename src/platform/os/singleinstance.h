#pragma once
#include <QString>
#include <memory>

class QLockFile;

// A named, process-wide lock in place of the system mutex: the second
// holder of the same name is refused.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    bool acquired() const { return m_acquired; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};
