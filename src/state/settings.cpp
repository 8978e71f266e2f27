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

QString readKey(const PrivateProfile::Profile &ini, const char *key, const char *defaultValue)
{
    return ini.getString(kSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue), kValueBuffer);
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

std::uint8_t readColourPart(const PrivateProfile::Profile &ini, const char *key, const char *defaultValue)
{
    const double value =
        number(readKey(ini, key, defaultValue)).value_or(*number(QLatin1String(defaultValue)));
    // The part is a single-precision number first, then rounded half to even.
    const float part = float(std::clamp(value, -1.0, 256.0));
    return std::uint8_t(std::clamp(std::nearbyint(part), 0.0f, 255.0f));
}

float readSize(const PrivateProfile::Profile &ini, const char *key, const char *defaultValue, double lowest,
               double highest)
{
    const double value =
        number(readKey(ini, key, defaultValue)).value_or(*number(QLatin1String(defaultValue)));
    return float(std::clamp(value, lowest, highest));
}

// Spelling is checked unless the user turned it off.
const char *spellDefault()
{
    return "1";
}

// Czech typography as the user types is on for those who write in Czech.
const char *typographyDefault()
{
    return QLocale::system().language() == QLocale::Czech ? "1" : "0";
}

// A flag of its own, stored when the file holds it already or when it is
// not its default: a file made from nothing keeps the seven keys alone.
void addFlag(PrivateProfile::Entries *entries, const PrivateProfile::Profile &ini, const char *key,
             const char *defaultValue, bool value)
{
    const QString stored = value ? QStringLiteral("1") : QStringLiteral("0");
    // No value a key may hold: the key is not in the file.
    const char *absent = "\x01";
    if (readKey(ini, key, absent) != QLatin1String(absent) || stored != QLatin1String(defaultValue))
        entries->append({QString::fromLatin1(key), stored});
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

    // The file is read and split into lines once for all keys.
    const PrivateProfile::Profile ini(s.IniPath);
    s.ColorR = readColourPart(ini, "R", "0");
    s.ColorG = readColourPart(ini, "G", "192");
    s.ColorB = readColourPart(ini, "B", "0");
    s.TextSize = readSize(ini, "Text", "12", 1, 1638);
    s.HeadingSize = readSize(ini, "Nadpis", "34", 1, 1638);
    s.LightPercent = readSize(ini, "Light", "30", 0, 100);
    s.LightOn = readKey(ini, "Show", "0") != QLatin1String("0");
    s.Tools = ToolSettings::read(ini, kSection);
    s.SpellOn = readKey(ini, "Spell", spellDefault()) != QLatin1String("0");
    s.TypographyOn = readKey(ini, "Typografie", typographyDefault()) != QLatin1String("0");
}

// Stores the settings from the state into set.ini for the next start.
void Ulozit_Nastaveni()
{
    const EditorState &s = state();
    // All seven in one replacement of the file, so that a second Nivra storing
    // at the same time never sees a half-stored file. A settings file that
    // cannot be stored is not reported; the old file stays.
    PrivateProfile::Entries entries{
        {QStringLiteral("R"), QString::number(s.ColorR)},
        {QStringLiteral("G"), QString::number(s.ColorG)},
        {QStringLiteral("B"), QString::number(s.ColorB)},
        {QStringLiteral("Light"), storedSizeText(s.LightPercent)},
        {QStringLiteral("Text"), storedSizeText(s.TextSize)},
        {QStringLiteral("Nadpis"), storedSizeText(s.HeadingSize)},
        {QStringLiteral("Show"), s.LightOn ? QStringLiteral("1") : QStringLiteral("0")}};
    const PrivateProfile::Profile ini(s.IniPath);
    entries += s.Tools.entries(ini, kSection);
    addFlag(&entries, ini, "Spell", spellDefault(), s.SpellOn);
    addFlag(&entries, ini, "Typografie", typographyDefault(), s.TypographyOn);
    PrivateProfile::writeStrings(kSection, entries, s.IniPath);
}

} // namespace Module1
