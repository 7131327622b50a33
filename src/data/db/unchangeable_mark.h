#pragma once

#include <filesystem>
#include <string>

namespace kavro {

// Whether the file system marks the file or folder unchangeable (the immutable attribute of
// Linux, "chattr +i"): then nobody, its owner and root included, may write, rename or remove it,
// change its mode or, in a folder, add or remove an entry, until the computer's administrator
// lifts the mark. Read from the file's own attributes, never guessed from a refusal; false where
// they cannot be read (another system, a file system without them, a missing file).
bool markedUnchangeable(const std::filesystem::path& path);

// The sentence, without its full stop, that tells the owner who lifts the mark and how, naming
// the path in a command that can be typed as it stands.
std::string liftingTheMark(const std::filesystem::path& path);

}  // namespace kavro
