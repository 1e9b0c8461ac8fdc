#pragma once
// The plan file of `luminafort-cli sim`: the towers a simulated player builds, upgrades and sells,
// one action a line, each carried out in the preparation of a wave before that wave starts.
//
//   WAVE build KIND X Y     build a tower of kind KIND (1 to 8) on cell (X, Y)
//   WAVE upgrade X Y        raise the tower (or the castle, 0 0) on cell (X, Y) by one level
//   WAVE sell X Y           sell the tower on cell (X, Y)
//
// WAVE counts from 1 (the first wave) to 60, as the waves are shown to the player and numbered in
// sim's report. X and Y are cells of the map, -13 to 13 (towers stand only on -9 to 9; the battle's
// own rules decide that). Words are separated by spaces or tabs (lines end with LF or CR LF);
// numbers are decimal with an optional sign; the action word is compared
// without regard to ASCII case; "#" starts a comment that runs to the end of the line; blank lines
// and a UTF-8 byte-order mark are ignored. Within one wave the actions keep their file order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TSimActionKind { Build, Upgrade, Sell };

struct TSimAction {
  int Line = 0;  // 1-based line of the plan file
  int Wave = 0;  // 1 to kSimPlanMaxWave
  TSimActionKind Kind = TSimActionKind::Build;
  int TowerKind = 0;  // build only: 1 to 8
  int X = 0, Y = 0;   // -13 to 13
};

struct TSimPlan {
  std::vector<TSimAction> Actions;  // in file order
  // The actions of one wave (1-based), in file order.
  std::vector<TSimAction> ForWave(int wave) const;
  // The largest wave an action names; 0 for an empty plan.
  int LastWave() const;
};

// A line the reader cannot read: where, and why (plain ASCII, printable).
struct TSimPlanError {
  int Line = 0;
  std::string Text;
};

constexpr int kSimPlanMaxWave = 60;
constexpr int kSimPlanMinCell = -13, kSimPlanMaxCell = 13;
// A plan file is read whole; a larger one is refused (bytes).
constexpr size_t kMaxSimPlanSize = 1u * 1024u * 1024u;

// Reads a plan from its bytes. True with the plan filled; false with the first unreadable line in
// error (plan then holds the actions before it). Never throws, never reads past text.
bool ParseSimPlan(std::string_view text, TSimPlan& plan, TSimPlanError& error);
