#pragma once
// What assistive technology is told of the program's own windows. Tool
// windows, the general browser and the other windows built on a plain
// QWidget would otherwise be announced as an untitled filler, so a screen
// reader would not say that a window opened. Here such a widget answers with
// the window role and its title while it is a window of its own, and as Qt
// answers for any widget while it is docked or placed inside another.
namespace vela {

// Once, before the first window is asked (the tool windows and the main
// window call it when they are made).
void InstallWindowAccessibility();

}  // namespace vela
