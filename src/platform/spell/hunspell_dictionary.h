#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>

class Hunspell;

// One Hunspell dictionary (an .aff and a .dic file) with the words in Qt's
// strings: a dictionary kept in another encoding than UTF-8 (ISO8859-2, ...)
// gets and gives its words through an encoder and a decoder of that encoding.
// Used by SpellChecker, which loads it on a thread of its own and then uses it
// on the user-interface thread only.
class HunspellDictionary {
public:
    // Reads the two files; nullptr when either is missing or its encoding is unknown.
    static std::unique_ptr<HunspellDictionary> load(const QString &affPath, const QString &dicPath);
    ~HunspellDictionary();

    // Whether the dictionary knows the word; a word its encoding cannot hold is unknown.
    bool isCorrect(const QString &word);
    // Hunspell's suggestions for the word, the likeliest first, at most most of them.
    QStringList suggestions(const QString &word, int most);
    // Takes the word as known for as long as the dictionary lives.
    void addWord(const QString &word);
    // The encoding named in the .aff file, "UTF-8" for most.
    QString encoding() const { return m_encoding; }

private:
    HunspellDictionary() = default;
    // The word in the dictionary's encoding; false when it cannot hold it.
    bool encode(const QString &word, std::string *bytes);

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_encoding;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};
