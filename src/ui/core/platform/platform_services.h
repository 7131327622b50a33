#pragma once

namespace kavro {

class DirectoryProvider;
class PrintService;
class UrlOpener;

// The host's platform services handed to the application's entry point; the host owns them
// and keeps them alive for as long as the application runs.
struct PlatformServices {
    DirectoryProvider* directories = nullptr;
    PrintService* printing = nullptr;
    UrlOpener* urls = nullptr;
};

}  // namespace kavro
