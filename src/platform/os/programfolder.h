#pragma once
#include <QString>

// The folder of the executable: data/, report/, Layout/, picture/, tmp/ and
// the backups live here. Tests point it at a fresh temporary folder.
class ProgramFolder {
public:
    static QString path();                       // without trailing slash
    static void set(const QString& folder);
    // A path below the program folder. Accepts the Windows separators the
    // stored names use ("data\\jxc.mdb").
    static QString file(const QString& relative);
};
