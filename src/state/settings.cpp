#include "platform/storage/private_profile.h"
#include "platform/system/settings_location.h"
#include "state/module1.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

// Reading and storing the seven settings of set.ini. Values that a hand-edited
// file may hold outside what the windows can show are brought into range on
// reading: a value that is no number gives the key's default, colour parts are
// rounded and kept within 0 to 255, the lighting size within 0 to 100 and the
// font sizes within 1 to 1638 points.
namespace Module1 {

namespace {

const QString kSection = QStringLiteral("nivra");
// Room for 99 characters of a value and the terminating NUL.
constexpr int kValueBuffer = 100;

QString readKey(const QString &iniPath, const char *key, const char *defaultValue)
{
    return PrivateProfile::getString(kSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue),
                                     kValueBuffer, iniPath);
}

void storeKey(const QString &iniPath, const char *key, const QString &value)
{
    // A settings file that cannot be stored is not reported; the old file stays.
    PrivateProfile::writeString(kSection, QString::fromLatin1(key), value, iniPath);
}

// The finite number a value holds, read alike under every locale: a decimal
// comma counts as a decimal point.
std::optional<double> number(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::uint8_t readColourPart(const QString &iniPath, const char *key, const char *defaultValue)
{
    const double value =
        number(readKey(iniPath, key, defaultValue)).value_or(*number(QLatin1String(defaultValue)));
    // The part is a single-precision number first, then rounded half to even.
    const float part = float(std::clamp(value, -1.0, 256.0));
    return std::uint8_t(std::clamp(std::nearbyint(part), 0.0f, 255.0f));
}

float readSize(const QString &iniPath, const char *key, const char *defaultValue, double lowest,
               double highest)
{
    const double value =
        number(readKey(iniPath, key, defaultValue)).value_or(*number(QLatin1String(defaultValue)));
    return float(std::clamp(value, lowest, highest));
}

} // namespace

// A size as set.ini keeps it: whole numbers without a decimal point, other
// values with at most seven significant digits and a point. A value that seven
// digits would not give back exactly (only a hand-edited one with more
// digits) is written with the fewest digits that do, so that the stored file
// reads back to the same values.
QString storedSizeText(float size)
{
    if (size == std::trunc(size) && std::fabs(size) < 1e15f)
        return QString::number(qint64(size));
    const QString seven = QString::number(double(size), 'g', 7);
    if (float(QLocale::c().toDouble(seven)) == size)
        return seven;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, size);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Reads the settings of set.ini into the state at start-up, defaults where missing.
void Nacti_Nastaveni()
{
    EditorState &s = state();
    s.IniPath = SettingsLocation::iniPath(programFolder());

    s.ColorR = readColourPart(s.IniPath, "R", "0");
    s.ColorG = readColourPart(s.IniPath, "G", "192");
    s.ColorB = readColourPart(s.IniPath, "B", "0");
    s.TextSize = readSize(s.IniPath, "Text", "12", 1, 1638);
    s.HeadingSize = readSize(s.IniPath, "Nadpis", "34", 1, 1638);
    s.LightPercent = readSize(s.IniPath, "Light", "30", 0, 100);
    s.LightOn = readKey(s.IniPath, "Show", "0") != QLatin1String("0");
}

// Stores the settings from the state into set.ini for the next start.
void Ulozit_Nastaveni()
{
    const EditorState &s = state();
    storeKey(s.IniPath, "R", QString::number(s.ColorR));
    storeKey(s.IniPath, "G", QString::number(s.ColorG));
    storeKey(s.IniPath, "B", QString::number(s.ColorB));
    storeKey(s.IniPath, "Light", storedSizeText(s.LightPercent));
    storeKey(s.IniPath, "Text", storedSizeText(s.TextSize));
    storeKey(s.IniPath, "Nadpis", storedSizeText(s.HeadingSize));
    storeKey(s.IniPath, "Show", s.LightOn ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Module1
