/*
 * Keeps one process-wide storage pointer, set by SetDeviceSettings and read back by
 * DeviceSettings.
 */
#include "dmx/DeviceSettings.h"

namespace vela {

namespace {
TVelaStorage* gDeviceSettings = nullptr;
}  // namespace

TVelaStorage* DeviceSettings() { return gDeviceSettings; }
void SetDeviceSettings(TVelaStorage* Storage) { gDeviceSettings = Storage; }

}  // namespace vela
