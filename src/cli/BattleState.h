#pragma once
// The battle's part of the runner's state line: the phase, the figures, the ledger, the tower
// statistics, towers, obstacles, living enemies, shown markers and buttons, the texts of the panels,
// the range ellipse and the placement picture; with grid set also the route distances of the ground
// cells.
class TJsonWriter;
class TQTDGame;

// Writes the fields of the "battle" object (the caller opens and closes it). finished is the shell's
// flag that the battle has reported its end.
void AppendBattleState(TQTDGame& game, bool finished, bool grid, TJsonWriter& j);
