/*
 * Builds the JSON text by appending to Out. Keys, values and opening brackets first pass through
 * Separate, which decides on a comma from a stack with one flag per open container and from
 * AfterKey. Callers must pair each Begin with its End and follow each key with one value, since
 * nothing here checks it.
 */
#include "cli/Json.h"

#include <cstdio>

// In {"a":1,"b":2} the key b gets the comma, while 1 and 2 only clear AfterKey. Outside any
// container nothing is added.
void TJsonWriter::Separate() {
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  if (!First.empty()) {
    if (!First.back()) Out += ',';
    First.back() = false;
  }
}

void TJsonWriter::Quoted(std::string_view utf8) {
  Out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          Out += buffer;
        } else {
          Out += static_cast<char>(c);
        }
    }
  }
  Out += '"';
}

TJsonWriter& TJsonWriter::BeginObject() {
  Separate();
  Out += '{';
  First.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  Out += '}';
  if (!First.empty()) First.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  Separate();
  Out += '[';
  First.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  Out += ']';
  if (!First.empty()) First.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view key) {
  Separate();
  Quoted(key);
  Out += ':';
  AfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::Value(UStringView text) { return Value(std::string_view(UToUtf8(text))); }

TJsonWriter& TJsonWriter::Value(std::string_view utf8) {
  Separate();
  Quoted(utf8);
  return *this;
}

TJsonWriter& TJsonWriter::Value(int64_t number) {
  Separate();
  Out += std::to_string(number);
  return *this;
}

TJsonWriter& TJsonWriter::Value(bool flag) {
  Separate();
  Out += flag ? "true" : "false";
  return *this;
}

TJsonWriter& TJsonWriter::Null() {
  Separate();
  Out += "null";
  return *this;
}
