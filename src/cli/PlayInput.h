#pragma once
// The input events of a headless run (`luminafort-cli play --input`): one event per line,
// "FRAME EVENT ARGS", "#" starting a comment. Events:
//   move X Y                           pointer movement, window client coordinates
//   down|up|click BUTTON X Y [SHIFT]   BUTTON left, right or middle; click = move, down and up;
//                                      SHIFT "shift", "ctrl", "alt" joined by "+", or the flags as
//                                      a number
//   key ctrl-down | key ctrl-up        the skip key
//   key f11|escape|pageup|pagedown|alt-enter   a press of a key of the player's features
//                                      (fullscreen, the message history)
//   wheel up|down                      one notch of the mouse wheel
//   char N | char C                    a character by its code (13 Enter, 32 space) or as itself
//   menu NAME                          a menu item's click by its name (mmTitle, mmV13_5, ...)
//   answer ok|cancel|yes|no            queued answer for the next question box
//   focus off | focus on               the application losing and regaining the focus
//   quit                               the close question, then shutdown when answered OK
// Frames are whole numbers from 0; the events of one frame keep their order in the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/UString.h"
#include "layers/RLayerImg.h"

struct TPlayEvent {
  enum class TKind {
    Move, Down, Up, Click, CtrlDown, CtrlUp, Char, Menu, Answer, FocusOff, FocusOn, Quit, Key, Wheel
  };
  int64_t Frame = 0;
  TKind Kind = TKind::Move;
  TMouseButton Button = TMouseButton::mbLeft;
  TShiftState Shift = 0;
  int X = 0, Y = 0;
  char16_t Char = 0;
  int Key = 0;    // the shell's key code of a Key event
  int Delta = 0;  // the wheel's delta of a Wheel event (120 per notch, positive up)
  UString Name;        // menu item name
  std::string Answer;  // "ok", "cancel", "yes", "no"
};

// Parses the whole input text into events sorted by frame; false with a message naming the line
// for the first bad line.
bool ParsePlayEvents(const std::string& text, std::vector<TPlayEvent>& events, std::string& error);

// A decimal integer (optional sign, ASCII digits) within min .. max; false for anything else.
bool ParsePlayInt64(std::string_view text, int64_t min, int64_t max, int64_t& out);
bool ParsePlayInt(std::string_view text, int min, int max, int& out);
