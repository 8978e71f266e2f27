/*
 * Loads a dictionary on a second thread and answers for single words from a cache, the ignored
 * words and the dictionary, in that order. The loading thread leaves its results in m_loaded and
 * m_loadedPersonal; takeLoaded moves them over on the waiting side and sets Ready or Missing.
 * Loading runs once per object, as the status does not go back to NotLoaded.
 */
#include "platform/spell/spell_checker.h"

#include "platform/spell/dictionary_search.h"
#include "platform/spell/hunspell_dictionary.h"

#include <QThread>

namespace {

constexpr int kMostSuggestions = 6;
// The answers kept: a novel's vocabulary read through would otherwise keep
// every word it has (some megabytes); when full, the cache starts again.
constexpr qsizetype kMostCachedWords = 20000;

} // namespace

SpellChecker::SpellChecker(QObject *parent)
    : QObject(parent)
{
}

SpellChecker::~SpellChecker()
{
    // A dictionary still being read is waited for: the reading thread fills this object.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void SpellChecker::startLoading(const QString &language, const QString &personalPath)
{
    if (m_status != Status::NotLoaded)
        return;
    m_status = Status::Loading;
    m_language = language;
    m_personal = PersonalWords(personalPath);
    m_thread = QThread::create([this, language] {
        const DictionarySearch::Dictionary found = DictionarySearch::find(language);
        if (found.found())
            m_loaded = HunspellDictionary::load(found.affPath, found.dicPath);
        m_loadedPersonal = m_personal.read();
    });
    // Handed over on this thread once the loading thread has ended.
    connect(m_thread, &QThread::finished, this, &SpellChecker::takeLoaded, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void SpellChecker::waitUntilLoaded()
{
    if (m_status == Status::NotLoaded)
        startLoading(DictionarySearch::wantedLanguage(), QString());
    if (m_status == Status::Loading) {
        m_thread->wait();
        // Takes over at once instead of waiting for the event loop; a queued call that follows
        // finds the status changed and does nothing.
        takeLoaded();
    }
}

void SpellChecker::takeLoaded()
{
    if (m_status != Status::Loading || !m_thread)
        return;
    // The finished signal can arrive while the thread is still winding down, and deleting a
    // running QThread aborts the program.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_dictionary = std::move(m_loaded);
    if (m_dictionary) {
        for (const QString &word : std::as_const(m_loadedPersonal))
            m_dictionary->addWord(word);
    }
    m_loadedPersonal.clear();
    // Answers noted before the dictionary came are dropped; ignored words stay known through
    // m_ignored.
    m_cache.clear();
    m_status = m_dictionary ? Status::Ready : Status::Missing;
    Q_EMIT loaded();
}

bool SpellChecker::isCorrect(const QString &word)
{
    if (!m_dictionary)
        return true;
    auto it = m_cache.constFind(word);
    if (it != m_cache.constEnd())
        return *it;
    const bool correct = m_ignored.contains(word) || m_dictionary->isCorrect(word);
    if (m_cache.size() >= kMostCachedWords)
        m_cache.clear();
    m_cache.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word)
{
    if (!m_dictionary)
        return {};
    return m_dictionary->suggestions(word, kMostSuggestions);
}

bool SpellChecker::addToPersonal(const QString &word)
{
    if (m_dictionary)
        m_dictionary->addWord(word);
    m_cache.insert(word, true);
    // Tried even with no dictionary loaded, and the signal goes out whether or not the storing
    // succeeds.
    const bool stored = m_personal.add(word);
    Q_EMIT wordsChanged();
    return stored;
}

void SpellChecker::ignore(const QString &word)
{
    m_ignored.insert(word);
    // Overwrites a cached false, which isCorrect would otherwise return before it looks at
    // m_ignored.
    m_cache.insert(word, true);
    Q_EMIT wordsChanged();
}
