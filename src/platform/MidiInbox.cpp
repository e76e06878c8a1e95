/*
 * Queues MIDI messages from the driver's thread under fLock and applies them on the owner's
 * thread. Push asks for a drain only when none is pending, so a burst of messages costs one queued
 * call. Drain swaps the whole queue out under the lock and then calls the handler without holding
 * it.
 */
#include "platform/MidiInbox.h"

#include <QMetaObject>
#include <QPointer>

namespace vela {

TMidiInbox::TMidiInbox(THandler Handler, QObject* Parent) : QObject(Parent), fHandler(std::move(Handler)) {}

TMidiInbox::~TMidiInbox() = default;

void TMidiInbox::Open() {
  std::lock_guard lock(fLock);
  fOpen = true;
}

void TMidiInbox::Close() {
  std::lock_guard lock(fLock);
  fOpen = false;
  // A drain already queued then finds an empty batch.
  fWaiting.clear();
}

bool TMidiInbox::IsOpen() const {
  std::lock_guard lock(fLock);
  return fOpen;
}

void TMidiInbox::Push(std::span<const uint8_t> Message) {
  if (Message.empty()) return;
  bool ask = false;
  {
    std::lock_guard lock(fLock);
    if (!fOpen) return;
    // Once kMaxWaiting messages wait, each newer one is refused and counted.
    if (fWaiting.size() >= kMaxWaiting) {
      ++fDropped;
      return;
    }
    fWaiting.emplace_back(Message.begin(), Message.end());
    ask = !fDrainAsked;
    fDrainAsked = true;
  }
  // Posted to the owner's thread; thread-safe while the inbox lives, which
  // the input's closing guarantees (it returns only when the driver stopped
  // calling).
  if (ask) QMetaObject::invokeMethod(this, &TMidiInbox::Drain, Qt::QueuedConnection);
}

TMidiReceiver TMidiInbox::Receiver() {
  return [this](std::span<const uint8_t> Message) { Push(Message); };
}

void TMidiInbox::Drain() {
  std::vector<std::vector<uint8_t>> batch;
  {
    std::lock_guard lock(fLock);
    batch.swap(fWaiting);
    fDrainAsked = false;
  }
  // The handler may destroy the inbox. The QPointer notices that, and IsOpen notices a Close; both
  // stop the batch. The handler is copied so that it outlives its own call.
  const QPointer<TMidiInbox> alive(this);
  const THandler handler = fHandler;
  for (const auto& message : batch) {
    if (!alive || !IsOpen()) return;
    if (handler) handler(message);
  }
}

size_t TMidiInbox::Waiting() const {
  std::lock_guard lock(fLock);
  return fWaiting.size();
}

uint64_t TMidiInbox::Dropped() const {
  std::lock_guard lock(fLock);
  return fDropped;
}

}  // namespace vela
