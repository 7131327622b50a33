/*
 * Registers a TrueType file's bytes in the toolkit's application font database and hands out
 * QFonts of its family at any point size. Each PrintFont owns one registration id. A move passes
 * the id on and leaves -1 behind, and the destructor and move assignment unregister any id still
 * held, so a font stays registered only as long as its owning object.
 */
#include "data/services/printing/pdf/print_font.h"

#include <QFontDatabase>
#include <QRawFont>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace kavro {

PrintFont PrintFont::load(const std::string& path, bool bold) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to end of file does not set bad, so only a failed open or a stream error raises
    // here.
    if (!in.is_open() || in.bad()) {
        throw std::runtime_error("Не удалось прочитать файл шрифта " + path + ": " + std::strerror(errno));
    }
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));

    PrintFont font;
    font.path_ = path;
    font.bold_ = bold;
    font.id_ = QFontDatabase::addApplicationFontFromData(data);
    // A negative id means the database refused the data, so no families are asked for; an empty
    // family list raises in both cases.
    const QStringList families = font.id_ < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(font.id_);
    if (families.isEmpty()) throw std::runtime_error("Файл " + path + " не является шрифтом TrueType");
    font.family_ = families.front();
    // The same bytes are loaded as a raw font at size 12 and tested for one Cyrillic capital, so
    // the answer describes the file and not a fallback font.
    font.cyrillic_ = QRawFont(data, 12).supportsCharacter(QChar(u'Ж'));
    return font;
}

PrintFont::PrintFont(PrintFont&& other) noexcept
    : id_(std::exchange(other.id_, -1)),
      family_(std::move(other.family_)),
      path_(std::move(other.path_)),
      bold_(other.bold_),
      cyrillic_(other.cyrillic_) {}

PrintFont& PrintFont::operator=(PrintFont&& other) noexcept {
    if (this != &other) {
        // The id this object already holds is unregistered before the new one is taken over;
        // otherwise it would stay in the database with no owner.
        if (id_ >= 0) QFontDatabase::removeApplicationFont(id_);
        id_ = std::exchange(other.id_, -1);
        family_ = std::move(other.family_);
        path_ = std::move(other.path_);
        bold_ = other.bold_;
        cyrillic_ = other.cyrillic_;
    }
    return *this;
}

PrintFont::~PrintFont() {
    if (id_ >= 0) QFontDatabase::removeApplicationFont(id_);
}

QFont PrintFont::at(double pointSize) const {
    QFont font(family_);
    font.setPointSizeF(pointSize);
    font.setWeight(bold_ ? QFont::Bold : QFont::Normal);
    // Outline metrics, not ones hinted to a screen's pixels: the page is measured in points.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace kavro
