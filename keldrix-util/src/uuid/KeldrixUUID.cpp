/*
 * Turns random words into version-4 UUID strings by way of a ChaCha12 keystream. generateUUID
 * fills a key and nonce from std::random_device, builds a generator on them, draws four words and
 * hands them to formatUUID. The generator keeps an input state and one output block: next() serves
 * words from the block and calls refill() once it is used up. The device and generator are locals,
 * so calls share no state here.
 */
#include "uuid/KeldrixUUID.hpp"

#include <random>

namespace keldrix::util::uuid {

namespace detail {

namespace {

// "expand 32-byte k" as four little-endian words.
constexpr std::array<std::uint32_t, 4> kSigma = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

// n must stay within 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarterRound(ChaChaState& x, int a, int b, int c, int d) {
  x[a] += x[b];
  x[d] = rotl(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = rotl(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = rotl(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = rotl(x[b] ^ x[c], 7);
}

}  // namespace

ChaChaState chachaBlock(const ChaChaState& input, int doubleRounds) {
  ChaChaState x = input;
  for (int i = 0; i < doubleRounds; ++i) {
    quarterRound(x, 0, 4, 8, 12);
    quarterRound(x, 1, 5, 9, 13);
    quarterRound(x, 2, 6, 10, 14);
    quarterRound(x, 3, 7, 11, 15);
    quarterRound(x, 0, 5, 10, 15);
    quarterRound(x, 1, 6, 11, 12);
    quarterRound(x, 2, 7, 8, 13);
    quarterRound(x, 3, 4, 9, 14);
  }
  // Without this addition the rounds could be run backwards from the output to the input state,
  // key included.
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] += input[i];
  }
  return x;
}

ChaCha12Generator::ChaCha12Generator(const std::array<std::uint32_t, 8>& key, const std::array<std::uint32_t, 2>& nonce,
                                     std::uint64_t counter) {
  for (std::size_t i = 0; i < 4; ++i) input_[i] = kSigma[i];
  for (std::size_t i = 0; i < 8; ++i) input_[4 + i] = key[i];
  input_[12] = static_cast<std::uint32_t>(counter);
  input_[13] = static_cast<std::uint32_t>(counter >> 32);
  input_[14] = nonce[0];
  input_[15] = nonce[1];
}

std::uint32_t ChaCha12Generator::next() {
  if (index_ == output_.size()) {
    refill();
  }
  return output_[index_++];
}

void ChaCha12Generator::refill() {
  output_ = chachaBlock(input_, kDoubleRounds);
  index_ = 0;
  // The block was made before this step, so the constructor's counter value is used first. After
  // 0xffffffff the low word wraps to 0 and carries into word 13.
  if (++input_[12] == 0) {
    ++input_[13];
  }
}

std::string formatUUID(const std::array<std::uint32_t, 4>& words) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Byte 5, for example, is words[1] >> 8, cut to its low eight bits.
    bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  }
  // The mask clears the old high bits first, so 0x80 becomes 0x40 here and not 0xC0.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
    if (i == 3 || i == 5 || i == 7 || i == 9) {
      out += '-';
    }
  }
  return out;
}

}  // namespace detail

std::string KeldrixUUID::generateUUID() {
  std::random_device device("default");
  std::array<std::uint32_t, 8> key{};
  for (auto& word : key) word = static_cast<std::uint32_t>(device());
  std::array<std::uint32_t, 2> nonce{};
  for (auto& word : nonce) word = static_cast<std::uint32_t>(device());

  detail::ChaCha12Generator generator(key, nonce);
  std::array<std::uint32_t, 4> words{};
  for (auto& word : words) word = generator.next();
  return detail::formatUUID(words);
}

}  // namespace keldrix::util::uuid
