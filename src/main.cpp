// Nivra: a full-screen writing program.

#include "commands/document_commands.h"
#include "commands/recovery.h"
#include "main_window/form1.h"
#include "platform/system/command_line.h"
#include "platform/system/czech_translation.h"
#include "platform/widgets/resource_pixmap.h"
#include "state/module1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before the application reads the locale from the environment.
    CzechTranslation::useCzechFormatsWhereUnset();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nivra"));
    // Every window of the program shows this icon.
    QApplication::setWindowIcon(QIcon(ResourcePixmap::png(QStringLiteral(":/nivra/icon.png"))));
    CzechTranslation::install();

    const CommandLine::Request start = CommandLine::parse(QCoreApplication::arguments().mid(1));
    std::fputs(qPrintable(start.output), stdout);
    std::fputs(qPrintable(start.errors), stderr);
    if (start.exitStatus)
        return *start.exitStatus;

    Module1::setProgramFolder(QCoreApplication::applicationDirPath());
    Form1 window;
    window.showFullScreen();

    Recovery *recovery = window.recovery();
    recovery->keepCopyWhenEndedFromOutside();
    window.keepPlaceWhenEndedFromOutside();
    // Once the window is up: the document from the command line, then the
    // copies a Nivra that did not end properly left.
    QTimer::singleShot(0, recovery, [&window, recovery, file = start.file] {
        if (!file.isEmpty())
            window.commands().openFile(file);
        recovery->offerLeftCopies();
    });
    return app.exec();
}
