/*
 * Backs the on-screen registry with two sorted views and wraps the status-list calls. Items are
 * appended with Add. Finish then orders them by object pointer and builds an index array of the
 * items that have a source, ordered by source. ItemsOf and ForEachOfSource binary-search these two
 * orders, so Finish must run after the last Add and before any lookup. The status functions
 * forward to the status list when the framework has it and trace and swallow any exception it
 * raises. Without the list they do nothing, report no list and name no source.
 */
#include "browser/VisibleRegistry.h"

#include <algorithm>
#include <functional>

#include "framework/velaobject.h"
#include "platform/Messages.h"

// The status list is a separate part of the framework; the browser works
// (without status deliveries) where it is not built in.
#if __has_include("framework/StatusList.h")
#include "framework/RealTime.h"
#include "framework/StatusList.h"
#include "platform/LogCategories.h"
#define VELA_HAS_STATUS_LIST 1
#else
#define VELA_HAS_STATUS_LIST 0
#endif

namespace vela {

void TVisibleColl::Clear() {
  fItems.clear();
  fBySource.clear();
}

void TVisibleColl::Finish() {
  // The stable sort keeps the Add order among several items of one object, so ItemsOf returns them
  // in that order. std::less gives a total order on pointers, which plain < does not promise for
  // unrelated objects.
  std::stable_sort(fItems.begin(), fItems.end(), [](const TVisibleItem& a, const TVisibleItem& b) {
    return std::less<const void*>()(a.RefObject, b.RefObject);
  });
  // Rebuilt from scratch because sorting fItems moved the items, which makes earlier indexes
  // stale.
  fBySource.clear();
  for (int i = 0; i < Count(); ++i)
    if (fItems[i].Source) fBySource.push_back(i);
  // Items with a null source were left out above, so a lookup of a null Source never matches.
  std::stable_sort(fBySource.begin(), fBySource.end(),
                   [this](int a, int b) { return std::less<const void*>()(fItems[a].Source, fItems[b].Source); });
}

namespace {
// equal_range compares in both directions, item against pointer and pointer against item, so both
// overloads are needed.
struct TByObject {
  bool operator()(const TVisibleItem& a, const TVelaObject* b) const {
    return std::less<const void*>()(a.RefObject, b);
  }
  bool operator()(const TVelaObject* a, const TVisibleItem& b) const {
    return std::less<const void*>()(a, b.RefObject);
  }
};
}  // namespace

std::pair<const TVisibleItem*, const TVisibleItem*> TVisibleColl::ItemsOf(const TVelaObject* Obj) const {
  auto range = std::equal_range(fItems.begin(), fItems.end(), Obj, TByObject());
  if (range.first == range.second) return {nullptr, nullptr};
  // The pair is the half-open range [first, second). second is computed from first so the end
  // iterator is never dereferenced.
  return {&*range.first, &*range.first + (range.second - range.first)};
}

std::vector<int>::const_iterator TVisibleColl::FirstOfSource(const void* Source) const {
  // Finds the first index whose item's source is not below Source. ForEachOfSource then walks
  // forward while the sources still match.
  return std::lower_bound(fBySource.begin(), fBySource.end(), Source,
                          [this](int i, const void* s) { return std::less<const void*>()(fItems[i].Source, s); });
}

TVelaObject* RealTimeOf(TVelaObject* Obj) {
  if (!Obj) return nullptr;
  // If GetSRtl throws, the exception is traced and turned into a null result, so callers only need
  // to test for null.
  try {
    return Obj->GetSRtl();
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    return nullptr;
  }
}

#if VELA_HAS_STATUS_LIST

bool StatusListAvailable() { return TheStatusList() != nullptr; }

void StatusAddListener(TVelaObject* Source, TMessageReceiver* Listener, TStBits Status, TDtBits Data) {
  TStatuslist* list = TheStatusList();
  // A missing list, a null source or a source that is not a real-time object is ignored without
  // any report.
  if (!list || !Source || !Source->InheritsFrom(TRealTime::StaticClass())) return;
  try {
    list->AddStatusListener(static_cast<TRealTime*>(Source), Listener, Data, Status);
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
  }
}

void StatusRemoveListener(TMessageReceiver* Listener, bool DeliverFirst) {
  if (TStatuslist* list = TheStatusList()) {
    try {
      list->RemoveStatusListener(Listener, DeliverFirst);
    } catch (...) {
      TraceSwallowed(lcBrowser(), __func__);
    }
  }
}

const void* StatusSourceOf(const TMessage& Message) { return StatusMessageSource(Message); }

#else

// Without the status list every status call does nothing, and no message counts as a status
// delivery.
bool StatusListAvailable() { return false; }
void StatusAddListener(TVelaObject*, TMessageReceiver*, TStBits, TDtBits) {}
void StatusRemoveListener(TMessageReceiver*, bool) {}
const void* StatusSourceOf(const TMessage&) { return nullptr; }

#endif

}  // namespace vela
