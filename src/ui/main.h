#pragma once

#include <QWidget>
#include <memory>

#include "ui/core/platform/platform_services.h"

namespace kavro {

// The application's entry point, called by the host once QApplication exists and the platform
// services are registered: shows the application window at once, then opens the database and
// makes the long-lived objects while it tells what it is doing; when any of that fails, the
// window shows the start-up failure screen. The caller keeps the returned window and runs the
// event loop.
std::unique_ptr<QWidget> main(const PlatformServices& platform);

}  // namespace kavro
