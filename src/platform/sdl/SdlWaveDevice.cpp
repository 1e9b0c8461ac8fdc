/*
 * Plays wave blocks through SDL's audio queue, without a callback. Write numbers each block with a
 * ticket and records the byte position where it ends; IsDone compares those positions with what
 * SDL has taken from the queue. The owner has to poll IsDone, as the function passed to Open is
 * ignored.
 */
#include "platform/sdl/SdlWaveDevice.h"

#include <SDL.h>

#include <deque>

namespace {
class TSdlWaveDevice final : public IWaveDevice {
 public:
  ~TSdlWaveDevice() override { Close(); }
  const char* Name() const override { return "sdl"; }

  bool Open(const TWaveFormat& format, uint32_t deviceId, std::function<void()>) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Initialised = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.SamplesPerSec);
    want.format = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.Channels);
    want.samples = 1024;  // SDL's own chunk; our blocks are queued whole
    want.callback = nullptr;
    // A null name asks SDL for its default device.
    const char* name = nullptr;
    if (deviceId != kWaveMapper) {
      name = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
      if (!name) {
        // Audio is already initialised here, so Close is needed to balance it.
        Close();
        return false;
      }
    }
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to the device's if it must.
    Device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (Device == 0) {
      Close();
      return false;
    }
    // SDL opens a device paused.
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  uint64_t Write(const uint8_t* data, size_t size) override {
    if (Device != 0 && size > 0) SDL_QueueAudio(Device, data, static_cast<Uint32>(size));
    // Counted without a device too: IsDone then sees all bytes as consumed.
    Queued += size;
    Ends.push_back(Queued);
    return NextTicket++;
  }

  bool IsDone(uint64_t ticket) override {
    if (ticket < FirstTicket) return true;
    if (ticket >= NextTicket) return false;
    // Blocks of 100 and 50 bytes end at 100 and 150. With 40 bytes still queued, 110 are consumed:
    // the first ticket is done, the second is not.
    const uint64_t consumed = Queued - (Device != 0 ? SDL_GetQueuedAudioSize(Device) : 0);
    while (!Ends.empty() && FirstTicket <= ticket && Ends.front() <= consumed) {
      Ends.pop_front();
      ++FirstTicket;
    }
    return ticket < FirstTicket;
  }

  void Pause() override {
    if (Device != 0) SDL_PauseAudioDevice(Device, 1);
  }
  void Restart() override {
    if (Device != 0) SDL_PauseAudioDevice(Device, 0);
  }

  bool Reset() override {
    if (Device != 0) SDL_ClearQueuedAudio(Device);
    // Queued keeps its value: the emptied queue makes consumed equal to it, and later blocks end
    // beyond it.
    FirstTicket = NextTicket;  // what was dropped counts as played
    Ends.clear();
    return true;
  }

  bool Close() override {
    if (Device != 0) {
      SDL_CloseAudioDevice(Device);
      // Cleared so that a second Close, such as the destructor's, does nothing.
      Device = 0;
    }
    if (Initialised) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      Initialised = false;
    }
    return true;
  }

 private:
  bool Initialised = false;
  SDL_AudioDeviceID Device = 0;
  uint64_t Queued = 0;        // bytes queued since the open
  std::deque<uint64_t> Ends;  // queue positions where the blocks FirstTicket, ... end
  uint64_t FirstTicket = 0;
  uint64_t NextTicket = 0;
};
}  // namespace

std::unique_ptr<IWaveDevice> CreateSdlWaveDevice() { return std::make_unique<TSdlWaveDevice>(); }

void InstallSdlWaveDevice() { SetDefaultWaveDeviceFactory(&CreateSdlWaveDevice); }
