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
        *error = QStringLiteral("Soubor neexistuje.");
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("Je to složka, ne soubor.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    file.close();
    RtfReader reader;
    if (!reader.read(data, document)) {
        *error = reader.errorString();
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
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("Pod tímto jménem už je složka.");
        return false;
    }
    // QSaveFile writes a temporary file beside the target, syncs it and renames
    // it over the target on commit; it keeps the target's permissions and
    // writes through a symbolic link to the file it points at.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QString why;
    if (!writeContent(&file, &why)) {
        file.cancelWriting();
        *error = why.isEmpty() ? file.errorString() : why;
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
