#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace PrivateProfile {
class Profile;
}

// The writer's tools that set.ini keeps besides the seven classic settings:
// the width of the text column, typewriter scrolling and the words the user
// means to write in one sitting. The main window's view, its goal line and
// the menu window's tool lines read and change them.
struct ToolSettings {
    int ColumnChars = 0;     // width of the text column in characters of the body font; 0 is the whole width
    bool Typewriter = false; // the line being written stays at a fixed height
    int GoalWords = 0;       // words to write in this session; 0 is no goal

    // Reads the three keys of the [nivra] section (defaults where missing or
    // not a number; the column within 0 to 400, the goal within 0 to 1,000,000).
    static ToolSettings read(const PrivateProfile::Profile &ini, const QString &section);
    // The keys and values to store beside the other settings: none while all
    // three are at their defaults and the stored file has none of them, so a
    // user who never touches the tools keeps set.ini as it was.
    QList<std::pair<QString, QString>> entries(const PrivateProfile::Profile &stored,
                                               const QString &section) const;
};
