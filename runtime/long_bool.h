// The program-wide flags: 32 bits wide, true stored with all bits set
// and false as 0. Converts to and from bool.
#pragma once

#include <cstdint>

namespace panel {

class LongBool {
 public:
  constexpr LongBool(bool value = false) : bits_(value ? -1 : 0) {}
  constexpr operator bool() const { return bits_ != 0; }
  constexpr std::int32_t Bits() const { return bits_; }

 private:
  std::int32_t bits_;
};

static_assert(sizeof(LongBool) == 4);

}  // namespace panel
