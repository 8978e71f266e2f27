/*
 * Turns the filter, start folder and last file name into one request for Dialogs and stores the
 * name that comes back. For saving, the request carries a check that runs while the dialog is
 * still open, so it can complete the name or refuse it. A cancelled dialog changes neither the
 * stored name nor the remembered folder.
 */
#include "platform/system/common_dialog1.h"

#include "platform/system/dialog_folder.h"
#include "platform/system/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

CommonDialog1::CommonDialog1(QWidget *parent)
    : QObject(parent)
{
}

bool CommonDialog1::ShowOpen()
{
    return show(false);
}

bool CommonDialog1::ShowSave()
{
    return show(true);
}

bool CommonDialog1::show(bool save)
{
    Dialogs::Request request;
    request.kind = save ? Dialogs::Kind::SaveFile : Dialogs::Kind::OpenFile;
    request.startFolder = m_initDir;
    // The last file's name only where the dialog shows its folder.
    if (m_initDir.isEmpty() || QDir(QFileInfo(m_fileName).absolutePath()) == QDir(m_initDir))
        request.startName = m_fileName;
    request.nameFilters = nameFilters(m_filter);
    if (save) {
        request.check = [this](QWidget *dialog, QString &fileName, int filterIndex) {
            return acceptSaveName(dialog, fileName, filterIndex);
        };
    }
    const Dialogs::Reply reply = Dialogs::chooseFile(qobject_cast<QWidget *>(parent()), request);
    if (reply.fileName.isEmpty())
        return !m_cancelError;
    m_fileName = QFileInfo(reply.fileName).absoluteFilePath();
    DialogFolder::remember(m_fileName);
    return true;
}

QString CommonDialog1::FileTitle() const
{
    return QFileInfo(m_fileName).fileName();
}

bool CommonDialog1::acceptSaveName(QWidget *dialog, QString &fileName, int filterIndex) const
{
    // A name without an extension takes the chosen pattern's, if it has one.
    QFileInfo info(fileName);
    if (info.suffix().isEmpty()) {
        // Only a plain pattern gives an extension: "*.rtf" adds ".rtf", while "*" or "*.r?f"
        // leaves the name as typed. Of several patterns the first counts.
        const QString pattern = patterns(m_filter, filterIndex).value(0);
        if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 && pattern.indexOf(u'*', 2) < 0
            && !pattern.contains(u'?')) {
            fileName += pattern.mid(1);
            // The question about replacing must concern the completed name, which is the one that
            // will be written.
            info.setFile(fileName);
        }
    }
    if (!info.exists())
        return true;
    const QString text =
        QStringLiteral("Soubor „%1“ již existuje.\nChcete jej nahradit?").arg(info.fileName());
    return Dialogs::question(dialog, text, QString(), Dialogs::Buttons::YesNo) == Dialogs::Yes;
}

QStringList CommonDialog1::nameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // A description with no pattern after it is left out: "A|*.a|B" has three parts and gives one
    // choice.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList shown = patterns(filter, i / 2);
        result << parts.at(i) + QStringLiteral(" (") + shown.join(u' ') + u')';
    }
    return result;
}

QStringList CommonDialog1::patterns(const QString &filter, int index)
{
    const QStringList parts = filter.split(u'|');
    // Index 1 of "RichTextFile|*.rtf|Vše|*.*" reads part 3, "*.*", which is returned as "*"
    // because the longer form would miss names without a dot. An index outside the pairs gives an
    // empty list.
    const int at = 2 * index + 1;
    if (index < 0 || at >= parts.size())
        return {};
    QStringList result;
    for (const QString &pattern : parts.at(at).split(u';', Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        result << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return result;
}
