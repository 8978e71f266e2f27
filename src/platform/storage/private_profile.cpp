#include "platform/storage/private_profile.h"

#include "platform/storage/safe_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QLockFile>

#include <algorithm>
#include <cstring>

namespace PrivateProfile {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool sameName(const QByteArray &stored, const QString &wanted)
{
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

// The lines of a file that name a section or hold an entry; blank lines and
// comments are only skipped over, so that a file of many empty lines costs no
// more than its bytes. The byte positions let a store replace a line or
// insert after it while every other byte of the file stays where it was.
struct Line {
    enum Kind { Section, Entry };

    qsizetype start = 0;      // first byte of the line
    qsizetype contentEnd = 0; // end of its text, before CR LF or LF
    qsizetype next = 0;       // first byte of the following line
    Kind kind = Entry;
    qsizetype nameBegin = 0; // section or key name without the blanks around it
    qsizetype nameEnd = 0;
    bool hasValue = false;    // an entry with an equals sign
    qsizetype valueBegin = 0; // the text after the equals sign without the blanks around it
    qsizetype valueEnd = 0;

    bool hasLineBreak() const { return next > contentEnd; }
};

// The file split into classified lines. A NUL ends the readable text of its
// line; a UTF-8 byte order mark in front of the first line is skipped.
class ProfileFile {
public:
    explicit ProfileFile(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        splitLines();
    }

    const QByteArray &bytes() const { return m_bytes; }
    const QList<Line> &lines() const { return m_lines; }
    QByteArray name(const Line &line) const
    {
        return m_bytes.mid(line.nameBegin, line.nameEnd - line.nameBegin);
    }
    QByteArray value(const Line &line) const
    {
        return m_bytes.mid(line.valueBegin, line.valueEnd - line.valueBegin);
    }

    // Index of the first section line with that name, or -1.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).kind == Line::Section && sameName(name(m_lines.at(i)), section))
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
            if (sameName(name(m_lines.at(i)), key))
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
            if (classify(line))
                m_lines.append(line);
            start = line.next;
        }
    }

    // Fills in a section or entry line; false for a blank line or a comment.
    bool classify(Line &line) const
    {
        const char *data = m_bytes.constData();
        qsizetype begin = line.start;
        qsizetype end = line.contentEnd;
        if (begin == 0 && m_bytes.startsWith(kUtf8Bom))
            begin = std::min(end, qsizetype(kUtf8Bom.size()));
        const void *nul = std::memchr(data + begin, 0, size_t(end - begin));
        if (nul)
            end = static_cast<const char *>(nul) - data;
        trim(begin, end);

        if (begin == end || data[begin] == ';')
            return false;
        const void *close = std::memchr(data + begin, ']', size_t(end - begin));
        if (data[begin] == '[' && close && close != data + begin) {
            line.kind = Line::Section;
            line.nameBegin = begin + 1;
            line.nameEnd = static_cast<const char *>(close) - data;
            trim(line.nameBegin, line.nameEnd);
            return true;
        }
        line.kind = Line::Entry;
        const void *equals = std::memchr(data + begin, '=', size_t(end - begin));
        if (!equals) {
            line.nameBegin = begin;
            line.nameEnd = end;
            return true;
        }
        const qsizetype at = static_cast<const char *>(equals) - data;
        line.nameBegin = begin;
        line.nameEnd = at;
        trim(line.nameBegin, line.nameEnd);
        line.valueBegin = at + 1;
        line.valueEnd = end;
        trim(line.valueBegin, line.valueEnd);
        line.hasValue = true;
        return true;
    }

    void trim(qsizetype &begin, qsizetype &end) const
    {
        while (begin < end && isBlank(m_bytes.at(begin)))
            ++begin;
        while (end > begin && isBlank(m_bytes.at(end - 1)))
            --end;
    }

    QByteArray m_bytes;
    QList<Line> m_lines;
};

namespace {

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

// The file's bytes with the entries stored in section, as storing them one
// after another would leave them.
QByteArray withKeys(const ProfileFile &profile, const QString &section, const Entries &entries)
{
    const QByteArray &bytes = profile.bytes();
    const QByteArray lineBreak = profile.lineBreak();
    // A key named twice keeps its first place and its last value.
    Entries keys;
    for (const auto &entry : entries) {
        auto same = std::find_if(keys.begin(), keys.end(), [&](const auto &kept) {
            return kept.first.compare(entry.first, Qt::CaseInsensitive) == 0;
        });
        if (same == keys.end())
            keys.append(entry);
        else
            same->second = entry.second;
    }

    const qsizetype sectionLine = profile.findSection(section);
    if (sectionLine < 0) {
        QByteArray result = bytes;
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += lineBreak;
        result += '[' + section.toUtf8() + ']' + lineBreak;
        for (const auto &[key, value] : keys)
            result += key.toUtf8() + '=' + value.toUtf8() + lineBreak;
        return result;
    }

    // The changes as byte ranges of the old file and what takes their place.
    struct Edit {
        qsizetype begin;
        qsizetype end;
        QByteArray text;
    };
    QList<Edit> edits;
    QByteArray added;
    const QList<Line> &lines = profile.lines();
    for (const auto &[key, value] : keys) {
        const qsizetype keyLine = profile.findKey(sectionLine, key);
        if (keyLine < 0) {
            added += key.toUtf8() + '=' + value.toUtf8() + lineBreak;
            continue;
        }
        // The key's line is rewritten under the name it has in the file; its line break stays.
        const Line &line = lines.at(keyLine);
        edits.append({line.start, line.contentEnd, profile.name(line) + '=' + value.toUtf8()});
    }
    if (!added.isEmpty()) {
        // New keys go after the section's last entry, so that blank lines and
        // comments at the section's end stay after them.
        const Line &line = lines.at(profile.sectionEnd(sectionLine) - 1);
        edits.append({line.next, line.next, line.hasLineBreak() ? added : lineBreak + added});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });

    QByteArray result;
    result.reserve(bytes.size() + added.size() + 64 * edits.size());
    qsizetype at = 0;
    for (const Edit &edit : edits) {
        result.append(bytes.constData() + at, edit.begin - at);
        result += edit.text;
        at = edit.end;
    }
    result.append(bytes.constData() + at, bytes.size() - at);
    return result;
}

bool readFile(const QString &file, QByteArray *bytes)
{
    QString ignored;
    return SafeFile::read(file, bytes, &ignored);
}

} // namespace

Profile::Profile(const QString &file)
{
    QByteArray bytes;
    if (!readFile(file, &bytes))
        bytes.clear();
    m_file = std::make_shared<const ProfileFile>(std::move(bytes));
}

Profile::~Profile() = default;

QString Profile::getString(const QString &section, const QString &key, const QString &defaultValue,
                           int bufferSize) const
{
    if (bufferSize <= 0)
        return QString();

    const qsizetype sectionLine = m_file->findSection(section);
    const qsizetype keyLine = sectionLine < 0 ? -1 : m_file->findKey(sectionLine, key);
    if (keyLine >= 0 && m_file->lines().at(keyLine).hasValue)
        return cut(QString::fromUtf8(unquoted(m_file->value(m_file->lines().at(keyLine)))), bufferSize - 1);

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

QString getString(const QString &section, const QString &key, const QString &defaultValue, int bufferSize,
                  const QString &file)
{
    return Profile(file).getString(section, key, defaultValue, bufferSize);
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &file)
{
    return writeStrings(section, {{key, value}}, file);
}

bool writeStrings(const QString &section, const Entries &entries, const QString &file)
{
    for (const auto &[key, value] : entries) {
        if (!storable(section, key, value))
            return false;
    }

    // A second program storing into the same file waits until this store is
    // done, so that neither replaces the file with a copy that lacks the
    // other's lines. Where no lock can be made beside the file (a folder
    // that takes no new file), the store goes on without one.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.tryLock(5000);

    // An existing file that cannot be read is not overwritten.
    QByteArray bytes;
    const bool existed = QFileInfo::exists(file) || QFileInfo(file).isSymLink();
    if (existed && !readFile(file, &bytes))
        return false;

    const ProfileFile profile(bytes);
    const QByteArray updated = withKeys(profile, section, entries);
    if (existed && updated == profile.bytes())
        return true;

    // The new contents go into a temporary file beside the old one, which
    // then takes its place; a failed write leaves the old file as it was.
    QString error;
    return SafeFile::replace(
        file, [&updated](QIODevice *device, QString *) { return device->write(updated) == updated.size(); },
        &error);
}

} // namespace PrivateProfile
