#include "host/platform/font_config_warmup.h"

#if defined(KAVRO_HAS_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace kavro {

FontConfigWarmup::FontConfigWarmup() {
#if defined(KAVRO_HAS_FONTCONFIG)
    // Loads the default configuration and the font caches; the toolkit's own call then finds them.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmup::~FontConfigWarmup() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace kavro
