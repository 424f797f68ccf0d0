#include "script/parameters.h"

#include <cstdio>
#include <string>

namespace kelpa {

void printDiagnostic(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void reportMissing(std::string_view name) {
  std::string text = "Could not find value for parameter ";
  text.append(name);
  text.push_back('\n');
  printDiagnostic(text);
}

}  // namespace kelpa
