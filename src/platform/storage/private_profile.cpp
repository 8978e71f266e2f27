#include "platform/storage/private_profile.h"

#include "platform/storage/safe_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace PrivateProfile {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A name as it is matched, into folded: the same for two names that differ
// only in letter case. ASCII names, the usual ones, are folded in place,
// without a detour through QString and without a new allocation.
void foldName(QByteArrayView name, QByteArray &folded)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        folded = QString::fromUtf8(name).toCaseFolded().toUtf8();
        return;
    }
    folded.resize(name.size());
    char *out = folded.data();
    for (qsizetype i = 0; i < name.size(); ++i)
        out[i] = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
}

QByteArray foldedName(QByteArrayView name)
{
    QByteArray folded;
    foldName(name, folded);
    return folded;
}

QByteArray foldedName(const QString &name)
{
    return foldedName(QByteArrayView(name.toUtf8()));
}

// The keys of one section that are found by an index; a section of more
// different names than this (a damaged file) is searched line by line past
// them, so that memory stays within a few times the file's size.
constexpr qsizetype kIndexedNames = 1024;

// Whether every surrogate of text is half of a pair.
bool pairedSurrogates(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

} // namespace

// One line of the file by its byte positions, so that a store can replace a
// line or insert after it while every other byte stays where it was.
struct Line {
    enum Kind { Section, Entry, Other }; // Other: a blank line or a comment

    qsizetype start = 0;      // first byte of the line
    qsizetype contentEnd = 0; // end of its text, before CR LF or LF
    qsizetype next = 0;       // first byte of the following line
    Kind kind = Other;
    qsizetype nameBegin = 0; // section or key name without the blanks around it
    qsizetype nameEnd = 0;
    bool hasValue = false;    // an entry with an equals sign
    qsizetype valueBegin = 0; // the text after the equals sign without the blanks around it
    qsizetype valueEnd = 0;

    bool hasLineBreak() const { return next > contentEnd; }
};

// The file's text, looked up line by line as it is asked for: nothing is
// kept per line, so that a file of millions of lines other programs left
// costs little more than its bytes. A NUL ends the readable text of its
// line; a UTF-8 byte order mark in front of the first line is skipped. A
// UTF-16 file (with its byte order mark) is looked up as UTF-8 and written
// back in its own encoding.
class ProfileFile {
public:
    explicit ProfileFile(QByteArray bytes)
    {
        const bool little = bytes.startsWith(kUtf16LeBom);
        if (little || bytes.startsWith(kUtf16BeBom)) {
            m_encoding = little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
            const QByteArrayView units = QByteArrayView(bytes).sliced(kUtf16LeBom.size());
            QStringDecoder decode(m_encoding);
            const QString text = decode(units);
            // A file that would not come back the same (an odd byte, a lone
            // surrogate) is read, never written.
            m_storable = units.size() % 2 == 0 && !decode.hasError() && pairedSurrogates(text);
            bytes = QByteArray();
            m_bytes = text.toUtf8();
        } else {
            m_bytes = std::move(bytes);
        }
    }

    // The text, UTF-8 where the file is UTF-16.
    const QByteArray &bytes() const { return m_bytes; }
    // Whether text in the layout of bytes() can be stored as the file.
    bool storable() const { return m_storable; }
    // Whether the file is stored as bytes() holds it (UTF-8 or bytes).
    bool keepsBytes() const { return m_encoding == QStringConverter::Utf8; }
    // The file's byte order mark, empty for UTF-8.
    QByteArray byteOrderMark() const
    {
        if (keepsBytes())
            return QByteArray();
        return m_encoding == QStringConverter::Utf16LE ? kUtf16LeBom : kUtf16BeBom;
    }
    // A piece of text in the layout of bytes(), whole characters, in the file's encoding.
    QByteArray encoded(QByteArrayView text) const
    {
        if (keepsBytes())
            return text.toByteArray();
        QStringEncoder encode(m_encoding);
        return encode(QString::fromUtf8(text));
    }

    QByteArrayView nameView(const Line &line) const
    {
        return QByteArrayView(m_bytes).sliced(line.nameBegin, line.nameEnd - line.nameBegin);
    }
    QByteArray name(const Line &line) const
    {
        return m_bytes.mid(line.nameBegin, line.nameEnd - line.nameBegin);
    }
    QByteArray value(const Line &line) const
    {
        return m_bytes.mid(line.valueBegin, line.valueEnd - line.valueBegin);
    }

    // The line that begins at start, which is below the size of the text.
    Line lineAt(qsizetype start) const
    {
        Line line;
        line.start = start;
        const char *data = m_bytes.constData();
        const void *lf = std::memchr(data + start, '\n', size_t(m_bytes.size() - start));
        if (!lf) {
            line.contentEnd = m_bytes.size();
            line.next = m_bytes.size();
        } else {
            const qsizetype at = static_cast<const char *>(lf) - data;
            line.contentEnd = at > start && data[at - 1] == '\r' ? at - 1 : at;
            line.next = at + 1;
        }
        classify(line);
        return line;
    }

    // The first section line with that name, or null.
    std::optional<Line> findSection(const QString &section) const
    {
        const QByteArray wanted = foldedName(section);
        auto known = m_sections.constFind(wanted);
        if (known == m_sections.constEnd()) {
            qsizetype found = -1;
            QByteArray folded;
            for (qsizetype at = 0; at < m_bytes.size();) {
                const Line line = lineAt(at);
                if (line.kind == Line::Section && (foldName(nameView(line), folded), folded == wanted)) {
                    found = at;
                    break;
                }
                at = line.next;
            }
            known = m_sections.insert(wanted, found);
        }
        if (*known < 0)
            return std::nullopt;
        return lineAt(*known);
    }

    // The first entry for key in the section of sectionLine, or null.
    std::optional<Line> findKey(const Line &sectionLine, const QString &key) const
    {
        const KeyIndex &index = keyIndex(sectionLine);
        const QByteArray wanted = foldedName(key);
        if (const auto found = index.first.constFind(wanted); found != index.first.constEnd())
            return lineAt(*found);
        // Past the names the index holds, line by line.
        QByteArray folded;
        for (qsizetype at = index.indexedTo; at < index.end;) {
            const Line line = lineAt(at);
            if (line.kind == Line::Entry && (foldName(nameView(line), folded), folded == wanted))
                return line;
            at = line.next;
        }
        return std::nullopt;
    }

    // The section's last entry, or its own line when it has none.
    Line lastLineOf(const Line &sectionLine) const { return lineAt(keyIndex(sectionLine).last); }

    // The line break new lines get: the one the file already uses, LF for a new file.
    QByteArray lineBreak() const
    {
        const qsizetype lf = m_bytes.indexOf('\n');
        return lf > 0 && m_bytes.at(lf - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    }

private:
    // Where each key of a section is first, for the first kIndexedNames names.
    struct KeyIndex {
        QHash<QByteArray, qsizetype> first;
        qsizetype indexedTo = 0; // where the names beyond the index begin
        qsizetype end = 0;       // where the section ends
        qsizetype last = 0;      // its last section or entry line
    };

    const KeyIndex &keyIndex(const Line &sectionLine) const
    {
        auto it = m_keys.find(sectionLine.start);
        if (it != m_keys.end())
            return *it;
        KeyIndex index;
        index.last = sectionLine.start;
        index.indexedTo = -1;
        qsizetype at = sectionLine.next;
        QByteArray folded;
        while (at < m_bytes.size()) {
            const Line line = lineAt(at);
            if (line.kind == Line::Section)
                break;
            if (line.kind == Line::Entry) {
                index.last = at;
                if (index.indexedTo < 0) {
                    foldName(nameView(line), folded);
                    if (!index.first.contains(folded)) {
                        if (index.first.size() < kIndexedNames)
                            index.first.insert(folded, at);
                        else
                            index.indexedTo = at;
                    }
                }
            }
            at = line.next;
        }
        index.end = at;
        if (index.indexedTo < 0)
            index.indexedTo = at;
        return *m_keys.insert(sectionLine.start, std::move(index));
    }

    // Fills in the kind of line, its name and its value.
    void classify(Line &line) const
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

        if (begin == end || data[begin] == ';') {
            line.kind = Line::Other;
            return;
        }
        const void *close =
            data[begin] == '[' ? std::memchr(data + begin + 1, ']', size_t(end - begin - 1)) : nullptr;
        if (close) {
            line.kind = Line::Section;
            line.nameBegin = begin + 1;
            line.nameEnd = static_cast<const char *>(close) - data;
            trim(line.nameBegin, line.nameEnd);
            return;
        }
        line.kind = Line::Entry;
        const void *equals = std::memchr(data + begin, '=', size_t(end - begin));
        if (!equals) {
            line.nameBegin = begin;
            line.nameEnd = end;
            return;
        }
        const qsizetype at = static_cast<const char *>(equals) - data;
        line.nameBegin = begin;
        line.nameEnd = at;
        trim(line.nameBegin, line.nameEnd);
        line.valueBegin = at + 1;
        line.valueEnd = end;
        trim(line.valueBegin, line.valueEnd);
        line.hasValue = true;
    }

    void trim(qsizetype &begin, qsizetype &end) const
    {
        while (begin < end && isBlank(m_bytes.at(begin)))
            ++begin;
        while (end > begin && isBlank(m_bytes.at(end - 1)))
            --end;
    }

    QByteArray m_bytes;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_storable = true;
    // Found on the first look: section lines by name, key indexes by section line.
    mutable QHash<QByteArray, qsizetype> m_sections;
    mutable QHash<qsizetype, KeyIndex> m_keys;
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

// A change of the file: the byte range [begin, end) of its text and what
// takes its place.
struct Edit {
    qsizetype begin;
    qsizetype end;
    QByteArray text;
};

// The changes that store the entries in section, in the order of the file,
// as storing them one after another would make them. The new text is never
// built whole: it is written piece by piece from the old one.
QList<Edit> keyEdits(const ProfileFile &profile, const QString &section, const Entries &entries)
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

    const std::optional<Line> sectionLine = profile.findSection(section);
    if (!sectionLine) {
        QByteArray added;
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            added += lineBreak;
        added += '[' + section.toUtf8() + ']' + lineBreak;
        for (const auto &[key, value] : keys)
            added += key.toUtf8() + '=' + value.toUtf8() + lineBreak;
        return {{bytes.size(), bytes.size(), added}};
    }

    QList<Edit> edits;
    QByteArray added;
    for (const auto &[key, value] : keys) {
        const std::optional<Line> keyLine = profile.findKey(*sectionLine, key);
        if (!keyLine) {
            added += key.toUtf8() + '=' + value.toUtf8() + lineBreak;
            continue;
        }
        // The key's line is rewritten under the name it has in the file; its line break stays.
        const Line &line = *keyLine;
        edits.append({line.start, line.contentEnd, profile.name(line) + '=' + value.toUtf8()});
    }
    if (!added.isEmpty()) {
        // New keys go after the section's last entry, so that blank lines and
        // comments at the section's end stay after them.
        const Line line = profile.lastLineOf(*sectionLine);
        edits.append({line.next, line.next, line.hasLineBreak() ? added : lineBreak + added});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
    return edits;
}

// Whether the edits change the text at all.
bool changes(const ProfileFile &profile, const QList<Edit> &edits)
{
    return std::any_of(edits.begin(), edits.end(), [&](const Edit &edit) {
        return QByteArrayView(profile.bytes()).sliced(edit.begin, edit.end - edit.begin) != edit.text;
    });
}

// Writes the text with the edits made, in the file's own encoding: UTF-16
// in pieces of at most a megabyte, each cut after a line break or between
// characters.
bool writeEdited(QIODevice *device, const ProfileFile &profile, const QList<Edit> &edits)
{
    const QByteArrayView bytes(profile.bytes());
    auto put = [&](QByteArrayView text) {
        if (profile.keepsBytes())
            return device->write(text.data(), text.size()) == text.size();
        constexpr qsizetype kPiece = 1 << 20;
        while (!text.isEmpty()) {
            qsizetype size = text.size();
            if (size > kPiece) {
                const qsizetype lf = text.first(kPiece).lastIndexOf('\n');
                size = lf >= 0 ? lf + 1 : kPiece;
                // Not inside a character.
                while (size < text.size() && (uchar(text[size]) & 0xC0) == 0x80)
                    ++size;
            }
            const QByteArray piece = profile.encoded(text.first(size));
            if (device->write(piece) != piece.size())
                return false;
            text = text.sliced(size);
        }
        return true;
    };
    const QByteArray bom = profile.byteOrderMark();
    if (device->write(bom) != bom.size())
        return false;
    qsizetype at = 0;
    for (const Edit &edit : edits) {
        if (!put(bytes.sliced(at, edit.begin - at)) || !put(edit.text))
            return false;
        at = edit.end;
    }
    return put(bytes.sliced(at));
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

    const std::optional<Line> sectionLine = m_file->findSection(section);
    const std::optional<Line> keyLine = sectionLine ? m_file->findKey(*sectionLine, key) : std::nullopt;
    if (keyLine && keyLine->hasValue)
        return cut(QString::fromUtf8(unquoted(m_file->value(*keyLine))), bufferSize - 1);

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

    const ProfileFile profile(std::move(bytes));
    const QList<Edit> edits = keyEdits(profile, section, entries);
    if (existed && !changes(profile, edits))
        return true;
    if (!profile.storable())
        return false;

    // The new contents go into a temporary file beside the old one, which
    // then takes its place; a failed write leaves the old file as it was.
    QString error;
    return SafeFile::replace(
        file, [&](QIODevice *device, QString *) { return writeEdited(device, profile, edits); }, &error);
}

} // namespace PrivateProfile
