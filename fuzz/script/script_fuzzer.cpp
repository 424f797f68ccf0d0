// libFuzzer target: the script reader and interpreter together.
#include "script_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelpa::fuzz::runScriptBytes(data, size);
  return 0;
}
