/*
 * Keeps the state record and the settings folder as file-local globals, reached through the
 * functions below.
 */
#include "state/module1.h"

namespace Module1 {

namespace {
EditorState g_state;
QString g_programFolder;
} // namespace

EditorState &state()
{
    return g_state;
}

void setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

QString programFolder()
{
    return g_programFolder;
}

} // namespace Module1
