#include "rorov/enrollment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace zorvik::rorov {
namespace {

TEST(ProofOfWork, KnownAnswersAreTheSmallestQualifyingNumbers) {
  const struct {
    std::string challenge;
    std::uint32_t bits;
    std::string nonce;
  } cases[] = {
      {"abc", 4, "26"}, {"abc", 8, "252"}, {"abc", 16, "93803"},
      {"abc", 0, "0"},  {"", 12, "0"},     {"", 0, "0"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(solve_pow({each.challenge, each.bits, 60'000'000, nullptr}), each.nonce)
        << each.challenge << " at " << each.bits << " bits";
  }
}

TEST(ProofOfWork, TwentyBitsAreSolvedAndCheckHold) {
  // The default difficulty: about a million digests (speed is measured in bench/, not here).
  const auto nonce = solve_pow({"zorvik-enrol-challenge", 20, 60'000'000, nullptr});
  ASSERT_TRUE(nonce);
  // Every smaller number fails, so a search limited to the answer itself finds nothing.
  EXPECT_EQ(solve_pow({"zorvik-enrol-challenge", 20, std::stoull(*nonce), nullptr}), std::nullopt);
  EXPECT_EQ(solve_pow({"zorvik-enrol-challenge", 20, std::stoull(*nonce) + 1, nullptr}), nonce);
}

TEST(ProofOfWork, LimitsEndTheSearch) {
  EXPECT_EQ(solve_pow({"abc", 65, 60'000'000, nullptr}), std::nullopt);
  EXPECT_EQ(solve_pow({"abc", 8, 0, nullptr}), std::nullopt);
  // 252 is the answer at 8 bits: a limit of 252 candidates (0..251) finds none.
  EXPECT_EQ(solve_pow({"abc", 8, 252, nullptr}), std::nullopt);
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  EXPECT_EQ(solve_pow({"abc", 8, 60'000'000, cancel}), std::nullopt);
}

}  // namespace
}  // namespace zorvik::rorov
