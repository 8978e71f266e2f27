/*
 * Reads and rewrites a word list with one word a line. add reads the file anew, appends the word
 * and stores the whole list through SafeFile::replace, so no words are held in memory between
 * calls.
 */
#include "platform/spell/personal_words.h"

#include "platform/storage/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

QString PersonalWords::pathBeside(const QString &iniPath)
{
    return QFileInfo(iniPath).dir().filePath(QStringLiteral("slovnik.txt"));
}

PersonalWords::PersonalWords(QString path)
    : m_path(std::move(path))
{
}

QStringList PersonalWords::read() const
{
    QStringList words;
    for (const QString &line : QString::fromUtf8(SafeFile::readOwnFile(m_path)).split(u'\n')) {
        const QString word = line.trimmed();
        // The empty piece after the last newline is dropped here, as are blank and repeated lines.
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

bool PersonalWords::add(const QString &word)
{
    if (m_path.isEmpty())
        return false;
    QStringList words = read();
    // A word already listed counts as stored, without a write.
    if (words.contains(word))
        return true;
    words << word;
    const QByteArray bytes = (words.join(u'\n') + u'\n').toUtf8();
    QString error;
    return SafeFile::replace(
        m_path,
        [&bytes](QIODevice *device, QString *why) {
            if (device->write(bytes) == bytes.size())
                return true;
            *why = device->errorString();
            return false;
        },
        &error);
}
