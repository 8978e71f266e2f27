#pragma once

#include "platform/rtf/rtf_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextDocument>

// The files a test prepares and the ones the program leaves behind: their
// bytes through a plain QFile, past the program's own storage code, and the
// text of a stored document as the program reads it back.
namespace TestFiles {

// The bytes of a file; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Writes the bytes as the whole file; false when not all of them went in.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text of an RTF file, read back into a fresh document, or "<no file>"
// or "<unreadable>" when there is none to read.
inline QString storedText(const QString &path)
{
    if (!QFile::exists(path))
        return QStringLiteral("<no file>");
    QTextDocument document;
    QString error;
    if (!RtfFile::load(path, &document, &error))
        return QStringLiteral("<unreadable>");
    return document.toPlainText();
}

} // namespace TestFiles
