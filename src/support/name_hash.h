#pragma once

#include <cstdint>
#include <string_view>

namespace vexor {

/// A hash of a name for the open-addressing tables: FNV-1a, then a finishing mix. FNV alone
/// leaves names that differ only in their last digits (T1 ... T100000) in neighbouring low
/// bits, which linear probing turns into long runs.
inline std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : name)
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace vexor
