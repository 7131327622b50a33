#pragma once

#include "ui/core/platform/directory_provider.h"

namespace kavro {

// The user's folders as the platform defines them: $XDG_DATA_HOME or ~/.local/share on Linux,
// ~/Library/Application Support on macOS.
class QtDirectoryProvider : public DirectoryProvider {
public:
    std::string applicationSupportDirectory() const override;
    std::string temporaryDirectory() const override;
    // $HOME, else %USERPROFILE%.
    std::string homeDirectory() const override;
};

}  // namespace kavro
