#pragma once

#include "editor/app_services.h"

namespace orva {

// The editor's services on this machine: `dialogs` (not owned; may be null) for the file dialogs,
// SDL for the browser and the user's folders, libqrencode for QR codes and the branding images
// compiled into the program.
AppServices platformServices(FileDialogs* dialogs);

} // namespace orva
