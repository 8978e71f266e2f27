#include "platform/storage/private_profile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>

namespace PrivateProfile {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArray trimmedBlanks(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool sameName(const QByteArray &stored, const QString &wanted)
{
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// One line of the file. The byte positions let a store replace the line or
// insert after it while every other byte of the file stays where it was.
struct Line {
    enum Kind { Blank, Comment, Section, Entry };

    qsizetype start = 0;      // first byte of the line
    qsizetype contentEnd = 0; // end of its text, before CR LF or LF
    qsizetype next = 0;       // first byte of the following line
    Kind kind = Blank;
    QByteArray name;       // section or key name without the blanks around it
    bool hasValue = false; // an entry with an equals sign
    QByteArray value;      // the text after the equals sign without the blanks around it

    bool hasLineBreak() const { return next > contentEnd; }
};

// The file split into classified lines. A NUL ends the readable text of its
// line; a UTF-8 byte order mark in front of the first line is skipped.
class ProfileFile {
public:
    explicit ProfileFile(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        splitLines();
    }

    const QList<Line> &lines() const { return m_lines; }

    // Index of the first section line with that name, or -1.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).kind == Line::Section && sameName(m_lines.at(i).name, section))
                return i;
        }
        return -1;
    }

    // One past the last line that belongs to the section starting at sectionLine.
    qsizetype sectionEnd(qsizetype sectionLine) const
    {
        qsizetype i = sectionLine + 1;
        while (i < m_lines.size() && m_lines.at(i).kind != Line::Section)
            ++i;
        return i;
    }

    // Index of the first entry for key in the section starting at sectionLine, or -1.
    qsizetype findKey(qsizetype sectionLine, const QString &key) const
    {
        const qsizetype end = sectionEnd(sectionLine);
        for (qsizetype i = sectionLine + 1; i < end; ++i) {
            if (m_lines.at(i).kind == Line::Entry && sameName(m_lines.at(i).name, key))
                return i;
        }
        return -1;
    }

    // The line break new lines get: the one the file already uses, LF for a new file.
    QByteArray lineBreak() const
    {
        const qsizetype lf = m_bytes.indexOf('\n');
        return lf > 0 && m_bytes.at(lf - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    }

private:
    void splitLines()
    {
        qsizetype start = 0;
        while (start < m_bytes.size()) {
            Line line;
            line.start = start;
            const qsizetype lf = m_bytes.indexOf('\n', start);
            if (lf < 0) {
                line.contentEnd = m_bytes.size();
                line.next = m_bytes.size();
            } else {
                line.contentEnd = lf > start && m_bytes.at(lf - 1) == '\r' ? lf - 1 : lf;
                line.next = lf + 1;
            }
            classify(line);
            m_lines.append(line);
            start = line.next;
        }
    }

    void classify(Line &line) const
    {
        QByteArray text = m_bytes.mid(line.start, line.contentEnd - line.start);
        if (line.start == 0 && text.startsWith(kUtf8Bom))
            text.remove(0, kUtf8Bom.size());
        const qsizetype nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        text = trimmedBlanks(text);

        if (text.isEmpty()) {
            line.kind = Line::Blank;
            return;
        }
        if (text.startsWith(';')) {
            line.kind = Line::Comment;
            return;
        }
        const qsizetype close = text.indexOf(']');
        if (text.startsWith('[') && close > 0) {
            line.kind = Line::Section;
            line.name = trimmedBlanks(text.mid(1, close - 1));
            return;
        }
        line.kind = Line::Entry;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0) {
            line.name = text;
            return;
        }
        line.name = trimmedBlanks(text.left(equals));
        line.value = trimmedBlanks(text.mid(equals + 1));
        line.hasValue = true;
    }

    QByteArray m_bytes;
    QList<Line> m_lines;
};

// Removes one pair of matching double or single quotation marks around text.
QByteArray unquoted(const QByteArray &text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

// At most maxChars characters of text, without splitting a surrogate pair.
QString cut(QString text, int maxChars)
{
    if (text.size() > maxChars) {
        qsizetype size = maxChars;
        if (size > 0 && text.at(size - 1).isHighSurrogate())
            --size;
        text.truncate(size);
    }
    return text;
}

// Section and key names and values that would break the line layout (a line
// break, a NUL, a closing bracket in a section name, an equals sign in a key)
// are refused instead of being written into the file.
bool storable(const QString &section, const QString &key, const QString &value)
{
    auto breaksLine = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
               || text.contains(QChar(0));
    };
    if (section.trimmed().isEmpty() || breaksLine(section) || section.contains(QLatin1Char(']')))
        return false;
    const QString name = key.trimmed();
    if (name.isEmpty() || breaksLine(key) || key.contains(QLatin1Char('='))
        || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        return false;
    return !breaksLine(value);
}

// The file's bytes with key=value stored in section.
QByteArray withKey(const QByteArray &bytes, const QString &section, const QString &key, const QString &value)
{
    const ProfileFile profile(bytes);
    const QByteArray lineBreak = profile.lineBreak();
    const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8() + lineBreak;

    const qsizetype sectionLine = profile.findSection(section);
    if (sectionLine < 0) {
        QByteArray result = bytes;
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += lineBreak;
        return result + '[' + section.toUtf8() + ']' + lineBreak + newLine;
    }

    const QList<Line> &lines = profile.lines();
    const qsizetype keyLine = profile.findKey(sectionLine, key);
    if (keyLine >= 0) {
        // The key's line is rewritten under the name it has in the file; its line break stays.
        const Line &line = lines.at(keyLine);
        return bytes.left(line.start) + line.name + '=' + value.toUtf8() + bytes.mid(line.contentEnd);
    }

    // A new key goes after the section's last entry, so that blank lines and
    // comments at the section's end stay after it.
    qsizetype after = sectionLine;
    const qsizetype end = profile.sectionEnd(sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        if (lines.at(i).kind == Line::Entry)
            after = i;
    }
    const Line &line = lines.at(after);
    QByteArray result = bytes.left(line.next);
    if (!line.hasLineBreak())
        result += lineBreak;
    return result + newLine + bytes.mid(line.next);
}

} // namespace

QString getString(const QString &section, const QString &key, const QString &defaultValue, int bufferSize,
                  const QString &file)
{
    if (bufferSize <= 0)
        return QString();

    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        const ProfileFile profile(in.readAll());
        const qsizetype sectionLine = profile.findSection(section);
        const qsizetype keyLine = sectionLine < 0 ? -1 : profile.findKey(sectionLine, key);
        if (keyLine >= 0 && profile.lines().at(keyLine).hasValue)
            return cut(QString::fromUtf8(unquoted(profile.lines().at(keyLine).value)), bufferSize - 1);
    }

    // The default loses its trailing blanks and whatever follows a NUL.
    QString fallback = defaultValue;
    const qsizetype nul = fallback.indexOf(QChar(0));
    if (nul >= 0)
        fallback.truncate(nul);
    while (!fallback.isEmpty()
           && (fallback.back() == QLatin1Char(' ') || fallback.back() == QLatin1Char('\t')))
        fallback.chop(1);
    return cut(fallback, bufferSize - 1);
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &file)
{
    if (!storable(section, key, value))
        return false;

    // An existing file that cannot be read is not overwritten.
    QByteArray bytes;
    QFile current(file);
    const bool existed = current.exists();
    if (existed) {
        if (!current.open(QIODevice::ReadOnly))
            return false;
        bytes = current.readAll();
        if (current.error() != QFileDevice::NoError)
            return false;
        current.close();
    }

    const QByteArray updated = withKey(bytes, section, key, value);
    if (existed && updated == bytes)
        return true;

    // The new contents go into a temporary file beside the old one, which
    // then takes its place; a failed write leaves the old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(updated) != updated.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace PrivateProfile
