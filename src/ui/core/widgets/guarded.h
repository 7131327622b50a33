#pragma once

#include <exception>
#include <utility>

#include "ui/core/widgets/messages.h"

namespace kavro {

// Runs a screen action so that nothing it throws can reach the event loop: whatever is thrown
// is shown with showError in the context's window. Every slot, event handler, timer and dialog
// build that calls something able to fail goes through here.
template <class Action>
void guarded(QWidget* context, Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        try {
            showError(context, std::current_exception());
        } catch (...) {
            // Even the message could not be shown (out of memory); the action simply had no effect.
        }
    }
}

}  // namespace kavro
