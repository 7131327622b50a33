#pragma once

#include <map>
#include <string>
#include <vector>

namespace kavro::bench {

// Runs this very program again with `arguments` (argv[0] first) and reads the figures it prints on
// its standard output, one "key value" a line: for what has to be measured in a fresh process.
// Throws when it cannot start or does not end with 0.
std::map<std::string, double> runChild(const std::vector<std::string>& arguments);

}  // namespace kavro::bench
