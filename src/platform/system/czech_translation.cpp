#include "platform/system/czech_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace CzechTranslation {

namespace {

// Texts that Qt shows and its Czech translation lacks: the kinds the file
// dialog gives folders and other entries that are no files.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char *source;
            const char *czech;
        } texts[] = {
            {"Folder", "Složka"},
            {"Drive", "Jednotka"},
            {"Shortcut", "Zástupce"},
            {"Unknown", "Neznámý"},
        };
        for (const auto &text : texts) {
            if (qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.czech);
        }
        return QString();
    }
};

} // namespace

bool install()
{
    // Looked at after Qt's own translation, which is installed later.
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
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
