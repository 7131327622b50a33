#pragma once

#include <QTest>
#include <string>

#include "ui/view_models/session_view_model.h"

namespace kavro::test {

// Logs in through the session as the login screen does and waits for the PIN's check to answer;
// a refusal goes to loginRefused as it would on the screen.
inline void loginAndWait(SessionViewModel& session, const std::string& pin) {
    session.login(pin);
    if (!QTest::qWaitFor([&session] { return !session.checking(); }, 30000)) {
        throw std::logic_error("the PIN's check did not answer");
    }
}

}  // namespace kavro::test
