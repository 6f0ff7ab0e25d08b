#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace keldrix::util::uuid {

namespace detail {

using ChaChaState = std::array<std::uint32_t, 16>;

// One ChaCha block over a raw 16-word input state: `doubleRounds` column/diagonal round
// pairs, then the input added word by word mod 2^32. The state layout is the caller's
// business, so this serves both the 64-bit and the 32-bit counter variants.
ChaChaState chachaBlock(const ChaChaState& input, int doubleRounds);

// ChaCha12 keystream read as 32-bit words, in the layout with a 64-bit block counter
// (words 12-13, low word first) and a 64-bit nonce (words 14-15).
class ChaCha12Generator {
 public:
  static constexpr int kDoubleRounds = 6;

  ChaCha12Generator(const std::array<std::uint32_t, 8>& key, const std::array<std::uint32_t, 2>& nonce,
                    std::uint64_t counter = 0);

  // Next keystream word; word 0 of each block comes first.
  std::uint32_t next();

 private:
  void refill();

  ChaChaState input_{};
  ChaChaState output_{};
  std::size_t index_ = output_.size();  // == size: buffer empty
};

// Lays the words out as 16 little-endian bytes, stamps version 4 and the RFC 4122 variant,
// and writes them as lower-case 8-4-4-4-12 hex.
std::string formatUUID(const std::array<std::uint32_t, 4>& words);

}  // namespace detail

class KeldrixUUID {
 public:
  // A random version-4 id, e.g. "3f2a9c41-07d5-4b1e-9a60-5c2e8f1d7b34". Seeds a fresh
  // generator from std::random_device on every call; device failures propagate.
  static std::string generateUUID();
};

}  // namespace keldrix::util::uuid
