#pragma once

#include "state/tool_settings.h"

#include <QString>
#include <cstdint>

// The document's file as the program last read or wrote it, so that a change
// by another program shows: its path, size and modification time.
struct KnownFile {
    QString path; // empty while nothing is known
    qint64 size = 0;
    qint64 modifiedNs = 0;
};

// Everything the program keeps between two events: the document's name and
// state, the lighting, the two font sizes and the text colour. There is one
// instance, Module1::state(); the windows and the commands read and change its
// fields directly.
struct EditorState {
    QString DocPath;          // full path of the document file; empty before the first save or open
    QString DocTitle;         // the file name without its folder, as the file dialog reported it
    bool Modified = false;    // changed since it was last opened or saved
    KnownFile DocFile;        // the file as last opened or saved
    bool LightOn = false;     // the lighting panel is shown
    float LightPercent = 0;   // size of the lighting panel, 0 to 100
    bool HeadingMode = false; // the heading size, not the body-text size, is active
    float TextSize = 0;       // body-text size in points
    float HeadingSize = 0;    // heading size in points
    std::uint8_t ColorR = 0;  // text colour
    std::uint8_t ColorG = 0;
    std::uint8_t ColorB = 0;
    QString IniPath;           // full path of set.ini
    ToolSettings Tools;        // column, typewriter scrolling and the session goal
    bool SpellOn = true;       // misspelt words are marked (F7)
    bool TypographyOn = false; // no-break spaces, quotes, dashes and ellipses as the user types

    // The size that typing and F9 use now.
    float activeSize() const { return HeadingMode ? HeadingSize : TextSize; }
};
