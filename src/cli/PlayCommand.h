#pragma once
// `luminafort-cli play PROGRAM_DIR [options]`: runs the whole game headless and deterministically
// (a virtual clock that moves one frame interval per frame, seeded random numbers, a fixed clock
// for save captions, the sound mixed into memory or a WAV file), fed by a file of input events, and
// reports state as JSON lines on stdout, screenshots as PNG and the sound output as WAV.
//
// Options:
//   --frames N            frames to run (default 500)
//   --seed N              random seed (default 1)
//   --save-dir DIR        per-user save folder (default: a new temporary folder, named on stderr
//                         and removed when the run ends)
//   --keep-save-dir       keep the temporary save folder after the run
//   --client WxH          client size of the window (default 800x600); in fullscreen the client
//                         area is the screen, 1920x1080
//   --now "YYYY-MM-DD hh:mm:ss"   the local time save captions read (default 2026-01-01 00:00:00)
//   --input FILE | -      input events, one per line: FRAME EVENT ARGS ("#" starts a comment)
//   --state-at F[,F...]   a JSON state line after each listed frame (0: after start-up)
//   --state-every         a JSON state line after every frame
//   --screenshot F:PATH   what the window shows after frame F as PNG (repeatable): the scene's back
//                         buffer, or the message history while it is open
//   --audio PATH.wav      the whole mixed output of the run, 44100 Hz 16-bit stereo
//   --no-shutdown         skip the shutdown of the window (settings, read marks, debug log)
// Questions the game asks (closing, overwriting a save) take the next "answer" event; with none
// queued a yes/no question is answered yes and any other question OK.
// A game folder without "first.txt" and a menu event that finds no enabled item, or whose handler
// fails, are reported on stderr; the run goes on.
// Frames are numbered from 1; the events of frame F are applied before its step, in file order.
// Exit status: 0 when the run completed (also after a "quit" that closed the game), 2 for unusable
// arguments, an unusable input file or a missing PROGRAM_DIR (with a one-line message on stderr).
int RunPlayCommand(int argc, char** argv);
