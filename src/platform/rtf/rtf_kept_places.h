#pragma once

#include <QByteArray>
#include <QTextCharFormat>

// The file's RTF kept where it stood in the text (RtfModel::KeptBefore,
// KeptAfter, KeptApart), as it is written back around the characters that
// carry it. Used by the writer, and by the document builder to tell what a
// stretch of a paragraph would write.
namespace RtfKeptPlaces {

// The kept RTF of one paragraph's characters, fragment by fragment.
class Writing {
public:
    // Before a fragment's characters: the RTF kept before them stands once
    // before the characters that carry it, as typing after them continues
    // their format; characters that each took their own apart keep it apart.
    void before(const QTextCharFormat &format, QByteArray *out);
    // After a fragment's characters.
    static void after(const QTextCharFormat &format, QByteArray *out);
    // The paragraph has ended: the next one's RTF is written anew.
    void paragraphEnded() { m_lastBefore.clear(); }

private:
    QByteArray m_lastBefore;
    bool m_lastApart = false;
};

} // namespace RtfKeptPlaces
