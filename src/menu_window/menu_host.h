#pragma once

#include <cstdint>

class DocumentCommands;
class QString;
class QWidget;
class ToolsHost;

// What the menu window needs of the window it opens over: that window itself
// (the menu's parent, on whose screen it is centred), the document commands
// for the entries, the lighting and size toggles, and the text area's text and
// selection colour. The main window is the program's host; tests give one of
// their own. Every call is made at once, in the menu window's own order: a bar
// that changes its value calls the host from its change handling before the
// next line of the menu runs.
class MenuHost {
public:
    virtual QWidget *hostWindow() = 0;
    virtual DocumentCommands &commands() = 0;
    // Lays out the lighting panel from LightOn and LightPercent.
    virtual void Akt_Okna() = 0;
    // Shows or hides the lighting panel (turns LightOn over).
    virtual void Prepni_Svetlo() = 0;
    // Gives the selection, or the insertion point, the active font size.
    virtual void Aktivni_Velikost() = 0;
    // The document as plain text, for the character count.
    virtual QString documentText() const = 0;
    // Gives the selection, or the insertion point, this text colour.
    virtual void setSelectionColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
    // The writer's tools of the host's text area, for the menu's tool lines;
    // a host without them leaves the lines changing the state alone.
    virtual ToolsHost *tools() { return nullptr; }

protected:
    ~MenuHost() = default;
};
