#pragma once
// The real wave device: SDL2's audio output (PulseAudio, PipeWire or ALSA, as SDL finds them), in
// queue mode. Blocks are queued with SDL_QueueAudio; a block counts as played once the device has
// pulled it out of the queue (the queued size has fallen below the block's end).
#include <memory>

#include "sound/WaveDevice.h"

// A device not yet open. DeviceID kWaveMapper opens SDL's default output, any other number the
// output of that index in SDL's device list.
std::unique_ptr<IWaveDevice> CreateSdlWaveDevice();

// Makes SDL2 the default device of wave outputs that were given none (the game calls this at
// start-up, before it creates its sound player).
void InstallSdlWaveDevice();
