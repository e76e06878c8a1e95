#pragma once
#include <QString>

namespace vela {

// The "ProductVersion" of the executable's version record: the CMake project
// version compiled in. Empty when the build carries no version.
QString ProductVersion();
// The program's name as people read it: "Vela Device Browser". Not set as
// the application's display name, which desktops would add to every title.
QString ApplicationTitle();

}  // namespace vela
