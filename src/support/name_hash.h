#pragma once

#include <cstdint>
#include <string_view>

namespace vexor {

/// The finishing mix of the tables' hashes: it spreads into the low bits, which a table of a
/// power of two slots looks at, what the rounds left in the high ones.
inline std::uint64_t FinishHash(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  return hash;
}

/// A hash of a name for the open-addressing tables: FNV-1a, then the finishing mix. FNV alone
/// leaves names that differ only in their last digits (T1 ... T100000) in neighbouring low
/// bits, which linear probing turns into long runs.
inline std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : name)
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return FinishHash(hash);
}

}  // namespace vexor
