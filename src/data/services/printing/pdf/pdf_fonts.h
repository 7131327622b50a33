#pragma once

namespace kavro {

class PrintFont;

// The regular and the bold font of one document build.
struct PdfFonts {
    const PrintFont& regular;
    const PrintFont& bold;
};

}  // namespace kavro
