#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Rights: a role holds, per module, a text of "1"/"0" characters in its
// jxc_role row; right n of a module is character n (from 1).

// One module of the rights tree: the column of jxc_role, the group caption
// the roles window shows, and the captions of its rights in the order of n.
struct RightGroup {
    QString module;       // "cggl", "xsgl", "kcgl", "tjgl", "wlzk", "qtcz"
    QString caption;      // "入库管理" ...
    QStringList rights;   // rights[n - 1] is right n
};

// The six modules in the order the roles window lists them.
const QList<RightGroup>& rightGroups();

// The caption of right n of a module; empty when there is none.
QString rightCaption(const QString& module, int n);

// Whether the current role (curRoleSn) holds right n of the module. Reads
// the role row on every call, so a change in the roles window applies at
// once. A missing role, a NULL text or a text shorter than n answer false;
// a module that is not a column of jxc_role raises the database error.
bool hasRight(const QString& module, int n);
