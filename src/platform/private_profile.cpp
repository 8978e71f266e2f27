#include "platform/private_profile.h"

// Placeholder until the initialization-file reader lands: every key reads as
// its default and nothing is stored.
namespace PrivateProfile {

QString getString(const QString &, const QString &, const QString &defaultValue, int, const QString &)
{
    return defaultValue;
}

bool writeString(const QString &, const QString &, const QString &, const QString &)
{
    return false;
}

} // namespace PrivateProfile
