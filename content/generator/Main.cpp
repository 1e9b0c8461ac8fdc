// luminafort-content OUTPUT_DIR CONTENT_DIR [FLAT_DIR]
// luminafort-content --preview DIR   (a few composed screens for checking the look)
//
// Lays out the demo game's assets in OUTPUT_DIR: pictures in "bgimage", "fgimage" and "image",
// sounds in "sound" and "bgm", scripts and the game data in "scenario". With FLAT_DIR every file is
// also written into that one folder (the input of the archive packer).
//
// Scripts come from CONTENT_DIR/scenario: those in "utf8bom" are written as UTF-8 with a byte-order
// mark, those in "cp932" (kept as UTF-8 in the repository) are converted to code page 932 and must
// survive the round trip unchanged. CONTENT_DIR/gamedata.txt is written with a byte-order mark.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Art.h"
#include "Audio.h"
#include "core/Text.h"
#include "resources/PngCodec.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {
struct TOutput {
  fs::path Root, Flat;
  bool WriteBytes(const std::string& folder, const UString& name, const std::string& bytes) const {
    for (const fs::path& dir : {Root / folder, Flat}) {
      if (dir.empty()) continue;
      fs::create_directories(dir);
      std::ofstream out(dir / UToUtf8(name), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      if (!out) {
        std::cerr << "luminafort-content: cannot write " << (dir / UToUtf8(name)).string() << "\n";
        return false;
      }
    }
    return true;
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteScripts(const TOutput& out, const fs::path& contentDir) {
  bool ok = true;
  const std::string bom = "\xEF\xBB\xBF";
  for (const char* kind : {"utf8bom", "cp932"}) {
    const fs::path dir = contentDir / "scenario" / kind;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".txt") continue;
      const std::string text = ReadFile(entry.path());
      const UString name = Utf8ToU(entry.path().filename().string());
      if (std::string(kind) == "utf8bom") {
        ok = out.WriteBytes("scenario", name, bom + text) && ok;
        continue;
      }
      const std::string cp932 = EncodeCp932(Utf8ToU(text));
      const UString back = DecodeCp932(reinterpret_cast<const uint8_t*>(cp932.data()), cp932.size());
      if (back != Utf8ToU(text)) {
        std::cerr << "luminafort-content: " << entry.path().string() << " has characters outside code page 932\n";
        ok = false;
        continue;
      }
      ok = out.WriteBytes("scenario", name, cp932) && ok;
    }
  }
  ok = out.WriteBytes("scenario", u"gamedata.txt", bom + ReadFile(contentDir / "gamedata.txt")) && ok;
  return ok;
}
}  // namespace

void WritePreviews(const std::vector<TPicture>& pictures, const fs::path& dir);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--preview") {
    WritePreviews(MakeAllPictures(), fs::path(argv[2]));
    return 0;
  }
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: luminafort-content OUTPUT_DIR CONTENT_DIR [FLAT_DIR]\n";
    return 2;
  }
  TOutput out{fs::path(argv[1]), argc > 3 ? fs::path(argv[3]) : fs::path()};
  bool ok = WriteScripts(out, fs::path(argv[2]));
  for (const TPicture& p : MakeAllPictures()) {
    // Unfiltered rows: the drawn pictures' flat areas compress better without a filter (the demo's
    // files take 9 % less than with libpng's adaptive filters), and decoding has no filter to undo,
    // which was most of the cost of decoding a picture.
    const std::vector<uint8_t> png = EncodePng(p.Bitmap, TPngFilters::None);
    if (png.empty()) {
      std::cerr << "luminafort-content: cannot encode " << UToUtf8(p.Name) << "\n";
      ok = false;
      continue;
    }
    ok = out.WriteBytes(p.Folder, p.Name, std::string(png.begin(), png.end())) && ok;
  }
  std::vector<TSound> sounds = MakeMusic();
  for (std::vector<TSound> more : {MakeEffects(), MakeVoices(), MakeBattleSounds()})
    for (TSound& s : more) sounds.push_back(std::move(s));
  for (const TSound& s : sounds) {
    const fs::path dir = out.Root / s.Folder;
    fs::create_directories(dir);
    const fs::path path = dir / UToUtf8(s.Name);
    if (!WriteOgg(path.string(), s)) {
      std::cerr << "luminafort-content: cannot write " << path.string() << "\n";
      ok = false;
      continue;
    }
    if (!out.Flat.empty()) {
      fs::create_directories(out.Flat);
      fs::copy_file(path, out.Flat / UToUtf8(s.Name), fs::copy_options::overwrite_existing);
    }
  }
  return ok ? 0 : 1;
}
