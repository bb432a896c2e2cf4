#pragma once
#include <QString>
#include <QStringList>

// Building blocks of the scan-to-pay requests. A name/value list holds
// entries "name=value"; a name ends at the first "=".

// 32 characters from 0-9a-zA-Z, drawn afresh from the high-resolution
// counter: a request identifier, not a secret.
QString makeNonce();
// name1=value1&name2=value2..., in list order, nothing escaped.
QString joinParams(const QStringList& nameValues);
// "<xml> <name><![CDATA[value]]></name>...</xml>", in list order; a "]]>"
// in a value is split across two sections, so it stays text.
QString toXmlCdata(const QStringList& nameValues);
// Writes ProgramFolder tmp/<fileName> anew: the UTF-8 byte order mark and
// the text. Creates the folder. Failures are swallowed: the file is then
// missing or incomplete.
void writeUtf8File(const QString& fileName, const QString& text);
