#pragma once
// Hands MIDI messages from the driver's thread to the thread that owns the
// inbox (the GUI thread). The driver's thread only appends a copy of each
// message to a queue under a short lock and, for the first message waiting,
// asks the owner's event loop to drain; the owner applies the messages in
// order of arrival. So nothing but the queue is ever touched off the owner's
// thread.
#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/Midi.h"

namespace vela {

class TMidiInbox : public QObject {
  Q_OBJECT

 public:
  using THandler = std::function<void(std::span<const uint8_t> Message)>;
  // More than this many messages waiting: the newest are dropped (a device
  // flooding a stalled program must not eat its memory).
  static constexpr size_t kMaxWaiting = 4096;

  // Handler runs on the owner's thread. The inbox starts closed.
  explicit TMidiInbox(THandler Handler, QObject* Parent = nullptr);
  ~TMidiInbox() override;

  // Takes messages from now on.
  void Open();
  // Drops what waits and takes nothing more until opened again (the port is
  // closing, or the program is).
  void Close();
  bool IsOpen() const;

  // Any thread: queues a copy of Message (nothing while closed or full).
  void Push(std::span<const uint8_t> Message);
  // A receiver for IMidiSystem::OpenInput that pushes here.
  TMidiReceiver Receiver();

  // Owner's thread: applies every message waiting now. The handler may close
  // or even destroy the inbox; the rest of that batch is then dropped.
  void Drain();

  size_t Waiting() const;
  // Messages dropped because the queue was full.
  uint64_t Dropped() const;

 private:
  THandler fHandler;
  mutable std::mutex fLock;
  std::vector<std::vector<uint8_t>> fWaiting;
  bool fOpen = false;
  bool fDrainAsked = false;
  uint64_t fDropped = 0;
};

}  // namespace vela
