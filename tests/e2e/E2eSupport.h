#pragma once
// What the end-to-end tests share: small games written by the test, running `luminafort-cli`, a
// small JSON reader for its state lines, and reading X screenshots (xwd files).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "TestOutput.h"

namespace e2e {

std::filesystem::path FreshDir(const std::string& name);

// A test game in a fresh folder laid out like a development installation: "scenario" with the
// scripts (written as UTF-8 with a byte-order mark) and "gamedata.txt", "bgimage" with a one-colour
// 800 x 600 background "bg_blue.png" (0xFF2040C0), "fgimage" with a 200 x 400 standing picture
// "st_girl.png", "bgm" with a one-second 440 Hz tone "bgm001.ogg".
struct TTestGame {
  explicit TTestGame(const std::string& name);
  void Script(const std::string& name, const std::string& utf8Text);
  std::filesystem::path Dir;
};

struct TRunResult {
  int Status = -1;
  std::string Out, Err;
  std::vector<std::string> Lines;  // stdout split at line breaks
};

// Runs `luminafort-cli ARGS` (arguments are quoted for the shell), with stdin from inputFile when
// it is given.
TRunResult RunCli(const std::vector<std::string>& args, const std::string& stdinText = "");

// A JSON value, enough for the state lines.
struct TJson {
  enum class TType { Null, Bool, Number, String, Array, Object } Type = TType::Null;
  bool Bool = false;
  int64_t Number = 0;
  std::string String;
  std::vector<TJson> Items;                   // array
  std::vector<std::pair<std::string, TJson>> Members;  // object, in order

  const TJson& operator[](const std::string& key) const;  // missing: a null value
  const TJson& operator[](size_t index) const;            // missing: a null value
  size_t Size() const { return Type == TType::Array ? Items.size() : Members.size(); }
  bool Has(const std::string& key) const;
  // The object of an array whose member key equals value (a string), or null.
  const TJson& Find(const std::string& key, const std::string& value) const;
};
// False when the text is not one JSON value.
bool ParseJson(const std::string& text, TJson& out);
// The runner's state lines by their "frame" (a line that is not JSON fails the test).
std::map<int64_t, TJson> StatesByFrame(const TRunResult& r);

// Reads a ZPixmap xwd file of 24 or 32 bits per pixel into an opaque bitmap.
bool ReadXwd(const std::string& bytes, TBitmap32& bitmap);

}  // namespace e2e
