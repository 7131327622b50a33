#pragma once

namespace kavro::test {

// The QApplication of the test process, made on first use (the test's environment chooses the
// offscreen platform).
void ensureQtApplication();

// A member to put before any Qt member of a fixture.
struct QtApplicationScope {
    QtApplicationScope() { ensureQtApplication(); }
};

}  // namespace kavro::test
