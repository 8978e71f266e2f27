/*
 * Turns three keys of a settings section into ToolSettings and back into key and value pairs. Each
 * value read goes through wholeNumber, so a hand-edited file cannot bring in a number outside its
 * range. Writing looks at the stored profile too, because the keys already there decide whether
 * defaults are written.
 */
#include "state/tool_settings.h"

#include "platform/storage/private_profile.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString kColumn = QStringLiteral("Sloupec");
const QString kTypewriter = QStringLiteral("Psaci_stroj");
const QString kGoal = QStringLiteral("Cil_slov");
constexpr int kValueBuffer = 100;

// A whole number from a hand-edited value, kept within the range; a value
// that is no number gives the fallback.
int wholeNumber(const PrivateProfile::Profile &ini, const QString &section, const QString &key, int fallback,
                int highest)
{
    QString text = ini.getString(section, key, QString(), kValueBuffer).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return fallback;
    // Clamped while still a double, since casting one too large for int is undefined. With highest
    // 400, "72,6" gives 73, "-5" gives 0 and "9999" gives 400.
    return int(std::clamp(std::nearbyint(value), 0.0, double(highest)));
}

} // namespace

ToolSettings ToolSettings::read(const PrivateProfile::Profile &ini, const QString &section)
{
    ToolSettings tools;
    tools.ColumnChars = wholeNumber(ini, section, kColumn, 0, 400);
    tools.Typewriter = wholeNumber(ini, section, kTypewriter, 0, 1) != 0;
    tools.GoalWords = wholeNumber(ini, section, kGoal, 0, 1000000);
    return tools;
}

QList<std::pair<QString, QString>> ToolSettings::entries(const PrivateProfile::Profile &stored,
                                                         const QString &section) const
{
    const bool atDefaults = ColumnChars == 0 && !Typewriter && GoalWords == 0;
    // A line break can be no stored value, so it tells a missing key.
    const QString absent = QStringLiteral("\n");
    bool inFile = false;
    for (const QString &key : {kColumn, kTypewriter, kGoal})
        inFile = inFile || stored.getString(section, key, absent, kValueBuffer) != absent;
    // One key in the file is enough for all three to be written, so a goal set back to 0 is stored
    // as 0.
    if (atDefaults && !inFile)
        return {};
    return {{kColumn, QString::number(ColumnChars)},
            {kTypewriter, Typewriter ? QStringLiteral("1") : QStringLiteral("0")},
            {kGoal, QString::number(GoalWords)}};
}
