// Times reading and storing the settings of a set.ini that a damaged or
// hand-edited file has blown up: 1 MB and 10 MB of empty lines around the
// [nivra] section, and 10 MB of five million short lines of other keys
// (before the section, and inside it). Reading (Module1::Nacti_Nastaveni, as at start-up) and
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

#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A memory figure of /proc/self/status in kilobytes ("VmHWM", "VmRSS"); 0
// where there is none.
long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("%1:\\s*(\\d+)").arg(QLatin1String(field)));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

// The peak resident memory since the last reset, in kilobytes: the kernel's
// own count, which writing 5 to clear_refs starts again from the present size.
long peakKilobytes()
{
    if (const long peak = statusKilobytes("VmHWM"))
        return peak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKilobytes()
{
    return statusKilobytes("VmRSS");
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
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

// Reads and stores a set.ini of the given content, printing the times and
// the growth of the peak memory over the file's size.
void measureFile(const QString &folder, const QString &name, const QByteArray &content, int repetitions)
{
    const QString ini = folder + QStringLiteral("/set.ini");
    {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(content);
    }
    const qint64 size = content.size();
    // Each case in a process of its own, so that no earlier case's memory,
    // freed but still resident, hides this one's.
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
        return;
    }
    resetPeak();
    const long peakBefore = std::max(residentKilobytes(), peakKilobytes());
    const double reading = bestSeconds(repetitions, [] { Module1::Nacti_Nastaveni(); });
    Module1::state().TextSize = 13; // the store has something to change
    const double storing = bestSeconds(repetitions, [] {
        Module1::state().LightOn = !Module1::state().LightOn;
        Module1::Ulozit_Nastaveni();
    });
    const long peakGrowth = std::max(0L, peakKilobytes() - peakBefore);
    // Last, so that its freed buffer cannot make the growth above look smaller.
    const double bytesOnly = bestSeconds(repetitions, [&] {
        QFile file(ini);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    });
    const double megabytes = double(size) / (1024.0 * 1024.0);
    std::printf("set.ini %s (%.1f MB): read %7.3f s, store %7.3f s (the bytes alone %7.3f s); "
                "peak memory +%.1f MB\n",
                qPrintable(name), megabytes, reading, storing, bytesOnly, double(peakGrowth) / 1024.0);
    std::printf("size %s: %lld\n", qPrintable(name), static_cast<long long>(size));
    std::printf("ratio %s memory: %.2f\n", qPrintable(name), double(peakGrowth) * 1024.0 / double(size));
    std::printf("time %s read: %.3f\n", qPrintable(name), reading);
    std::fflush(stdout);
    ::_exit(0);
}

void measure(const QString &folder, qint64 megabytes, int repetitions)
{
    const QByteArray emptyLines(megabytes * 1024 * 1024 / 2, '\n');
    measureFile(folder, QStringLiteral("%1 MB of empty lines").arg(megabytes),
                emptyLines + "[nivra]\nR=0\nG=192\nB=0\n" + emptyLines
                    + "Light=30\nText=12\nNadpis=34\nShow=0\n",
                repetitions);
}

// Five million lines of two bytes, other programs' keys without a value.
void measureShortLines(const QString &folder, int repetitions)
{
    QByteArray lines;
    lines.reserve(10 * 1000 * 1000);
    for (int i = 0; i < 5 * 1000 * 1000; ++i) {
        lines += char('a' + i % 26);
        lines += '\n';
    }
    measureFile(folder, QStringLiteral("5M short lines before"),
                "[other]\n" + lines + "[nivra]\nR=0\nG=192\nB=0\nLight=30\nText=12\nNadpis=34\nShow=0\n",
                repetitions);
    measureFile(folder, QStringLiteral("5M short lines inside"),
                "[nivra]\nR=0\nG=192\n" + lines + "B=0\nLight=30\nText=12\nNadpis=34\n", repetitions);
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
    measureShortLines(folder.path(), repetitions);
    std::printf("best of %d runs\n", repetitions);
    return 0;
}
