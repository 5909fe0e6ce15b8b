/*
 * Program name and version, as compile-time constants.
 */
#pragma once

namespace tavrel {

inline constexpr const char* kProgramName = "Tavrel";
inline constexpr const char* kProgramVersion = "7.2.0";

} // namespace tavrel
