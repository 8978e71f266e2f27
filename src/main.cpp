// Nivra: a full-screen writing program.

#include "main_window/form1.h"
#include "platform/system/czech_translation.h"
#include "platform/widgets/resource_pixmap.h"
#include "state/module1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nivra"));
    // Every window of the program shows this icon.
    QApplication::setWindowIcon(QIcon(ResourcePixmap::png(QStringLiteral(":/nivra/icon.png"))));
    CzechTranslation::install();

    Module1::setProgramFolder(QCoreApplication::applicationDirPath());
    Form1 window;
    window.showFullScreen();
    return app.exec();
}
