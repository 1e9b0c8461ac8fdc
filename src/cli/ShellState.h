#pragma once
// The shell's state as one line of JSON: what the headless runner prints after a frame (story
// position and waits, settings, pointer and layout, scene pictures, choices, buttons, every layer,
// the sound channels, the menu model, the questions asked and the debug log; and the battle once
// one has been set up, with the route distances of its ground cells when battleGrid is set).
#include <cstdint>
#include <string>
#include <vector>

#include "core/UString.h"

class TggTDMain;

std::string ShellStateJson(const TggTDMain& main, int64_t frame, const std::vector<UString>& questions,
                           bool battleGrid = false);
