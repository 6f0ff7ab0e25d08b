// Writes the seeds of every fuzz entry, one file per seed, into <directory>/<entry>/; with
// --list prints the entries' names instead.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.hpp"

int main(int argc, char** argv) {
  const std::string argument = argc == 2 ? argv[1] : "";
  if (argument.empty()) {
    std::fprintf(stderr, "usage: %s <seed directory> | --list\n", argv[0]);
    return 2;
  }
  if (argument == "--list") {
    for (const auto& entry : keldrix::fuzz::fuzzEntries()) std::printf("%s\n", entry.name.c_str());
    return 0;
  }
  keldrix::fuzz::quietLogs();  // seeds that a reader refuses log why
  for (const auto& entry : keldrix::fuzz::fuzzEntries()) {
    const auto directory = std::filesystem::path(argument) / entry.name;
    std::filesystem::create_directories(directory);
    int index = 0;
    for (const auto& seed : entry.seeds()) {
      std::ofstream(directory / ("seed-" + std::to_string(index++)), std::ios::binary)
          .write(seed.data(), static_cast<std::streamsize>(seed.size()));
    }
  }
}
