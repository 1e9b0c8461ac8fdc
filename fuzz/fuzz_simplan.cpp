// The plan file of `luminafort-cli sim`: arbitrary bytes are read; a read either fails naming a line
// of the text with a printable message, or gives actions whose fields lie in their ranges, in file
// order, that read back the same from their own written form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/SimPlan.h"

namespace {

std::string Written(const TSimPlan& plan) {
  std::string text;
  for (const TSimAction& a : plan.Actions) {
    text += std::to_string(a.Wave);
    switch (a.Kind) {
      case TSimActionKind::Build: text += " build " + std::to_string(a.TowerKind); break;
      case TSimActionKind::Upgrade: text += " upgrade"; break;
      case TSimActionKind::Sell: text += " sell"; break;
    }
    text += " " + std::to_string(a.X) + " " + std::to_string(a.Y) + "\n";
  }
  return text;
}

bool InCells(int v) { return v >= kSimPlanMinCell && v <= kSimPlanMaxCell; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  TSimPlan plan;
  TSimPlanError error;
  if (!ParseSimPlan(text, plan, error)) {
    if (error.Line < 1 || static_cast<size_t>(error.Line) > lines || error.Text.empty()) std::abort();
    for (char c : error.Text)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
    return 0;
  }
  int lastLine = 0;
  size_t inWaves = 0;
  for (const TSimAction& a : plan.Actions) {
    if (a.Line <= lastLine || static_cast<size_t>(a.Line) > lines) std::abort();
    lastLine = a.Line;
    if (a.Wave < 1 || a.Wave > kSimPlanMaxWave || !InCells(a.X) || !InCells(a.Y)) std::abort();
    if (a.Kind == TSimActionKind::Build && (a.TowerKind < 1 || a.TowerKind > 8)) std::abort();
  }
  for (int w = 1; w <= plan.LastWave(); ++w) inWaves += plan.ForWave(w).size();
  if (inWaves != plan.Actions.size()) std::abort();
  TSimPlan again;
  if (!ParseSimPlan(Written(plan), again, error) || again.Actions.size() != plan.Actions.size()) std::abort();
  for (size_t i = 0; i < plan.Actions.size(); ++i) {
    const TSimAction& a = plan.Actions[i];
    const TSimAction& b = again.Actions[i];
    if (a.Wave != b.Wave || a.Kind != b.Kind || a.X != b.X || a.Y != b.Y ||
        (a.Kind == TSimActionKind::Build && a.TowerKind != b.TowerKind))
      std::abort();
  }
  return 0;
}
