/*
 * Keeps a copy of a document paragraph by paragraph, renewing only what changed, and builds a new
 * document from such copies. The change slots empty the entries of m_paragraphs that an edit
 * touched, copyAhead fills empty ones in short slices, and take fills the rest and hands out the
 * list as a State. build reads nothing but that State. An entry is null until it is copied;
 * m_missing counts the null ones, and no entry before m_nextAhead is null.
 */
#include "platform/storage/document_snapshot.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>

// Filled once by copyParagraph and then shared as const; an edit replaces the pointer and leaves
// the content alone.
struct DocumentSnapshot::Paragraph {
    struct Run {
        // The runs follow one another through text, so build finds each one by adding up the
        // lengths.
        int length;
        QTextCharFormat format;
    };
    QString text;
    QTextBlockFormat format; // without its list
    QTextCharFormat charFormat;
    std::vector<Run> runs;
    // The list the paragraph belongs to (its object in the document), or -1.
    int list = -1;
    QTextListFormat listFormat;
    // The pictures the runs show, by name.
    QList<std::pair<QString, QVariant>> images;
    // A run refers to an object of the document (a frame): not copyable.
    bool holdsObject = false;
};

DocumentSnapshot::DocumentSnapshot(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    forgetAll();
    connect(document, &QTextDocument::contentsChange, this, &DocumentSnapshot::onContentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &DocumentSnapshot::onContentsChanged);
}

DocumentSnapshot::~DocumentSnapshot() = default;

void DocumentSnapshot::forgetAll()
{
    m_paragraphs.assign(m_document ? size_t(m_document->blockCount()) : 0, nullptr);
    m_missing = int(m_paragraphs.size());
    m_nextAhead = 0;
}

// The paragraphs the change touched are copied again; those after it moved,
// unchanged. The change is [position, position + charsRemoved) before and
// [position, position + charsAdded) after.
void DocumentSnapshot::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    m_placed = true;
    if (!m_document)
        return;
    Q_UNUSED(charsRemoved);
    // A cleared document starts its formats anew, under the same indexes.
    if (m_document->isEmpty())
        m_formats.clear();
    const int count = m_document->blockCount();
    // Positions are held to the last character, because beyond the end findBlock gives an invalid
    // block, numbered -1.
    const int last = std::max(0, m_document->characterCount() - 1);
    const int first = m_document->findBlock(std::min(position, last)).blockNumber();
    const int lastNow = m_document->findBlock(std::min(position + charsAdded, last)).blockNumber();
    // Paragraphs after the change moved by the difference in count. Splitting paragraph 1 of 3
    // gives count 4, first 1 and lastNow 2, so lastBefore is 2 - (4 - 3) = 1: entry 1 goes and two
    // empty ones come.
    const int lastBefore = lastNow - (count - int(m_paragraphs.size()));
    // A range that does not fit the kept entries means they are out of step with the document, so
    // all are dropped.
    if (first < 0 || lastNow < first || lastBefore < first || lastBefore >= int(m_paragraphs.size())) {
        forgetAll();
        return;
    }
    const auto begin = m_paragraphs.begin();
    // Entries already empty leave the count first; the whole new range is added below, and they
    // would otherwise count twice.
    m_missing -= int(std::count(begin + first, begin + lastBefore + 1, nullptr));
    if (lastBefore == lastNow) {
        std::fill(begin + first, begin + lastNow + 1, nullptr);
    } else {
        m_paragraphs.erase(begin + first, begin + lastBefore + 1);
        m_paragraphs.insert(m_paragraphs.begin() + first, size_t(lastNow - first + 1), nullptr);
    }
    m_missing += lastNow - first + 1;
    // copyAhead does not look behind m_nextAhead, so it has to go back to the first emptied entry.
    m_nextAhead = std::min(m_nextAhead, first);
}

// A change made while the document reported another one is reported without
// its place: then every paragraph is copied again.
void DocumentSnapshot::onContentsChanged()
{
    if (!m_placed)
        forgetAll();
    m_placed = false;
}

bool DocumentSnapshot::copyable() const
{
    // Tables and other frames are children of the root frame, and a Paragraph has no form for
    // them.
    return m_document && m_document->rootFrame()->childFrames().isEmpty();
}

qint64 DocumentSnapshot::pendingCharacters() const
{
    if (!m_document)
        return 0;
    qint64 characters = 0;
    int number = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next(), ++number) {
        if (size_t(number) >= m_paragraphs.size() || !m_paragraphs[size_t(number)])
            characters += block.length();
    }
    return characters;
}

QTextCharFormat DocumentSnapshot::ownFormat(int index, const QTextCharFormat &format)
{
    // Runs and paragraphs with the same format index share one copy, instead of each getting its
    // own.
    auto it = m_formats.find(index);
    if (it == m_formats.end()) {
        QTextCharFormat own = format;
        // Writing to the copy, even clearing a property it does not have,
        // gives it data of its own.
        own.clearProperty(QTextFormat::UserProperty + 0x7fff);
        it = m_formats.insert(index, own);
    }
    return *it;
}

std::shared_ptr<const DocumentSnapshot::Paragraph> DocumentSnapshot::copyParagraph(int number)
{
    const QTextBlock block = m_document->findBlockByNumber(number);
    auto copy = std::make_shared<Paragraph>();
    copy->text = block.text();
    copy->format = block.blockFormat();
    // The object index ties the paragraph to its list by a number valid in this document only;
    // list and listFormat carry the membership instead.
    copy->format.clearProperty(QTextFormat::ObjectIndex);
    copy->charFormat = ownFormat(block.charFormatIndex(), block.charFormat());
    copy->holdsObject = copy->charFormat.objectIndex() >= 0;
    if (const QTextList *list = block.textList()) {
        copy->list = list->objectIndex();
        copy->listFormat = list->format();
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = ownFormat(fragment.charFormatIndex(), fragment.charFormat());
        copy->runs.push_back({fragment.length(), format});
        if (format.objectIndex() >= 0)
            copy->holdsObject = true;
        if (format.isImageFormat()) {
            const QString name = format.toImageFormat().name();
            // The picture travels with the paragraph, since the new document has resources of its
            // own.
            copy->images.append({name, m_document->resource(QTextDocument::ImageResource, QUrl(name))});
        }
    }
    return copy;
}

bool DocumentSnapshot::copyAhead(int milliseconds)
{
    if (!m_document)
        return false;
    QElapsedTimer clock;
    clock.start();
    const int count = int(m_paragraphs.size());
    while (m_nextAhead < count) {
        if (!m_paragraphs[size_t(m_nextAhead)]) {
            m_paragraphs[size_t(m_nextAhead)] = copyParagraph(m_nextAhead);
            --m_missing;
        }
        ++m_nextAhead;
        // The clock is read only at multiples of 32, so a slice can run over its time by up to 32
        // paragraphs.
        if (m_nextAhead % 32 == 0 && clock.elapsed() >= milliseconds)
            break;
    }
    return m_nextAhead < count;
}

std::shared_ptr<const DocumentSnapshot::State> DocumentSnapshot::take()
{
    if (!copyable())
        return nullptr;
    if (int(m_paragraphs.size()) != m_document->blockCount())
        forgetAll();
    auto state = std::make_shared<State>();
    for (size_t number = 0; number < m_paragraphs.size(); ++number) {
        if (!m_paragraphs[number]) {
            m_paragraphs[number] = copyParagraph(int(number));
            --m_missing;
        }
        // One paragraph with an object refuses the whole snapshot; the copies made so far stay for
        // later calls.
        if (m_paragraphs[number]->holdsObject)
            return nullptr;
    }
    // Copies the pointers only; later edits put new ones into m_paragraphs and leave these as they
    // are.
    state->paragraphs = m_paragraphs;
    state->defaultFont = m_document->defaultFont();
    state->rootFormat = m_document->rootFrame()->frameFormat();
    return state;
}

std::unique_ptr<QTextDocument> DocumentSnapshot::build(const State &state)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(state.defaultFont);
    document->rootFrame()->setFrameFormat(state.rootFormat);
    QHash<int, QTextList *> lists;
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    bool first = true;
    for (const std::shared_ptr<const Paragraph> &paragraph : state.paragraphs) {
        // A new document already has one empty paragraph, which takes the first one's formats;
        // inserting a block here would leave a blank paragraph on top.
        if (first) {
            cursor.setBlockFormat(paragraph->format);
            cursor.setBlockCharFormat(paragraph->charFormat);
            first = false;
        } else {
            cursor.insertBlock(paragraph->format, paragraph->charFormat);
        }
        if (paragraph->list >= 0) {
            // A list number not met before gives a null pointer: its first paragraph creates the
            // list, and later ones with the same number join it.
            QTextList *&list = lists[paragraph->list];
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(paragraph->listFormat);
        }
        int at = 0;
        for (const Paragraph::Run &run : paragraph->runs) {
            cursor.insertText(paragraph->text.mid(at, run.length), run.format);
            at += run.length;
        }
        for (const auto &[name, image] : paragraph->images)
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    cursor.endEditBlock();
    return document;
}
