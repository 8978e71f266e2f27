#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTextListFormat>

#include <string_view>

class QTextBlock;

// One level of a list, both ways: its numbering kind (\levelnfc, or the old
// \pndec, \pnucrm, ... words), its first number and the text around the
// number or its bullet (\leveltext), the QTextListFormat it becomes, how a
// QTextList's format is taken back as a level and written into a list table,
// and the marker an item of it shows. Used by the lists (RtfLists) in both
// directions, by the notes for their roman numerals, and by everything that
// shows or writes a list item's marker as text.
namespace RtfListLevels {

// The levels a list has, \ilvl 0 to 8.
constexpr int kLevels = 9;

// A level as the list table states it; li and fi are its indents in twips.
struct Level {
    int nfc = 23; // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 23 bullet
    int start = 1;
    QString prefix, suffix, bullet;
    int li = 0, fi = 0;

    bool operator==(const Level &) const = default;
};

// The numbering kind an old \pn word names (\pndec, \pnlvlblt, ...); false
// for a word that names none.
bool readOldKind(std::string_view word, int *nfc);
// The level text as read, its length first and the placeholders of the
// numbers the characters 0 to 8, into the level's bullet or the text around
// its number.
void readText(const QString &text, Level *level);
// One Windows-1252 byte of a level text as a character; a byte the code page
// leaves out stands for itself.
QChar latinChar(int byte);
// Bullets of the Symbol and Wingdings fonts, as Word writes them (private use
// characters or their bytes), to the characters they show.
QString bulletText(const QString &text);

// The format that shows the level at \ilvl ilvl.
QTextListFormat toQt(const Level &level, int ilvl);
// The level a list of the text area shows; block is one of its items, whose
// marker is a bullet list's.
Level fromQt(const QTextListFormat &format, const QTextBlock &block);
// The level's "{\listlevel ...}" at \ilvl ilvl of a list table.
void write(const Level &level, int ilvl, QByteArray *out);

// The \ilvl a list of the text area shows.
int levelOf(const QTextListFormat &format);
// The marker a list item shows: its bullet, or its number with the list's
// prefix and suffix ("3.", "c)", "iv."); empty for a paragraph in no list.
QString marker(const QTextBlock &block);
// A number in roman numerals, lower or upper case, for 1 to 3999; in digits
// beyond.
QString romanNumber(int number, bool upper);

} // namespace RtfListLevels
