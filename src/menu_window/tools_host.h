#pragma once

// What the menu window's tool lines need of the main window: showing the
// column and the typewriter scrolling as the state now says, and the clean
// copies of the document.
class ToolsHost {
public:
    // Shows the text column, the typewriter scrolling and the goal line as
    // EditorState's Tools say.
    virtual void Akt_Nastroje() = 0;
    // Writes the clean copy as RTF or PDF where the file dialog says.
    virtual void Cistopis_RTF() = 0;
    virtual void Cistopis_PDF() = 0;

protected:
    ~ToolsHost() = default;
};
