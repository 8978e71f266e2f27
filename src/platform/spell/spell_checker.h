#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/spell/personal_words.h"

class HunspellDictionary;
class QThread;

// The spelling check of single words for the text area's marks and its
// context menu: the dictionary of the user's language, the personal word
// list and the words ignored in this run. The dictionary is read on a
// thread of its own, so that the window shows at once; until it is there
// every word counts as correct. Answers are cached per word, so a word met
// again costs a hash look-up. Used by SpellMarks; the main window owns it.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    enum class Status { NotLoaded, Loading, Ready, Missing };

    explicit SpellChecker(QObject *parent = nullptr);
    ~SpellChecker() override;

    // Starts reading the dictionary of the language (DictionarySearch) and
    // the personal list at personalPath in the background.
    void startLoading(const QString &language, const QString &personalPath);
    // Waits until the loading has ended (starting it with the wanted
    // language when it has not started); for tests and benchmarks.
    void waitUntilLoaded();

    Status status() const { return m_status; }
    bool isReady() const { return m_status == Status::Ready; }
    // The language asked for, "cs_CZ".
    QString language() const { return m_language; }

    // Whether the word is spelt right; true while no dictionary is there.
    bool isCorrect(const QString &word);
    // Up to six suggestions, the likeliest first.
    QStringList suggestions(const QString &word);
    // Takes the word into the personal list for good; false when the list
    // could not be stored (the word is still known in this run).
    bool addToPersonal(const QString &word);
    // Takes the word as correct until the program ends.
    void ignore(const QString &word);

Q_SIGNALS:
    // The loading ended, with or without a dictionary.
    void loaded();
    // A word became correct: marks already shown may have to go.
    void wordsChanged();

private:
    void takeLoaded();

    Status m_status = Status::NotLoaded;
    QString m_language;
    PersonalWords m_personal;
    std::unique_ptr<HunspellDictionary> m_dictionary;
    // Filled by the loading thread, taken over when it has finished.
    std::unique_ptr<HunspellDictionary> m_loaded;
    QStringList m_loadedPersonal;
    QThread *m_thread = nullptr;
    QHash<QString, bool> m_cache;
    QSet<QString> m_ignored;
};
