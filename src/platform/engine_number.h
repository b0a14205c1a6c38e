// A small number that no other running engine of this user holds: windows without a window system
// of their own are numbered from it, so their handles stay unique among engines and small enough
// (below 2^24) to pass through a script's number arithmetic unchanged.
#pragma once

#include <cstdint>

namespace rova::platform {

class EngineNumber {
  public:
    EngineNumber() = default;
    EngineNumber(const EngineNumber&) = delete;
    EngineNumber& operator=(const EngineNumber&) = delete;
    ~EngineNumber();

    // 1 .. kLimit - 1, claimed on first use and held until the process ends. When no number can be
    // claimed, the process id cut to the same range.
    std::uint32_t number();

    static constexpr std::uint32_t kLimit = 1u << 14;

  private:
    int m_fd = -1;
    std::uint32_t m_number = 0;
};

} // namespace rova::platform
