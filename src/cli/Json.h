#pragma once
// TJsonWriter: writes one JSON value on one line, for the headless runner's state reports. Keys and
// strings are UTF-16 (written as UTF-8 with the JSON escapes); commas are placed automatically.
#include <cstdint>
#include <string>
#include <vector>

#include "core/UString.h"

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  // The key of the next value inside an object.
  TJsonWriter& Key(std::string_view key);
  TJsonWriter& Value(UStringView text);
  TJsonWriter& Value(const char16_t* text) { return Value(UStringView(text)); }
  TJsonWriter& Value(std::string_view utf8);
  TJsonWriter& Value(const char* utf8) { return Value(std::string_view(utf8)); }
  TJsonWriter& Value(int64_t number);
  TJsonWriter& Value(int number) { return Value(static_cast<int64_t>(number)); }
  TJsonWriter& Value(bool flag);
  TJsonWriter& Null();
  // Key and value at once.
  template <class T>
  TJsonWriter& Field(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }
  const std::string& Text() const { return Out; }

 private:
  void Separate();
  void Quoted(std::string_view utf8);
  std::string Out;
  std::vector<bool> First;  // per open container: no element written yet
  bool AfterKey = false;
};
