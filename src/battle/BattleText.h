#pragma once
// Battle texts, keys and file names from printf patterns: Formatted("E_%.2d_%.2d_HP", wave, enemy),
// Formatted("敵%d体 %sより", size, direction). The pattern is UTF-8; whole-number arguments are passed
// as int (what the patterns' %d reads), UTF-16 strings are passed to %s as UTF-8. The result is
// UTF-16, of any length.
#include <cstdio>
#include <string>
#include <type_traits>

#include "core/UString.h"

namespace battle_text {

// One argument as printf receives it; UTF-16 text is kept alive as UTF-8 in the caller's frame.
template <class T>
auto PrintfArgument(const T& value) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return static_cast<int>(value);
  } else if constexpr (std::is_convertible_v<const T&, UStringView>) {
    return UToUtf8(UStringView(value));
  } else {
    return value;  // const char*: UTF-8 already
  }
}

template <class T>
auto PrintfPass(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) return value.c_str();
  else return value;
}

template <class... TArgs>
UString FormatConverted(const char* pattern, const TArgs&... args) {
  char text[256];
  const int n = std::snprintf(text, sizeof text, pattern, PrintfPass(args)...);
  if (n < 0) return UString();
  if (static_cast<size_t>(n) < sizeof text) return Utf8ToU(std::string_view(text, static_cast<size_t>(n)));
  std::string longer(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(longer.data(), longer.size(), pattern, PrintfPass(args)...);
  longer.resize(static_cast<size_t>(n));
  return Utf8ToU(longer);
}

}  // namespace battle_text

template <class... TArgs>
UString Formatted(const char* pattern, const TArgs&... args) {
  return battle_text::FormatConverted(pattern, battle_text::PrintfArgument(args)...);
}
