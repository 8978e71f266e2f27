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
inline QString kontrolaZapnuta()
{
    return QStringLiteral("K o n t r o l a   p r a v o p i s u   z a p n u t a ");
}
inline QString kontrolaVypnuta()
{
    return QStringLiteral("K o n t r o l a   p r a v o p i s u   v y p n u t a ");
}
// No dictionary of the language ("cs_CZ") is installed.
inline QString slovnikChybi(const QString &language)
{
    QString spaced;
    for (QChar c : language)
        spaced += c + QStringLiteral(" ");
    return QStringLiteral("S l o v n í k   ") + spaced + QStringLiteral("  c h y b í ");
}
inline QString stornovano()
{
    return QStringLiteral("S t o r n o v á n o ");
}

} // namespace StatusText
