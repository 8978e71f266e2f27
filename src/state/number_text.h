#pragma once

#include <QString>

// The decimal form in which the settings file keeps sizes, also shown by the
// size lists of the menu window: whole numbers without a decimal point ("30"),
// other values rounded to seven significant digits ("12.5").
namespace NumberText {

QString fromSingle(float value);

} // namespace NumberText
