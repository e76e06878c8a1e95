#pragma once
// "Tools" -> "Poll Art-Net nodes": one ArtPoll to the broadcast address of
// the network interface the boxes are found through, and only when the
// operator asks (the program sends none of its own accord). The nodes'
// ArtPollReplies, heard by the Art-Net receiver for about three seconds,
// name their Art-Net sources in the universe overview; the status bar and
// the log say how many nodes replied. Without a chosen interface nothing is
// sent: the operator is asked to choose one.
#include <QString>

#include "app/MainWindowFeature.h"
#include "dmx/ObjRef.h"
#include "ethernet/ArtNetPoller.h"

class QAction;

namespace vela {

class TArtNetProtocol;

class TArtPollFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddMenuEntries() override;
  void Stop() override;

  QAction* PollAction() const { return fPollAction; }
  // Sends the poll; false (and the reason said) when it was not sent.
  bool Poll();
  const TArtNetPoller& Poller() const { return fPoller; }

 private:
  void Finished();
  void Say(const QString& Text);

  QAction* fPollAction = nullptr;
  TArtNetPoller fPoller;
  TObjRef<TArtNetProtocol> fReceiver;
};

}  // namespace vela
