#include "platform/rtf/rtf_file.h"

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QFileInfo>

bool RtfFile::load(const QString &path, QTextDocument *document, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("Soubor %1 neexistuje.").arg(path);
        return false;
    }
    QByteArray data;
    QString why;
    if (!SafeFile::read(path, &data, &why)) {
        *error = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, why);
        return false;
    }
    RtfReader reader;
    if (!reader.read(data, document)) {
        *error = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, reader.errorString());
        return false;
    }
    return true;
}

bool RtfFile::save(const QString &path, const QTextDocument *document, QString *error)
{
    return saveWith(
        path,
        [document](QIODevice *device, QString *why) {
            RtfWriter writer;
            if (writer.write(device, document))
                return true;
            *why = writer.errorString();
            return false;
        },
        error);
}

bool RtfFile::saveWith(const QString &path, const ContentWriter &writeContent, QString *error)
{
    QString why;
    if (SafeFile::replace(path, writeContent, &why))
        return true;
    *error = QStringLiteral("Soubor %1 nelze uložit: %2").arg(path, why);
    return false;
}
