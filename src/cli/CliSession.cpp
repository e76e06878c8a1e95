/*
 * Holds one velactl run. The session owns the box list and, for the DMX-watching commands, Art-Net
 * and sACN receivers. It offers event-loop waits that poll a condition every 20 ms. MatchBoxes
 * resolves an operand by full MAC, short MAC, IP and then name. WaitForBox combines the two,
 * listening until the operand names exactly one ready box or --wait runs out. Start must succeed
 * before any wait is useful, since it opens the sockets the loop listens on.
 */
#include "cli/CliSession.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include "cli/StopRequest.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/SacnProtocol.h"

namespace vela::cli {

namespace {

// One report round of the boxes (they report once a second), and a margin.
constexpr int kReportRoundMs = 1200;

// Exactly three colon-separated hex pairs, such as "10:00:01". They are compared with the box's
// MacName ignoring case.
bool IsShortMac(const QString& Text) {
  static const QRegularExpression kShort(QStringLiteral("^[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}$"));
  return kShort.match(Text.trimmed()).hasMatch();
}

}  // namespace

bool IsMacSelector(const QString& Selector) { return ParseMac(Selector).has_value(); }

// Only detected boxes count, so an entry that has not answered is never returned.
TCustomTyxBox* BoxWithMac(const TTyxBoxes& Boxes, const TEmac& Mac) {
  for (int i = 0; i < Boxes.BoxCount(); ++i)
    if (TCustomTyxBox* box = Boxes.BoxAt(i); box && box->IsDetected() && box->BoxMac() == Mac) return box;
  return nullptr;
}

// The tries run in a fixed order. A full MAC returns even when nothing matched. A short MAC falls
// through to IP and name when no detected box has it. An IP returns without trying names and does
// not require detection. Names are matched exactly first, and case is ignored only if no exact
// match exists.
std::vector<TCustomTyxBox*> MatchBoxes(const TTyxBoxes& Boxes, const QString& Selector) {
  std::vector<TCustomTyxBox*> found;
  auto collect = [&](const std::function<bool(TCustomTyxBox&)>& Match) {
    for (int i = 0; i < Boxes.BoxCount(); ++i)
      if (TCustomTyxBox* box = Boxes.BoxAt(i); box && Match(*box)) found.push_back(box);
  };
  const QString text = Selector.trimmed();
  if (const std::optional<TEmac> mac = ParseMac(text)) {
    collect([&](TCustomTyxBox& b) { return b.IsDetected() && b.BoxMac() == *mac; });
    return found;
  }
  if (IsShortMac(text)) {
    collect([&](TCustomTyxBox& b) { return b.IsDetected() && b.MacName().compare(text, Qt::CaseInsensitive) == 0; });
    if (!found.empty()) return found;
  }
  if (const std::optional<uint32_t> ip = ParseIpv4(text)) {
    collect([&](TCustomTyxBox& b) { return b.IP() == *ip; });
    return found;
  }
  collect([&](TCustomTyxBox& b) { return b.Name() == text; });
  if (found.empty()) collect([&](TCustomTyxBox& b) { return b.Name().compare(text, Qt::CaseInsensitive) == 0; });
  return found;
}

QString BoxLabel(TCustomTyxBox& Box) {
  return QStringLiteral("\"%1\" (%2, %3)").arg(Box.Name(), Box.MacText(), Box.IpStr());
}

// The box list is created here and freed in the destructor. The receivers are created later, in
// StartReceivers.
TCliSession::TCliSession(const TCliOptions& Options, QTextStream& Out, QTextStream& Err)
    : fOptions(Options), fOut(Out), fErr(Err), fBoxes(TTyxBoxes::Create(false)) {}

// The receivers are freed before the box list. Both stay null unless StartReceivers ran.
TCliSession::~TCliSession() {
  if (fArtNet) FreeObj(fArtNet);
  if (fSacn) FreeObj(fSacn);
  FreeObj(fBoxes);
}

// Only universes and levels start the DMX pool and the receivers.
bool TCliSession::Start() {
  // velactl never sends DMX; only the commands that show it listen for it
  // (the pool and the receivers), the others open no DMX socket at all.
  const bool watchesDmx = fOptions.Command == QLatin1String("universes") || fOptions.Command == QLatin1String("levels");
  TTyxNetOptions net = fOptions.Net;
  net.StartPool = watchesDmx;
  fBoxes->SetNetOptions(net);
  if (!fBoxes->StartNet()) {
    fErr << "velactl: " << fBoxes->Name() << ": " << fBoxes->OpenErrorText() << Qt::endl;
    return false;
  }
  // The WAN boxes from the file (empty selects the default beside the program) are loaded after
  // the sockets are open.
  fBoxes->LoadPredefined(fOptions.BoxesFile, QStringLiteral("WanBoxes"));
  return !watchesDmx || StartReceivers();
}

bool TCliSession::StartReceivers() {
  TEtherReceiveOptions options;
  if (!fOptions.Net.Interface.isEmpty()) {
    QString error;
    options.Interface = FindNetInterface(fOptions.Net.Interface, &error);
  }
  options.Port = fOptions.ArtNetPort;
  fArtNet = TArtNetProtocol::Create(options);
  options.Port = fOptions.SacnPort;
  fSacn = TSacnProtocol::Create(options);
  // Both receivers are created before either is started. If one fails to start, both are still
  // freed by the destructor.
  for (TDmxEtherReceiver* receiver :
       {static_cast<TDmxEtherReceiver*>(fArtNet), static_cast<TDmxEtherReceiver*>(fSacn)}) {
    if (!receiver->DoStartNet()) {
      fErr << "velactl: " << receiver->NodeText() << ": " << receiver->NetErrorText() << Qt::endl;
      return false;
    }
  }
  return true;
}

// Done is tested first, so no loop runs when it already holds. Otherwise the loop quits on Done,
// on the deadline or on a stop request, checked every 20 ms. The result is Done's final answer, so
// a timeout or a stop gives false unless Done became true.
bool TCliSession::WaitUntil(const std::function<bool()>& Done, int Ms) {
  if (Done()) return true;
  QDeadlineTimer deadline(Ms);
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (Done() || deadline.hasExpired() || StopRequested()) loop.quit();
  });
  tick.start();
  loop.exec();
  return Done();
}

void TCliSession::Listen(int Ms) {
  WaitUntil([] { return false; }, Ms);
}

TCustomTyxBox* TCliSession::WaitForBox(const QString& Selector, bool AnyBox) {
  // A MAC cannot name two boxes, so it needs no round. A name or IP must wait kReportRoundMs from
  // the start so that a second box using it can report. With --wait 2, a name therefore resolves
  // no sooner than 1.2 s.
  QDeadlineTimer round(IsMacSelector(Selector) ? 0 : kReportRoundMs);
  // Full boxes count as ready once their setup has arrived, unless AnyBox is set. Other boxes only
  // need to be alive.
  auto ready = [&](const TCustomTyxBox* box) {
    if (AnyBox || !box->InheritsFrom(TTyxBox::StaticClass())) return box->Alive();
    return static_cast<const TTyxBox*>(box)->SetupReceived;
  };
  // Two or more matches end the wait at once, and the error is reported below. One match ends it
  // only when it is ready and the round is over.
  auto settled = [&] {
    const std::vector<TCustomTyxBox*> boxes = MatchBoxes(*fBoxes, Selector);
    if (boxes.size() > 1) return true;
    return boxes.size() == 1 && ready(boxes.front()) && round.hasExpired();
  };
  WaitUntil(settled, std::max(WaitMs(), 1));
  const std::vector<TCustomTyxBox*> boxes = MatchBoxes(*fBoxes, Selector);
  if (boxes.empty()) {
    fErr << "velactl: no box \"" << Selector << "\" was heard within " << fOptions.WaitSeconds << " s" << Qt::endl;
    return nullptr;
  }
  if (boxes.size() > 1) {
    fErr << "velactl: \"" << Selector << "\" names " << boxes.size() << " boxes:";
    for (TCustomTyxBox* box : boxes) fErr << " " << BoxLabel(*box);
    fErr << "; name one by its MAC" << Qt::endl;
    return nullptr;
  }
  // The single match was heard, but its setup did not arrive before --wait ran out.
  if (!ready(boxes.front())) {
    fErr << "velactl: box " << BoxLabel(*boxes.front()) << " has not reported its setup within " << fOptions.WaitSeconds
         << " s" << Qt::endl;
    return nullptr;
  }
  return boxes.front();
}

// A box not of the full class is the uninitialised kind. It is refused with a hint to run set-ip.
TTyxBox* TCliSession::WaitForFullBox(const QString& Selector) {
  TCustomTyxBox* box = WaitForBox(Selector);
  if (!box) return nullptr;
  if (!box->InheritsFrom(TTyxBox::StaticClass())) {
    fErr << "velactl: box " << BoxLabel(*box) << " is uninitialised: give it IP settings first (velactl set-ip)"
         << Qt::endl;
    return nullptr;
  }
  return static_cast<TTyxBox*>(box);
}

}  // namespace vela::cli
