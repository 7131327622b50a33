#pragma once

class QCoreApplication;

namespace kavro {

// Makes the dialogs the toolkit draws itself (the print dialog, file and colour pickers, the
// buttons of its message boxes) speak Russian, from the toolkit's own translations. Only their
// texts change: the locale the program declares, and so the reading of numbers, stays as it is.
// True when the translations were found and installed; a second call changes nothing.
bool installToolkitTranslation(QCoreApplication& application);

}  // namespace kavro
