#include "boxsetup/EtherOutputEditor.h"

#include <QWidget>

#include "browser/Browser.h"
#include "browser/SubListPropsFrm.h"
#include "dmx/DmxArea.h"
#include "ethernet/DmxEther.h"

namespace vela {

namespace {

// The lists of the frame's object: the in blocks of a wrapper and the out
// blocks of its protocol object.
void ShowLists(TPropsFrame* Sender) {
  auto* frame = static_cast<TSubListPropsFrame*>(Sender);
  TVelaObject* obj = frame->Myobject();
  auto* wrapper =
      obj && obj->InheritsFrom(TEtherOutputProtocol::StaticClass()) ? static_cast<TEtherOutputProtocol*>(obj) : nullptr;
  // A frame that let go of its wrapper (deleted, or another object bound)
  // shows none of its lists any more.
  frame->OutputBrowser->SetRootObject(wrapper ? wrapper->InBlocks() : nullptr);
  TDmxEtherProtocol* protocol = wrapper ? wrapper->RefObject() : nullptr;
  frame->InputBrowser->SetRootObject(protocol ? protocol->OutBlocks() : nullptr);
}

}  // namespace

TSubListPropsFrame* NewEtherOutputEditor(QWidget* Owner) {
  auto* frame = new TSubListPropsFrame(Owner);
  frame->OnMyobjectChanged = ShowLists;
  return frame;
}

void RegisterEtherOutputEditor() {
  RegisterPropsFrameClass(TSubListPropsFrame::FrameClassInfo());
  EtherOutputEditorClass() = TSubListPropsFrame::FrameClassInfo();
  EtherOutputEditorHook() = [](QObject* Owner) -> QObject* {
    return NewEtherOutputEditor(qobject_cast<QWidget*>(Owner));
  };
}

void UnregisterEtherOutputEditor() {
  EtherOutputEditorClass() = nullptr;
  EtherOutputEditorHook() = nullptr;
}

}  // namespace vela
