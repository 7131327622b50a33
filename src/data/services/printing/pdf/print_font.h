#pragma once

#include <QFont>
#include <QString>
#include <string>

namespace kavro {

// A TrueType font read from its file for one document build. The toolkit knows it only for as
// long as the object lives, so repeated builds do not pile up fonts.
class PrintFont {
public:
    // Reads and loads the file; a file that cannot be read or is no font raises.
    static PrintFont load(const std::string& path, bool bold);

    PrintFont(PrintFont&& other) noexcept;
    PrintFont& operator=(PrintFont&& other) noexcept;
    PrintFont(const PrintFont&) = delete;
    PrintFont& operator=(const PrintFont&) = delete;
    ~PrintFont();

    const std::string& path() const { return path_; }
    bool bold() const { return bold_; }
    // Whether the file itself has Cyrillic letters; Russian text must not fall back to blanks.
    bool drawsCyrillic() const { return cyrillic_; }
    // The font at a size in points, for a painter on the PDF writer.
    QFont at(double pointSize) const;

private:
    PrintFont() = default;

    int id_ = -1;
    QString family_;
    std::string path_;
    bool bold_ = false;
    bool cyrillic_ = false;
};

}  // namespace kavro
