#pragma once

#include <QString>

// The fixed texts of the main window's status label. The letters are spaced
// out and most texts end in a space; the document's file name is inserted
// unchanged.
namespace StatusText {

inline QString noname()
{
    return QStringLiteral("noname");
}
inline QString novyDokument()
{
    return QStringLiteral("N o v ý   d o k u m e n t ");
}
inline QString upraveno()
{
    return QStringLiteral("U p r a v e n o ;   n e u l o ž e n o ");
}
inline QString ulozenoJako(const QString &title)
{
    return QStringLiteral("U l o ž e n o   j a k o : ") + title + u' ';
}
inline QString otevreno(const QString &title)
{
    return QStringLiteral("O t e v ř e n o : ") + title + u' ';
}
inline QString novyPredchoziUlozen()
{
    return QStringLiteral("N o v ý   d o k u m e n t ;   p ř e d c h o z í   u l o ž e n ");
}
inline QString novyPredchoziNeulozen()
{
    return QStringLiteral("N o v ý   d o k u m e n t ;   p ř e d c h o z í   n e u l o ž e n ");
}
inline QString stornovano()
{
    return QStringLiteral("S t o r n o v á n o ");
}

} // namespace StatusText
