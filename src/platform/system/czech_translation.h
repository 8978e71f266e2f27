#pragma once

// Qt's own texts (file dialog, standard buttons, error messages) in Czech,
// from the translations that Qt installs; nothing happens when they are not
// installed.
namespace CzechTranslation {

// Loads Qt's Czech translation into the running application; true when found.
bool install();

} // namespace CzechTranslation
