#pragma once

#include <QFileDevice>
#include <QString>

// The reason a file operation failed, in Czech words for the user, decided
// from the error code the system or Qt gave rather than from an error text,
// which may arrive in English or already translated. Used by SafeFile, whose
// reasons the commands' error boxes show.
namespace ErrorReason {

// The reason for an errno value, a sentence ending with a full stop.
QString ofErrno(int error);

// The reason for Qt's file error code where no errno is known.
QString ofFileError(QFileDevice::FileError error);

} // namespace ErrorReason
