#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <memory>

// The code pages of RTF files, for the reader and the writer: which code page
// a font's character set means, and Qt's converters turned into what the two
// need, byte tables for single-byte code pages and stateful decoders for those
// whose characters take more than one byte. Tables are made once per code
// page and kept for the program's life; the program reads and writes on one
// thread, so nothing here is locked.
namespace RtfCodePage {

// What each byte stands for, 0 where the code page has no character.
using ByteTable = std::array<char16_t, 256>;
// The byte of each UTF-16 unit, 0 where the code page has none.
using UnitTable = std::array<unsigned char, 65536>;

// The Windows code page of a font's \fcharset; 0 where the font uses the
// document's code page.
int forCharset(int charset);
// Whether characters of the code page may take more than one byte.
bool isMultiByte(int codePage);
// The name of Qt's converter for a Windows code page; unknown code pages are
// read as the Windows default, windows-1252.
QByteArray converterName(int codePage);
// The byte table of a single-byte code page.
const ByteTable &byteTable(int codePage);
// The bytes of the characters of a single-byte code page.
const UnitTable &unitTable(int codePage);
// The symbol fonts, which Qt has no converter for: their own code pages.
enum : int { kSymbolFont = -1, kWingdingsFont = -2 };
// The symbol font's code page of a font with this name and \fcharset, 0 for
// a font of letters.
int forSymbolFont(const QString &name, int charset);
// The character a byte shows in a symbol font, 0 for none.
char32_t symbolCharacter(int codePage, unsigned char byte);

// A fresh decoder that keeps a character's first bytes until the rest come.
std::unique_ptr<QStringDecoder> decoder(int codePage);

} // namespace RtfCodePage
