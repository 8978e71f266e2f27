/*
 * Checks words against Hunspell and converts between Qt strings and the dictionary's byte
 * encoding. load opens the files and sets up both converters from the encoding Hunspell reports;
 * the other methods pass a word through encode first, so Hunspell gets only words that encoding
 * can hold. The converters carry state and are shared by the methods, so calls on one dictionary
 * must not overlap.
 */
#include "platform/spell/hunspell_dictionary.h"

#include <QFile>
#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace {

// Hunspell names ISO 8859 encodings without the dash ("ISO8859-2"); the
// converters know them by the standard name.
QByteArray converterName(const std::string &hunspellName)
{
    // Upper case comes first, so that "iso8859-2" passes the prefix test too and becomes
    // "ISO-8859-2".
    QByteArray name = QByteArray::fromStdString(hunspellName).trimmed().toUpper();
    if (name.startsWith("ISO8859"))
        name.insert(3, '-');
    if (name.isEmpty())
        name = "ISO-8859-1"; // Hunspell's own default when the .aff names none
    return name;
}

} // namespace

std::unique_ptr<HunspellDictionary> HunspellDictionary::load(const QString &affPath, const QString &dicPath)
{
    if (!QFileInfo(affPath).isFile() || !QFileInfo(dicPath).isFile())
        return nullptr;
    std::unique_ptr<HunspellDictionary> dictionary(new HunspellDictionary);
    dictionary->m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                                        QFile::encodeName(dicPath).constData());
    const QByteArray name = converterName(dictionary->m_hunspell->get_dict_encoding());
    dictionary->m_encoder = QStringEncoder(name.constData());
    dictionary->m_decoder = QStringDecoder(name.constData());
    // An encoding name Qt has no converter for leaves these invalid, and the half-built dictionary
    // is dropped.
    if (!dictionary->m_encoder.isValid() || !dictionary->m_decoder.isValid())
        return nullptr;
    dictionary->m_encoding = QString::fromLatin1(name);
    return dictionary;
}

// Defined here, where Hunspell is a complete type, because the unique_ptr needs that to delete it.
HunspellDictionary::~HunspellDictionary() = default;

bool HunspellDictionary::encode(const QString &word, std::string *bytes)
{
    const QByteArray encoded = m_encoder.encode(word);
    // Each word is converted on its own, so leftover state must not reach the next one.
    m_encoder.resetState();
    // A character the encoding cannot hold comes back as another one.
    const QString back = m_decoder.decode(encoded);
    m_decoder.resetState();
    if (back != word)
        return false;
    *bytes = encoded.toStdString();
    return true;
}

bool HunspellDictionary::isCorrect(const QString &word)
{
    std::string bytes;
    return encode(word, &bytes) && m_hunspell->spell(bytes);
}

QStringList HunspellDictionary::suggestions(const QString &word, int most)
{
    std::string bytes;
    if (!encode(word, &bytes))
        return {};
    QStringList out;
    for (const std::string &suggestion : m_hunspell->suggest(bytes)) {
        // Tested before adding, so a most of 0 gives an empty list.
        if (out.size() >= most)
            break;
        out << m_decoder.decode(QByteArray::fromStdString(suggestion));
        m_decoder.resetState();
    }
    return out;
}

void HunspellDictionary::addWord(const QString &word)
{
    std::string bytes;
    if (encode(word, &bytes))
        m_hunspell->add(bytes);
}
