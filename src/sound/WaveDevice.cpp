/*
 * Keeps one process-wide factory behind a lock and hands out copies of it, or the null device's
 * maker while the slot is empty.
 */
#include "sound/WaveDevice.h"

#include <mutex>

#include "sound/NullWaveDevice.h"

namespace {
std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}
TWaveDeviceFactory& FactorySlot() {
  static TWaveDeviceFactory factory;
  return factory;
}
}  // namespace

// Outputs already open keep their device.
void SetDefaultWaveDeviceFactory(TWaveDeviceFactory factory) {
  std::lock_guard lock(FactoryMutex());
  FactorySlot() = std::move(factory);
}

TWaveDeviceFactory DefaultWaveDeviceFactory() {
  std::lock_guard lock(FactoryMutex());
  if (FactorySlot()) return FactorySlot();
  return &CreateNullWaveDevice;
}
