/*
 * Reads an exact byte range of a file and gives nothing unless every byte asked for was read.
 */
#include "data/db/file_bytes.h"

#include <fstream>

namespace kavro {

std::optional<std::vector<unsigned char>> fileBytes(const std::string& path, std::uint64_t offset, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(offset))) return std::nullopt;
    std::vector<unsigned char> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // gcount() counts the bytes actually read, so a file that ends early yields nothing.
    if (static_cast<std::size_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

}  // namespace kavro
