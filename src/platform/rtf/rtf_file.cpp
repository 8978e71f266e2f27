#include "platform/rtf/rtf_file.h"

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool RtfFile::load(const QString &path, QTextDocument *document, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("Soubor %1 neexistuje.").arg(path);
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("%1 je složka, ne soubor.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Soubor %1 nelze přečíst: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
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
    const QString failed = QStringLiteral("Soubor %1 nelze uložit: %2");
    if (QFileInfo(path).isDir()) {
        *error = failed.arg(path, QStringLiteral("je to složka."));
        return false;
    }
    // QSaveFile writes a temporary file beside the target, syncs it and renames
    // it over the target on commit; it keeps the target's permissions and
    // writes through a symbolic link to the file it points at.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = failed.arg(path, file.errorString());
        return false;
    }
    QString why;
    if (!writeContent(&file, &why)) {
        file.cancelWriting();
        *error = failed.arg(path, why.isEmpty() ? file.errorString() : why);
        return false;
    }
    if (!file.commit()) {
        *error = failed.arg(path, file.errorString());
        return false;
    }
    return true;
}
