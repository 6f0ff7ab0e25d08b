// The libFuzzer target of every entry: KELDRIX_FUZZ_ENTRY names the entry a run feeds, e.g.
//   KELDRIX_FUZZ_ENTRY=reader-crc build/fuzz/fuzz/keldrix-fuzz corpus/reader-crc
// scripts/fuzz runs every entry this way.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.hpp"

namespace {
const keldrix::fuzz::FuzzEntry* gEntry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("KELDRIX_FUZZ_ENTRY");
  for (const auto& entry : keldrix::fuzz::fuzzEntries()) {
    if (name != nullptr && entry.name == name) gEntry = &entry;
  }
  if (gEntry == nullptr) {
    std::fprintf(stderr, "KELDRIX_FUZZ_ENTRY names none of the entries:");
    for (const auto& entry : keldrix::fuzz::fuzzEntries()) std::fprintf(stderr, " %s", entry.name.c_str());
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  keldrix::fuzz::quietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gEntry->run(keldrix::fuzz::Bytes(data, data + size));
  return 0;
}
