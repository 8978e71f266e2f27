#include "platform/private_profile.h"
#include "state/module1.h"

namespace Module1 {

namespace {
const QString kSection = QStringLiteral("nivra");
}

void Nacti_Nastaveni()
{
    EditorState &s = state();
    s.IniPath = programFolder() + QStringLiteral("/set.ini");
    auto read = [&](const char *key, const char *def) {
        return PrivateProfile::getString(kSection, QString::fromLatin1(key), QString::fromLatin1(def), 100,
                                         s.IniPath);
    };
    s.ColorR = std::uint8_t(read("R", "0").toFloat());
    s.ColorG = std::uint8_t(read("G", "192").toFloat());
    s.ColorB = std::uint8_t(read("B", "0").toFloat());
    s.TextSize = read("Text", "12").toFloat();
    s.HeadingSize = read("Nadpis", "34").toFloat();
    s.LightPercent = read("Light", "30").toFloat();
    s.LightOn = read("Show", "0") != QStringLiteral("0");
}

void Ulozit_Nastaveni()
{
    const EditorState &s = state();
    auto store = [&](const char *key, const QString &value) {
        PrivateProfile::writeString(kSection, QString::fromLatin1(key), value, s.IniPath);
    };
    store("R", QString::number(s.ColorR));
    store("G", QString::number(s.ColorG));
    store("B", QString::number(s.ColorB));
    store("Light", QString::number(s.LightPercent));
    store("Text", QString::number(s.TextSize));
    store("Nadpis", QString::number(s.HeadingSize));
    store("Show", s.LightOn ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Module1
