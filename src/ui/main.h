#pragma once

#include <QWidget>
#include <memory>

#include "ui/core/platform/platform_services.h"

namespace kavro {

// The application's entry point, called by the host once QApplication exists and the platform
// services are registered: opens the database, makes the long-lived objects and shows the
// application window, or the start-up failure window when any of that failed. The caller keeps
// the returned window and runs the event loop.
std::unique_ptr<QWidget> main(const PlatformServices& platform);

}  // namespace kavro
