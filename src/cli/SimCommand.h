#pragma once
// `luminafort-cli sim PROGRAM_DIR --area N [--plan FILE] [--campaign SAVEFILE] [--seed N]
// [--png PATH] [--csv PATH]`: plays one battle headless, as fast as it runs, for balancing.
//
// The game's files are found as the program finds them (the folder "image", then "dat.gdp" or the
// five asset folders), so a development and a player installation give the same battle. The battle
// runs without sound and without pictures. The campaign's values come from SAVEFILE (a save slot
// file, loaded as the game loads it) or from a new game; the battle then starts as the script
// command "戦闘開始" starts it in area N (1 to 14): the battle's starting defence is the area's
// garrison, its battle count goes up by 1 and its garrison down by 1 (not below 0). Random numbers
// are seeded with N of --seed (default 1).
//
// In the preparation of every wave the plan's actions for that wave are carried out through the
// battle's own operations (see SimPlan.h), then the wave starts at once in fast mode (16 steps a
// frame); voices and announcements end in the next frame without sound. A plan line that cannot be
// read or that the battle's rules refuse (not enough money, a marked or taken cell, no tower there,
// the castle) stops the run with "PLAN:LINE: error: TEXT" on stderr.
//
// Output on stdout, one line per wave fought, then the outcome:
//   wave W: enemies E kills K ticks T durability D money M score S
//   won | lost
// W counts from 1; E is the number of enemies of the wave (at most 128); K those defeated; T the
// wave's simulation steps (60 steps are one second of the wave clock; whole frames of 16 steps);
// D the castle's durability left (at least 0); M and S the money and score once the wave has ended
// (for a cleared wave with its bonuses booked).
//
// --csv PATH: "step,wave,ticks,durability,money,enemies" and one row per 60 steps of the battle
// (steps of all waves counted together; each row taken at the end of the frame that reaches the
// multiple of 60, whose exact step is the first column; wave from 1; enemies: living ones).
// --png PATH: the map from above, one square of 16 pixels a cell from -13 to 13 (x to the right,
// y upwards): the route field of the first wave (distance to the castle as a heat map), obstacles,
// the castle, towers by kind as they stood when the first wave began, the battle file's spawn
// cells and the path of every enemy, with a legend.
//
// Exit status: 0 won, 1 lost, 2 for unusable arguments, files or plan lines, 3 when a wave is
// still running after kSimMaxWaveSteps steps (enemies that can never reach the castle or be hit).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

constexpr int32_t kSimMaxWaveSteps = 216000;  // one hour of the wave clock

// The command: args are the words after "sim". Writes the report to out and problems to err.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The entry of luminafort-cli: argv[0] is "sim", then its arguments.
int RunSimMain(int argc, char** argv);
