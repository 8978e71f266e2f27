// A small helper of the smoke test that looks at the X screen, so that the
// test can see whether a typed key changed what the text area shows.
//   nivra_screen_probe grab FILE.png X Y W H   grabs that part of the screen
//   nivra_screen_probe diff A.png B.png        prints in how many pixels the two differ
//   nivra_screen_probe red A.png               prints how many pixels are clearly red

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

int grab(const QStringList &args)
{
    bool ok[4] = {};
    const int x = args.at(3).toInt(&ok[0]);
    const int y = args.at(4).toInt(&ok[1]);
    const int w = args.at(5).toInt(&ok[2]);
    const int h = args.at(6).toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || w <= 0 || h <= 0) {
        std::fprintf(stderr, "grab: bad rectangle\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "grab: no screen\n");
        return 2;
    }
    const QPixmap pixmap = screen->grabWindow(0, x, y, w, h);
    if (pixmap.isNull() || !pixmap.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "grab: cannot grab or store the screen\n");
        return 2;
    }
    return 0;
}

int diff(const QStringList &args)
{
    const QImage a = QImage(args.at(2)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(args.at(3)).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        std::fprintf(stderr, "diff: missing images or different sizes\n");
        return 2;
    }
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += rowA[x] != rowB[x];
    }
    std::printf("%lld\n", differing);
    return 0;
}

// The spelling marks' red: much more red than green or blue, bright enough
// to tell from the dark ground.
int red(const QStringList &args)
{
    const QImage image = QImage(args.at(2)).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "red: missing image\n");
        return 2;
    }
    long long reddish = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            reddish += qRed(row[x]) >= 120 && qRed(row[x]) - qGreen(row[x]) >= 60
                       && qRed(row[x]) - qBlue(row[x]) >= 60;
    }
    std::printf("%lld\n", reddish);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "grab" && argc == 7) {
        QGuiApplication app(argc, argv);
        return grab(app.arguments());
    }
    if (mode == "diff" && argc == 4) {
        QCoreApplication app(argc, argv);
        return diff(app.arguments());
    }
    if (mode == "red" && argc == 3) {
        QCoreApplication app(argc, argv);
        return red(app.arguments());
    }
    std::fprintf(stderr, "usage: %s grab FILE.png X Y W H | diff A.png B.png | red A.png\n", argv[0]);
    return 2;
}
