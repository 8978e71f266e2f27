/*
 * Fills the menu and turns the picked action into a Choice. Suggestion actions carry their own
 * text as data, while the two fixed entries are told apart by pointer. A chooser set for testing
 * stands in for exec in every menu until an empty function is set.
 */
#include "platform/widgets/spell_menu.h"

namespace {

std::function<QAction *(SpellMenu *)> &testChooser()
{
    static std::function<QAction *(SpellMenu *)> chooser;
    return chooser;
}

} // namespace

SpellMenu::SpellMenu(const QStringList &suggestions, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("SpellMenu"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(12);
    font.setBold(true);
    setFont(font);
    setStyleSheet(QStringLiteral(
        "QMenu { background: rgb(0, 0, 0); color: rgb(0, 192, 0); border: 2px solid rgb(0, 128, 0);"
        " padding: 2px; }"
        "QMenu::item { padding: 2px 12px 2px 6px; background: transparent; }"
        "QMenu::item:selected { color: rgb(0, 255, 0); background: rgb(0, 48, 0); }"
        "QMenu::item:disabled { color: rgb(0, 128, 0); }"
        "QMenu::separator { height: 1px; background: rgb(0, 128, 0); margin: 3px 4px; }"));

    for (const QString &suggestion : suggestions)
        addAction(suggestion)->setData(suggestion);
    // The placeholder gets no data and is disabled, so it cannot pass for a suggestion.
    if (suggestions.isEmpty())
        addAction(QStringLiteral("(žádné návrhy)"))->setEnabled(false);
    addSeparator();
    m_add = addAction(QStringLiteral("Přidat do slovníku"));
    m_ignore = addAction(QStringLiteral("Ignorovat"));
}

SpellMenu::Choice SpellMenu::choose(const QPoint &globalPos)
{
    QAction *chosen = testChooser() ? testChooser()(this) : exec(globalPos);
    // exec returns null when the menu is closed without a choice; a test chooser could also hand
    // back the disabled placeholder. Both give Kind None.
    if (!chosen || !chosen->isEnabled())
        return {};
    if (chosen == m_add)
        return {Choice::AddToDictionary, {}};
    if (chosen == m_ignore)
        return {Choice::Ignore, {}};
    // The separator has no data, so it too ends as None.
    if (chosen->data().isValid())
        return {Choice::Suggestion, chosen->data().toString()};
    return {};
}

void SpellMenu::setChooserForTesting(std::function<QAction *(SpellMenu *)> chooser)
{
    testChooser() = std::move(chooser);
}
