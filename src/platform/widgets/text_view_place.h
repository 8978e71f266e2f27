#pragma once

#include "platform/storage/document_places.h"

#include <optional>

class QTextEdit;

// The place of a text area's view as character positions (the insertion
// point and the first character shown at the top), and the way back to it.
// Positions beyond the end of a shorter document go to its end.
namespace TextViewPlace {

ViewPlace of(const QTextEdit *text);
// Puts the insertion point back and scrolls the top character's line to
// where it was, as far as the document reaches; without a place, to the
// document's beginning.
void restore(QTextEdit *text, const std::optional<ViewPlace> &place);

} // namespace TextViewPlace
