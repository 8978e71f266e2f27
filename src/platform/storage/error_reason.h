#pragma once

#include <QString>

// The reason a file operation failed, in Czech words for the user, decided
// from the error code the system gave rather than from an error text,
// which may arrive in English or already translated. Used by SafeFile, whose
// reasons the commands' error boxes show.
namespace ErrorReason {

// The reason for an errno value, a sentence ending with a full stop.
QString ofErrno(int error);

} // namespace ErrorReason
