/*
 * Handles kept control words as one byte string of entries separated by single spaces, such as
 * "\kerning0 \lang1029". An entry is found by its key, the name without the number, so set
 * replaces an old value instead of adding a second. Entries are kept sorted, which lets equal sets
 * be compared as plain bytes. checked tests a string's form before it is taken as such a list.
 */
#include "platform/rtf/rtf_kept_words.h"

#include "platform/rtf/rtf_characters.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace RtfKeptWords {

namespace {

using RtfCharacters::isDigit;

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

// "lang" with 1029 gives "\lang1029". The view points into buffer and has no closing zero, and the
// name has to fit there with its backslash and number.
QByteArrayView wordEntry(char (&buffer)[kWordEntrySize], std::string_view name, bool hasNumber, int number)
{
    char *out = buffer;
    *out++ = '\\';
    out = std::copy(name.begin(), name.end(), out);
    if (hasNumber)
        out = std::to_chars(out, buffer + kWordEntrySize, number).ptr;
    return QByteArrayView(buffer, out - buffer);
}

QByteArrayView key(QByteArrayView entry)
{
    // Starts behind the backslash, so an entry must not be empty.
    qsizetype end = 1;
    while (end < entry.size() && isLower(entry[end]))
        ++end;
    // The number belongs to the key here: "\tb720" and "\tb1440" stand side by side, while
    // "\lang1031" replaces "\lang1029".
    if (entry.first(end) == "\\tb") {
        while (end < entry.size() && entry[end] != ' ' && entry[end] != '\\')
            ++end;
    }
    return entry.first(end);
}

QByteArrayView find(QByteArrayView words, QByteArrayView wanted)
{
    for (qsizetype at = 0; at < words.size();) {
        qsizetype end = words.indexOf(' ', at);
        if (end < 0)
            end = words.size();
        const QByteArrayView entry = words.sliced(at, end - at);
        // The entry returned is a view into words and lasts until those change.
        if (key(entry) == wanted)
            return entry;
        at = end + 1;
    }
    return {};
}

void set(QByteArray *words, QByteArrayView wanted, QByteArrayView entry)
{
    // Most often the one entry there is set again (\lang before each run).
    if (!entry.isEmpty() && QByteArrayView(*words) == entry)
        return;
    // The entries are few: they are put together anew when one changes.
    QVarLengthArray<QByteArrayView, 32> entries;
    bool found = false;
    for (qsizetype at = 0; at < words->size();) {
        qsizetype end = words->indexOf(' ', at);
        if (end < 0)
            end = words->size();
        const QByteArrayView current = QByteArrayView(*words).sliced(at, end - at);
        if (key(current) == wanted) {
            if (current == entry)
                return;
            found = true;
        } else {
            entries.append(current);
        }
        at = end + 1;
    }
    if (!found && entry.isEmpty())
        return;
    // Words beyond a few kilobytes are no format a file gives: they are dropped.
    if (!entry.isEmpty() && words->size() + entry.size() > RtfTokenizer::kMaxKeptWords)
        return;
    // Nothing has been changed up to here, so a set refused for its length leaves the old entry in
    // place.
    if (!entry.isEmpty())
        entries.append(entry);
    // The order in which words were set must not show, or the same words would compare as
    // different.
    std::sort(entries.begin(), entries.end());
    // The parts are views into *words, so the result is built apart and assigned last.
    QByteArray joined;
    joined.reserve(words->size() + entry.size() + 1);
    for (const QByteArrayView part : entries) {
        if (!joined.isEmpty())
            joined.append(' ');
        joined.append(part.data(), part.size());
    }
    *words = joined;
}

void setWord(QByteArray *words, std::string_view name, QByteArrayView entry)
{
    // Without an entry there is no text to take the key from, so it is made from the name, and set
    // removes what it finds.
    if (entry.isEmpty())
        set(words, '\\' + QByteArray(name.data(), qsizetype(name.size())), {});
    else
        set(words, entry.first(qsizetype(name.size()) + 1), entry);
}

bool keepsAll(QByteArrayView words, QByteArrayView kept)
{
    if (kept.isEmpty() || words == kept)
        return true;
    for (qsizetype at = 0; at < kept.size();) {
        qsizetype end = kept.indexOf(' ', at);
        if (end < 0)
            end = kept.size();
        // Just the keys are compared: "\lang1031" counts as keeping "\lang1029".
        if (find(words, key(kept.sliced(at, end - at))).isEmpty())
            return false;
        at = end + 1;
    }
    return true;
}

QByteArray checked(const QString &words)
{
    if (words.isEmpty())
        return QByteArray();
    // Characters outside Latin-1 become '?', which the loop below refuses.
    QByteArray out = words.toLatin1();
    const auto letter = [&](qsizetype i) { return i < out.size() && isLower(out.at(i)); };
    const auto digit = [&](qsizetype i) { return i < out.size() && isDigit(out.at(i)); };
    for (qsizetype i = 0; i < out.size();) {
        // One control word: \name, -?digits.
        if (out.at(i) != '\\' || !letter(i + 1))
            return QByteArray();
        for (++i; letter(i);)
            ++i;
        // A '-' without a digit after it is not taken, and the next round refuses it as no
        // backslash.
        if (i < out.size() && out.at(i) == '-' && digit(i + 1))
            ++i;
        while (digit(i))
            ++i;
        // The next word of the entry, or a space and the next entry.
        if (i < out.size() && out.at(i) == ' ')
            ++i;
        // A space has to lead to another word: "\lang1029 \kerning0" passes, "\lang1029 " gives an
        // empty result.
        if (i == out.size() && out.endsWith(' '))
            return QByteArray();
    }
    return out;
}

void delimitLastWord(QByteArray *rtf)
{
    const qsizetype slash = rtf->lastIndexOf('\\');
    if (slash < 0 || slash + 1 >= rtf->size() || !RtfCharacters::isLetter(rtf->at(slash + 1)))
        return;
    // Any other character, a space included, has already ended the word. If none follows, text
    // written next would run into it: "\b" and "old" would read as "\bold".
    for (qsizetype i = slash + 1; i < rtf->size(); ++i) {
        const char c = rtf->at(i);
        if (!RtfCharacters::isLetter(c) && !isDigit(c) && c != '-')
            return;
    }
    rtf->append(' ');
}

} // namespace RtfKeptWords
