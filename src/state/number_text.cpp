#include "state/number_text.h"

namespace NumberText {

QString fromSingle(float value)
{
    // The point as decimal separator, as the settings file is read back.
    return QString::number(double(value), 'g', 7);
}

} // namespace NumberText
