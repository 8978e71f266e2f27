#pragma once

#include <QString>

// A look at a document file before it is read whole: a file too large to
// open, or one whose first bytes show it is no RTF document, is refused after
// those bytes, so that a wrong choice in the open dialog (a film, a disk
// image) costs neither the memory nor the time of reading it. Used by the
// text area's loading and by the offer of recovery copies.
namespace DocumentProbe {

// The largest file that is opened: 2 GB.
constexpr qint64 kLargestFile = qint64(1) << 31;

// False, with the Czech reason, for a regular file over kLargestFile or one
// whose first bytes after blanks are not "{\rtf". Anything it cannot look at
// (a missing file, a FIFO) is left to the reading, which says why.
bool mayOpen(const QString &path, QString *error);

} // namespace DocumentProbe
