#pragma once
// Chooses the game's wave device: the SDL2 device when the build has it, else the silent null
// device (the wave output falls back to null by itself when the real device refuses).
void InstallGameSoundDevice();
