#pragma once

#include <QString>

// A count with its noun in the form Czech wants: one ("1 slovo"), two to
// four ("3 slova"), and zero or five and more ("5 slov"). The menu window's
// counts use it.
inline QString czechCount(qint64 n, const char *one, const char *twoToFour, const char *many)
{
    const char *noun = n == 1 ? one : (n >= 2 && n <= 4) ? twoToFour : many;
    return QString::number(n) + u' ' + QString::fromUtf8(noun);
}
