#pragma once
// The property editor of an Ethernet output wrapper: the two-list frame
// (TSubListPropsFrame) with the wrapper's in blocks in its "Output" list and
// the out blocks of the wrapper's protocol object in its "Input" list.

class QWidget;

namespace vela {

class TSubListPropsFrame;

// Lends the frame to the wrappers (their editor class and the routine that
// makes it); the application calls it at start-up. Idempotent.
void RegisterEtherOutputEditor();
void UnregisterEtherOutputEditor();

// A two-list frame owned by Owner that shows the lists of the wrapper it is
// bound to; bound to anything else, or to nothing, its lists are empty.
TSubListPropsFrame* NewEtherOutputEditor(QWidget* Owner);

}  // namespace vela
