/*
 * Joins the disk side, SafeFile, to the RTF reader and writer: load has the whole file in memory
 * before parsing starts, and save writes into the device the replacement supplies.
 */
#include "platform/rtf/rtf_file.h"

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QFileInfo>

bool RtfFile::load(const QString &path, QTextDocument *document, QString *error)
{
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone ends here too.
    if (!info.exists()) {
        *error = QStringLiteral("Soubor neexistuje.");
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("Je to složka, ne soubor.");
        return false;
    }
    QByteArray data;
    if (!SafeFile::read(path, &data, error))
        return false;
    RtfReader reader;
    if (!reader.read(data, document)) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

bool RtfFile::save(const QString &path, const QTextDocument *document, QString *error)
{
    // The writer runs inside the replacement, so its failure reaches SafeFile as false with a
    // reason.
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
    return SafeFile::replace(path, writeContent, error);
}
