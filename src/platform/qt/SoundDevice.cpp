/*
 * Makes SDL the default wave device by registering its factory.
 */
#include "platform/qt/SoundDevice.h"

#include "platform/sdl/SdlWaveDevice.h"

void InstallGameSoundDevice() { InstallSdlWaveDevice(); }
