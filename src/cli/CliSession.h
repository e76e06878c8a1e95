#pragma once
// One run of velactl: the box manager on the chosen interface, the file of
// WAN boxes, waits that run the event loop, and finding the box an operand
// names.
#include <QTextStream>
#include <functional>
#include <vector>

#include "cli/CliOptions.h"
#include "tyx/TyxBoxes.h"

namespace vela {
class TArtNetProtocol;
class TSacnProtocol;
}  // namespace vela

namespace vela::cli {

// The boxes Selector names: by full MAC ("00:50:C2:10:00:01", also with "-"
// or without separators), short MAC ("10:00:01"), IP address or name (exact,
// else ignoring case).
std::vector<TCustomTyxBox*> MatchBoxes(const TTyxBoxes& Boxes, const QString& Selector);
// Whether Selector names a box by its MAC (it cannot name two boxes then).
bool IsMacSelector(const QString& Selector);
// The box with exactly this MAC, or null.
TCustomTyxBox* BoxWithMac(const TTyxBoxes& Boxes, const TEmac& Mac);

class TCliSession {
 public:
  TCliSession(const TCliOptions& Options, QTextStream& Out, QTextStream& Err);
  ~TCliSession();
  TCliSession(const TCliSession&) = delete;
  TCliSession& operator=(const TCliSession&) = delete;

  // Opens the sockets and reads the WAN boxes; false (the reason on Err) when
  // the network cannot be started.
  bool Start();
  TTyxBoxes& Boxes() { return *fBoxes; }
  // The commands that watch DMX (universes, levels) also get the DMX pool and
  // the Art-Net and sACN receivers (they only listen); null for the others.
  TArtNetProtocol* ArtNet() const { return fArtNet; }
  TSacnProtocol* Sacn() const { return fSacn; }
  const TCliOptions& Options() const { return fOptions; }
  QTextStream& Out() { return fOut; }
  QTextStream& Err() { return fErr; }

  // Runs the event loop until Done holds, Ms pass or a stop is requested; Done's answer.
  bool WaitUntil(const std::function<bool()>& Done, int Ms);
  // Runs the event loop for Ms (or until a stop is requested).
  void Listen(int Ms);
  int WaitMs() const { return static_cast<int>(fOptions.WaitSeconds * 1000); }
  int TimeoutMs() const { return static_cast<int>(fOptions.TimeoutSeconds * 1000); }

  // Listens (up to --wait) until Selector names one box that has reported its
  // setup (any box with AnyBox). A name or address is given a full report
  // round first, so that two boxes with it are noticed. Null, with the
  // reason on Err, when no box or more than one answers to it.
  TCustomTyxBox* WaitForBox(const QString& Selector, bool AnyBox = false);
  // The same for a full box; an uninitialised one is refused with the reason.
  TTyxBox* WaitForFullBox(const QString& Selector);

 private:
  TCliOptions fOptions;
  QTextStream& fOut;
  QTextStream& fErr;
  bool StartReceivers();

  TTyxBoxes* fBoxes;
  TArtNetProtocol* fArtNet = nullptr;
  TSacnProtocol* fSacn = nullptr;
};

// How a box is named in messages: "Stage left" (00:50:C2:10:00:01, 127.0.0.10).
QString BoxLabel(TCustomTyxBox& Box);

}  // namespace vela::cli
