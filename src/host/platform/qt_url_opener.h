#pragma once

#include "ui/core/platform/url_opener.h"

namespace kavro {

// Opens addresses with the desktop's default handler (the system browser).
class QtUrlOpener : public UrlOpener {
public:
    bool openUrl(const std::string& url) override;
};

}  // namespace kavro
