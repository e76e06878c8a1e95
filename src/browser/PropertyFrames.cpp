// Start-up registration of the property frame classes of this library and
// of the editor class hook of the framework.
#include "browser/AllPropsFrame.h"
#include "browser/InpSources.h"
#include "browser/ObjectHeader.h"
#include "browser/OnePropFrame.h"
#include "browser/PropertiesFrame.h"
#include "browser/SubListPropsFrm.h"
#include "framework/FrameworkHooks.h"

namespace vela {

void RegisterPropertyFrames() {
  for (const TPropsFrameClass* cls :
       {TPropsFrame::FrameClassInfo(), TOnePropFrm::FrameClassInfo(), TallPropsFrm::FrameClassInfo(),
        TSubListPropsFrame::FrameClassInfo(), TSourceFrame::FrameClassInfo(), TObjectBrowserHeader::FrameClassInfo()})
    RegisterPropsFrameClass(cls);
  // An editor class answered by an object is a frame class record.
  FrameworkHooks().CreateParamEditor = [](const void* EditorClass, QObject* Owner) -> QObject* {
    const auto* cls = static_cast<const TPropsFrameClass*>(EditorClass);
    return cls && cls->Create ? cls->Create(qobject_cast<QWidget*>(Owner)) : nullptr;
  };
  DefaultPropertyFrameClass() = TallPropsFrm::FrameClassInfo();
}

}  // namespace vela
