#include "platform/system/czech_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace CzechTranslation {

bool install()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool environmentNamesLocale(const char *category, const std::function<QByteArray(const char *)> &variable)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const QByteArray value = variable(name);
        if (value.isEmpty())
            continue;
        // "C", "POSIX" and "C.UTF-8" name no language.
        const QByteArray language = value.split('.').first();
        return language != "C" && language != "POSIX";
    }
    return false;
}

bool useCzechFormatsWhereUnset()
{
    const auto variable = [](const char *name) { return qgetenv(name); };
    bool czech = false;
    for (const char *category : {"LC_NUMERIC", "LC_TIME"}) {
        if (environmentNamesLocale(category, variable))
            continue;
        czech = true;
        // LC_ALL, when set to C, would hide the category's own variable.
        if (!qEnvironmentVariableIsEmpty("LC_ALL"))
            continue;
        qputenv(category, "cs_CZ.UTF-8");
    }
    if (czech)
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    return czech;
}

} // namespace CzechTranslation
