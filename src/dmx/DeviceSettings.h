#pragma once
// The key-value storage in which device objects keep their registry values
// (the settings that outlive a run, such as the DMX pool's output switch).
// The application installs it at start-up; without it nothing is kept.
namespace vela {

class TVelaStorage;

// Not owned; null when none is installed.
TVelaStorage* DeviceSettings();
void SetDeviceSettings(TVelaStorage* Storage);

}  // namespace vela
