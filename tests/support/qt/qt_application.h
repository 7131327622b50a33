#pragma once

#include <QString>
#include <ostream>

namespace kavro::test {

// The Qt application of the test process, made on first use: a QApplication for the screens'
// tests (the test's environment chooses the offscreen platform), a QCoreApplication for the view
// models', which link qt_core_application.cpp instead.
void ensureQtApplication();

// A member to put before any Qt member of a fixture.
struct QtApplicationScope {
    QtApplicationScope() { ensureQtApplication(); }
};

}  // namespace kavro::test

// A failed comparison shows the texts themselves, not their bytes. Beside QString, for the
// lookup by argument that GoogleTest relies on.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
