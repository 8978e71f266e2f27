/*
 * Sorts the arguments in one pass: a help or unknown option ends it at once with a text and an
 * exit status, and everything else is collected as document names. Without such an option the exit
 * status stays unset and the first name becomes the document.
 */
#include "platform/system/command_line.h"

#include <QUrl>

namespace CommandLine {

namespace {

const QString kUsage =
    QStringLiteral("Použití: nivra [SOUBOR]\n"
                   "Nivra, program pro psaní přes celou obrazovku. Se jménem souboru otevře\n"
                   "ten dokument RTF, jako by byl vybrán klávesou F3.\n"
                   "  -h, --help  vypíše tuto nápovědu\n");

QString localPath(const QString &argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return argument;
}

} // namespace

Request parse(const QStringList &arguments)
{
    Request request;
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // After "--" a name may begin with a dash, so "-- -x.rtf" opens "-x.rtf".
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded
                   && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            request.output = kUsage;
            request.exitStatus = 0;
            return request;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            request.errors = QStringLiteral("nivra: neznámá volba „%1“\n").arg(argument) + kUsage;
            request.exitStatus = 2;
            return request;
        } else if (!argument.isEmpty()) {
            files << localPath(argument);
        }
    }
    if (files.isEmpty())
        return request;
    request.file = files.first();
    // Further names only add a warning; with no exit status set, the first is still opened.
    if (files.size() > 1)
        request.errors = QStringLiteral("nivra: otevírá se jen první soubor, „%1“\n").arg(request.file);
    return request;
}

} // namespace CommandLine
