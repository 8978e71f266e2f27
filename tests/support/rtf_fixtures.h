#pragma once

#include "platform/rtf/rtf_file.h"
#include "platform/widgets/rich_text_box1.h"

#include <QDir>
#include <QString>
#include <QTextDocument>

// The RTF files by other programs that the tests read, in the folder that the
// test target's NIVRA_FIXTURES_DIR names (rtf/ in it, with LibreOffice's
// reading of some of them in rtf/lo-text/). The folder may be absent; the
// tests that need it skip then.
namespace RtfFixtures {

inline QString folder()
{
    return QStringLiteral(NIVRA_FIXTURES_DIR "/rtf");
}

inline bool present()
{
    return QDir(folder()).exists();
}

// The path of a fixture, named without its ".rtf".
inline QString path(const QString &name)
{
    return folder() + QLatin1Char('/') + name + QStringLiteral(".rtf");
}

// Reads a fixture, named without its ".rtf", into document with the text
// area's font, as Nivra shows it; on failure false and the reason in error.
inline bool load(const QString &name, QTextDocument *document, QString *error)
{
    document->setDefaultFont(RichTextBox1::designFont());
    return RtfFile::load(path(name), document, error);
}

} // namespace RtfFixtures
