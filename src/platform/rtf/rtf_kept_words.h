#pragma once

#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

// The words of a format that the text area does not show, kept as the file
// gives them (RtfModel::CharWords, RtfModel::ParagraphWords): entries apart by
// single spaces, sorted, each of one control word with its number or, for a
// border, of its side's word and the words after it. An entry's key is its
// first word's name, and for a word that may stand more than once (a bar
// tab) its number too. The one place that knows this syntax: the reader sets
// entries, the builder and the writer check and compare them.
namespace RtfKeptWords {

// Room for one word's entry: a backslash, the name and a number.
constexpr int kWordEntrySize = RtfTokenizer::kMaxWordLength + 16;

// The entry of one control word, \name or \name and its number, made in
// buffer without allocating (words such as \lang stand before most runs).
QByteArrayView wordEntry(char (&buffer)[kWordEntrySize], std::string_view name, bool hasNumber, int number);

QByteArrayView key(QByteArrayView entry);
// The entry of words whose key is key; empty for none.
QByteArrayView find(QByteArrayView words, QByteArrayView key);
// Sets the entry that key names to entry, or removes it for an empty entry;
// the entries stay sorted. Words beyond RtfTokenizer::kMaxKeptWords are
// dropped.
void set(QByteArray *words, QByteArrayView key, QByteArrayView entry);
// Sets the entry of the control word name to entry, as wordEntry() makes it,
// or removes the word's entry for an empty entry.
void setWord(QByteArray *words, std::string_view name, QByteArrayView entry);
// Whether each entry of kept has its key in words, perhaps with another value.
bool keepsAll(QByteArrayView words, QByteArrayView kept);

// Kept words of a format as the writer may write them back: the same, when
// they are of this syntax; empty for anything else (a document made
// elsewhere), which could end the run's group or show as text.
QByteArray checked(const QString &words);
// Ends rtf with a space when it ends with a control word, so that text
// written after it stays text.
void delimitLastWord(QByteArray *rtf);

} // namespace RtfKeptWords
