#pragma once
// Bounds on everything the backend accepts. A request beyond any of them is refused whole.
#include <cstddef>

namespace rov::cloud::limits {

inline constexpr std::size_t kMaxFileBytes = 64 * 1024;         // one save file
inline constexpr std::size_t kMaxPayloadBytes = kMaxFileBytes;  // nothing larger is even read
inline constexpr std::size_t kMaxDbBodyBytes = 16 * 1024;       // one database write
inline constexpr std::size_t kMaxSmallBodyBytes = 4 * 1024;     // sign-in and registration bodies
inline constexpr std::size_t kMaxAnalyticsBodyBytes = 8 * 1024;
inline constexpr int kMaxJsonDepth = 8;  // nesting of [ and { in any body
inline constexpr std::size_t kMaxPathSegments = 8;
inline constexpr std::size_t kMaxSegmentBytes = 64;
inline constexpr std::size_t kMaxStringBytes = 512;  // any string value in a database write
inline constexpr std::size_t kMaxLeavesPerWrite = 256;
inline constexpr std::size_t kMaxDisplayNameBytes = 32;  // chosen at registration
inline constexpr std::size_t kMaxScoreNameBytes = 64;    // "firebaseUsername" in score rows
inline constexpr std::size_t kMaxEventNameBytes = 40;
inline constexpr std::size_t kMaxEventParameters = 25;
inline constexpr std::size_t kMaxEventValueBytes = 100;
inline constexpr std::size_t kUserIdLength = 28;
inline constexpr std::size_t kLeaderboardRows = 100;  // rows shown per table on the page

}  // namespace rov::cloud::limits
