// Times reading and storing the settings of a set.ini that a damaged or
// hand-edited file has blown up: 1 MB and 10 MB of empty lines around the
// [nivra] section. Reading (Module1::Nacti_Nastaveni, as at start-up) and
// storing (Module1::Ulozit_Nastaveni, as on F8) should take time linear in
// the file, with memory of a few times its size: printed are the best time of
// several runs, the time of reading the bytes alone for comparison, and the
// growth of the process's peak memory.
// Usage: bench_settings [repetitions]
#include "state/module1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double bestSeconds(int repetitions, const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

void measure(const QString &folder, qint64 megabytes, int repetitions)
{
    const QString ini = folder + QStringLiteral("/set.ini");
    const QByteArray emptyLines(megabytes * 1024 * 1024 / 2, '\n');
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(emptyLines);
        file.write("[nivra]\nR=0\nG=192\nB=0\n");
        file.write(emptyLines);
        file.write("Light=30\nText=12\nNadpis=34\nShow=0\n");
    }
    const long peakBefore = peakKilobytes();
    const double bytesOnly = bestSeconds(repetitions, [&] {
        QFile file(ini);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    });
    const double reading = bestSeconds(repetitions, [] { Module1::Nacti_Nastaveni(); });
    Module1::state().TextSize = 13; // the store has something to change
    const double storing = bestSeconds(repetitions, [] {
        Module1::state().LightOn = !Module1::state().LightOn;
        Module1::Ulozit_Nastaveni();
    });
    const long peakGrowth = std::max(0L, peakKilobytes() - peakBefore);
    std::printf("set.ini of %2lld MB: read %7.3f s, store %7.3f s (the bytes alone %7.3f s); "
                "peak memory +%.1f MB\n",
                megabytes, reading, storing, bytesOnly, double(peakGrowth) / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir folder;
    Module1::state() = EditorState{};
    Module1::setProgramFolder(folder.path());
    measure(folder.path(), 1, repetitions);
    measure(folder.path(), 10, repetitions);
    std::printf("best of %d runs\n", repetitions);
    return 0;
}
