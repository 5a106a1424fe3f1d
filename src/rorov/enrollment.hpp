// Device enrolment: a proof-of-work challenge from the account API, answered with the smallest
// number that gives the challenge's SHA-256 the requested leading zero bits, exchanged for the
// device token that sign-in requests carry.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "rorov/session.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::rorov {

struct PowJob {
  std::string challenge;
  std::uint32_t bits = 20;
  std::uint64_t max_attempts = 60'000'000;
  std::shared_ptr<const std::atomic<bool>> cancel;  // may be null
};

// The decimal text of the smallest n below `max_attempts` such that SHA-256(challenge + n) has
// `bits` leading zero bits; "0" at once for an empty challenge or 0 bits; none above 64 bits,
// when no such n exists below the limit, or when cancelled. CPU-bound: blocking threads only.
std::optional<std::string> solve_pow(const PowJob& job);

// The stored device token, or a new one from an enrolment (one at a time per process).
aicore::AiResult<std::string> enroll_device(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints);

// `enroll_device` on a background thread; its outcome shows only in later statuses.
void background_enroll(std::shared_ptr<RorovSession> session, aicore::ResolvedEndpoints endpoints);

}  // namespace zorvik::rorov
