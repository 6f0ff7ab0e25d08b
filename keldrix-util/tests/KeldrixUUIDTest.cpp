/*
 * Checks the UUID code from the inside out: the block function against fixed vectors, the
 * generator against those same keystreams and against blocks computed by hand, the formatter
 * against fixed words, and last the public call. The first three have exact expected results
 * because their inputs are fixed. generateUUID is random, so its tests can check only the shape of
 * the ids and that none repeat, also when several threads call it at once.
 */
#include "uuid/KeldrixUUID.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using keldrix::util::uuid::KeldrixUUID;
using keldrix::util::uuid::detail::ChaCha12Generator;
using keldrix::util::uuid::detail::chachaBlock;
using keldrix::util::uuid::detail::ChaChaState;
using keldrix::util::uuid::detail::formatUUID;

// The same four constant words the generator puts in state words 0-3, repeated here because the
// tests build raw input states themselves.
constexpr std::uint32_t kC0 = 0x61707865, kC1 = 0x3320646e, kC2 = 0x79622d32, kC3 = 0x6b206574;

// Keystream words as the cipher's byte stream: each word little-endian, as hex.
std::string keystreamHex(const std::vector<std::uint32_t>& words) {
  std::string out;
  // Room for two hex digits and the terminating null.
  char buf[3];
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) {
      std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>((w >> (8 * i)) & 0xFF));
      out += buf;
    }
  }
  return out;
}

// Advances the generator by n words, so a second call on the same generator would continue the
// stream, not restart it.
std::vector<std::uint32_t> draw(ChaCha12Generator& gen, int n) {
  std::vector<std::uint32_t> words;
  for (int i = 0; i < n; ++i) words.push_back(gen.next());
  return words;
}

// The vector uses a 32-bit counter in word 12 and a 96-bit nonce in words 13-15, unlike
// ChaCha12Generator. It can still be checked here because chachaBlock gives the state words no
// meaning of their own.
TEST(ChaChaBlock, MatchesRfc8439BlockFunctionVector) {
  // Key 00..1f, block count 1, nonce 00:00:00:09:00:00:00:4a:00:00:00:00, 20 rounds.
  const ChaChaState input = {kC0,        kC1,        kC2,        kC3,        0x03020100, 0x07060504,
                             0x0b0a0908, 0x0f0e0d0c, 0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c,
                             0x00000001, 0x09000000, 0x4a000000, 0x00000000};
  const ChaChaState expected = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3, 0xc7f4d1c7, 0x0368c033,
                                0x9aaa2204, 0x4e6cd4c3, 0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
  // Ten double rounds make the 20 rounds of the vector.
  EXPECT_EQ(chachaBlock(input, 10), expected);
}

TEST(ChaChaBlock, ZeroKeyZeroNonceKeystreamPerRoundCount) {
  struct Case {
    int doubleRounds;
    std::uint32_t counter;
    const char* keystream;
  };
  // Double rounds 4, 6 and 10 stand for ChaCha8, ChaCha12 and ChaCha20. The rows with counter 1
  // give the second block of the same stream.
  const Case cases[] = {
      {4, 0,
       "3e00ef2f895f40d67f5bb8e81f09a5a12c840ec3ce9a7f3b181be188ef711a1e"
       "984ce172b9216f419f445367456d5619314a42a3da86b001387bfdb80e0cfe42"},
      {6, 0,
       "9bf49a6a0755f953811fce125f2683d50429c3bb49e074147e0089a52eae155f"
       "0564f879d27ae3c02ce82834acfa8c793a629f2ca0de6919610be82f411326be"},
      {6, 1,
       "0bd58841203e74fe86fc71338ce0173dc628ebb719bdcbcc151585214cc089b4"
       "42258dcda14cf111c602b8971b8cc843e91e46ca905151c02744a6b017e69316"},
      {10, 0,
       "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
       "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"},
      {10, 1,
       "9f07e7be5551387a98ba977c732d080dcb0f29a048e3656912c6533e32ee7aed"
       "29b721769ce64e43d57133b074d839d531ed1f28510afb45ace10a1f4b794d6f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "doubleRounds=" << c.doubleRounds << " counter=" << c.counter);
    // The words not listed are zero, which supplies the zero key, nonce and high counter word.
    ChaChaState input{kC0, kC1, kC2, kC3};
    input[12] = c.counter;
    const ChaChaState block = chachaBlock(input, c.doubleRounds);
    EXPECT_EQ(keystreamHex({block.begin(), block.end()}), c.keystream);
  }
}

TEST(ChaCha12Generator, StreamsZeroKeyKeystreamAcrossBlocks) {
  ChaCha12Generator gen({}, {});
  // 32 words are two blocks, so the 17th draw has to refill with the counter at 1. The expected
  // text is the {6, 0} row above followed by the {6, 1} row.
  EXPECT_EQ(keystreamHex(draw(gen, 32)),
            "9bf49a6a0755f953811fce125f2683d50429c3bb49e074147e0089a52eae155f"
            "0564f879d27ae3c02ce82834acfa8c793a629f2ca0de6919610be82f411326be"
            "0bd58841203e74fe86fc71338ce0173dc628ebb719bdcbcc151585214cc089b4"
            "42258dcda14cf111c602b8971b8cc843e91e46ca905151c02744a6b017e69316");
}

TEST(ChaCha12Generator, PlacesKeyNonceCounterAndCarriesIntoHighCounterWord) {
  // Every key and nonce word differs, so a swapped or misplaced word would change the output.
  const std::array<std::uint32_t, 8> key = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                                            0x55555555, 0x66666666, 0x77777777, 0x88888888};
  const std::array<std::uint32_t, 2> nonce = {0xdeadbeef, 0x01234567};
  // Starts at the last value of the low counter word, so that the second block needs the carry.
  ChaCha12Generator gen(key, nonce, 0x00000000ffffffffULL);

  ChaChaState input = {kC0,    kC1,    kC2,    kC3,    key[0],     key[1], key[2],   key[3],
                       key[4], key[5], key[6], key[7], 0xffffffff, 0,      nonce[0], nonce[1]};
  const ChaChaState first = chachaBlock(input, 6);
  // The state expected after the carry: low word back to 0, high word 1, key and nonce untouched.
  input[12] = 0;
  input[13] = 1;
  const ChaChaState second = chachaBlock(input, 6);

  std::vector<std::uint32_t> expected(first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(draw(gen, 32), expected);
}

TEST(FormatUUID, LaysOutBytesAndStampsVersionAndVariant) {
  struct Case {
    std::array<std::uint32_t, 4> words;
    const char* uuid;
  };
  // In the first row byte 6 is 0x06 and becomes 0x46, while byte 8 is 0x08 and becomes 0x88. In
  // the all-ones row the same bytes become 0x4f and 0xbf.
  const Case cases[] = {
      {{0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c}, "00010203-0405-4607-8809-0a0b0c0d0e0f"},
      {{0, 0, 0, 0}, "00000000-0000-4000-8000-000000000000"},
      {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      // Bytes 6 and 8 are 0x80 and 0x40: version and variant bits must be overwritten, not ORed.
      {{0, 0x00800000, 0x00000040, 0}, "00000000-0000-4000-8000-000000000000"},
      // First four ChaCha12 words of the zero key and nonce.
      {{0x6a9af49b, 0x53f95507, 0x12ce1f81, 0xd583265f}, "9bf49a6a-0755-4953-811f-ce125f2683d5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatUUID(c.words), c.uuid);
  }
}

void expectWellFormed(const std::string& id) {
  SCOPED_TRACE(id);
  // A fatal failure leaves this helper at once, so the fixed positions below are not read from a
  // string that is too short. The calling test itself carries on.
  ASSERT_EQ(id.size(), 36u);
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-') << "at " << i;
    } else {
      EXPECT_NE(std::string("0123456789abcdef").find(id[i]), std::string::npos) << "at " << i;
    }
  }
  // Position 14 is the high digit of byte 6, which holds the version. Position 19 is the high
  // digit of byte 8, whose top bits are 10, leaving 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

TEST(KeldrixUUID, GeneratesWellFormedDistinctIds) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = KeldrixUUID::generateUUID();
    expectWellFormed(id);
    // insert reports false in second when the id is already in the set.
    EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
  }
}

TEST(KeldrixUUID, ConcurrentCallsYieldDistinctIds) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  // Sized before the threads start, so the outer vector never reallocates under them and each
  // thread appends only to its own inner vector, without a lock.
  std::vector<std::vector<std::string>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while earlier threads may still be
    // running.
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(KeldrixUUID::generateUUID());
    });
  }
  // All threads must finish before their vectors are read below.
  for (auto& th : threads) th.join();

  std::set<std::string> seen;
  for (const auto& batch : ids) {
    for (const auto& id : batch) {
      expectWellFormed(id);
      seen.insert(id);
    }
  }
  // The set drops duplicates, so a single repeated id, within a thread or between two, would bring
  // the count below 200.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
