#pragma once

#include <QByteArray>
#include <functional>

// Qt's own texts (file dialog, standard buttons, error messages) in Czech,
// from the translations that Qt installs; nothing happens when they are not
// installed. Where the system names no locale, Qt's numbers and dates are
// formatted in Czech too.
namespace CzechTranslation {

// Loads Qt's Czech translation into the running application, with the few
// texts it lacks; true when Qt's was found.
bool install();

// Whether the environment names a locale for one category of formatting
// (LC_NUMERIC or LC_TIME): LC_ALL, the category's own variable or LANG, the
// first that is set, is something other than C or POSIX.
bool environmentNamesLocale(const char *category, const std::function<QByteArray(const char *)> &variable);

// Numbers, sizes and dates in Czech where the environment names no locale
// for them: before the application is made, the formatting variables that
// are missing name Czech (Qt's file dialog formats with the system locale);
// once it runs, Czech is Qt's default locale. Returns whether it did so.
bool useCzechFormatsWhereUnset();

} // namespace CzechTranslation
