// The MIDI system over RtMidi. The library reports failures through an error
// callback here (it would otherwise print them and throw); a failure becomes
// an empty device list or the open result code.
#include <RtMidi.h>

#include <QFileInfo>
#include <string>

#include "platform/Midi.h"

namespace vela {

namespace {

const std::string kClientName = "Vela Device Browser";

RtMidi::Api SystemApi() {
#if defined(__linux__)
  // The ALSA sequencer; the JACK client of the library fails badly when no
  // JACK server runs, and JACK users bridge their ports into ALSA anyway.
  return RtMidi::LINUX_ALSA;
#else
  return RtMidi::UNSPECIFIED;
#endif
}

bool SystemOffersMidi() {
#if defined(__linux__)
  // Without the sequencer device every attempt would only print its failure.
  return QFileInfo::exists(QStringLiteral("/dev/snd/seq"));
#else
  return true;
#endif
}

// The first failure the library reported since the last Clear.
struct TErrorRecord {
  bool Failed = false;
  RtMidiError::Type Type = RtMidiError::UNSPECIFIED;
  void Clear() { Failed = false; }
};

void RecordError(RtMidiError::Type Type, const std::string&, void* User) {
  if (Type == RtMidiError::WARNING || Type == RtMidiError::DEBUG_WARNING) return;
  auto* record = static_cast<TErrorRecord*>(User);
  if (record->Failed) return;
  record->Failed = true;
  record->Type = Type;
}

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

int32_t CodeOf(RtMidiError::Type Type) {
  switch (Type) {
    case RtMidiError::INVALID_DEVICE:
    case RtMidiError::NO_DEVICES_FOUND: return MIDIERR_BadDeviceId;
    case RtMidiError::MEMORY_ERROR: return MIDIERR_NoMem;
    case RtMidiError::INVALID_PARAMETER:
    case RtMidiError::INVALID_USE: return MIDIERR_InvalidParam;
    default: return MIDIERR_NotAble;
  }
}

// A client of the library with its failures going to Errors; null when the
// system has none to give (the code in Result).
template <class T>
std::unique_ptr<T> MakeClient(TErrorRecord& Errors, int32_t& Result) {
  if (!SystemOffersMidi()) {
    Result = MIDIERR_NotAble;
    return nullptr;
  }
  try {
    auto client = std::make_unique<T>(SystemApi(), kClientName);
    client->setErrorCallback(&RecordError, &Errors);
    return client;
  } catch (const RtMidiError& e) {
    Result = CodeOf(e.getType());
    return nullptr;
  }
}

QString PortName(RtMidi& Client, unsigned Number) { return QString::fromStdString(Client.getPortName(Number)); }

template <class T>
std::vector<TMidiDeviceInfo> ListDevices() {
  TErrorRecord errors;
  int32_t result = MIDIERR_None;
  std::unique_ptr<T> client = MakeClient<T>(errors, result);
  std::vector<TMidiDeviceInfo> devices;
  if (!client) return devices;
  try {
    const unsigned count = client->getPortCount();
    for (unsigned i = 0; i < count; ++i) devices.push_back({static_cast<int>(i), PortName(*client, i)});
  } catch (const RtMidiError&) {
    devices.clear();
  }
  return devices;
}

// The number under which Device is listed now; -1 when it is gone.
int CurrentNumber(RtMidi& Client, const TMidiDeviceInfo& Device) {
  const unsigned count = Client.getPortCount();
  const bool inRange = Device.Id >= 0 && static_cast<unsigned>(Device.Id) < count;
  if (inRange && (Device.Name.isEmpty() || PortName(Client, static_cast<unsigned>(Device.Id)) == Device.Name))
    return Device.Id;
  if (Device.Name.isEmpty()) return -1;
  for (unsigned i = 0; i < count; ++i)
    if (PortName(Client, i) == Device.Name) return static_cast<int>(i);
  return -1;
}

class TRtMidiOutput : public IMidiOutput {
 public:
  bool Send(std::span<const uint8_t> Message) override {
    if (Message.empty()) return false;
    fErrors.Clear();
    try {
      fOut->sendMessage(Message.data(), Message.size());
    } catch (const RtMidiError&) {
      return false;
    }
    return !fErrors.Failed;
  }

  TErrorRecord fErrors;
  std::unique_ptr<RtMidiOut> fOut;
};

class TRtMidiInput : public IMidiInput {
 public:
  explicit TRtMidiInput(TMidiReceiver Receiver) : fReceiver(std::move(Receiver)) {}
  // The library's input thread is stopped and joined before the receiver goes.
  ~TRtMidiInput() override { fIn.reset(); }

  static void OnMessage(double, std::vector<unsigned char>* Message, void* User) {
    if (!Message || Message->empty()) return;
    static_cast<TRtMidiInput*>(User)->fReceiver(std::span<const uint8_t>(Message->data(), Message->size()));
  }

  TMidiReceiver fReceiver;
  TErrorRecord fErrors;
  std::unique_ptr<RtMidiIn> fIn;
};

class TRtMidiSystem : public IMidiSystem {
 public:
  std::vector<TMidiDeviceInfo> Inputs() override { return ListDevices<RtMidiIn>(); }
  std::vector<TMidiDeviceInfo> Outputs() override { return ListDevices<RtMidiOut>(); }

  QString Unavailable() override {
    if (!SystemOffersMidi()) return QStringLiteral("no ALSA sequencer (/dev/snd/seq) on this computer");
    TErrorRecord errors;
    int32_t result = MIDIERR_None;
    if (!MakeClient<RtMidiIn>(errors, result)) return QStringLiteral("the MIDI system does not answer");
    return QString();
  }

  std::unique_ptr<IMidiOutput> OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) override {
    Result = MIDIERR_None;
    auto output = std::make_unique<TRtMidiOutput>();
    output->fOut = MakeClient<RtMidiOut>(output->fErrors, Result);
    if (!output->fOut) return nullptr;
    try {
      const int number = CurrentNumber(*output->fOut, Device);
      if (number < 0) {
        Result = MIDIERR_BadDeviceId;
        return nullptr;
      }
      output->fErrors.Clear();
      output->fOut->openPort(static_cast<unsigned>(number), kClientName);
    } catch (const RtMidiError& e) {
      Result = CodeOf(e.getType());
      return nullptr;
    }
    if (output->fErrors.Failed || !output->fOut->isPortOpen()) {
      Result = output->fErrors.Failed ? CodeOf(output->fErrors.Type) : MIDIERR_NotAble;
      return nullptr;
    }
    return output;
  }

  std::unique_ptr<IMidiInput> OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
                                        int32_t& Result) override {
    Result = MIDIERR_None;
    auto input = std::make_unique<TRtMidiInput>(std::move(Receiver));
    input->fIn = MakeClient<RtMidiIn>(input->fErrors, Result);
    if (!input->fIn) return nullptr;
    try {
      const int number = CurrentNumber(*input->fIn, Device);
      if (number < 0) {
        Result = MIDIERR_BadDeviceId;
        return nullptr;
      }
      // System exclusive and time code (quarter frames) are wanted; active
      // sensing is not.
      input->fIn->ignoreTypes(false, false, true);
      input->fIn->setCallback(&TRtMidiInput::OnMessage, input.get());
      input->fErrors.Clear();
      input->fIn->openPort(static_cast<unsigned>(number), kClientName);
    } catch (const RtMidiError& e) {
      Result = CodeOf(e.getType());
      return nullptr;
    }
    if (input->fErrors.Failed || !input->fIn->isPortOpen()) {
      Result = input->fErrors.Failed ? CodeOf(input->fErrors.Type) : MIDIERR_NotAble;
      return nullptr;
    }
    // From now on the library may report from its input thread; nothing
    // reads the record any more.
    input->fIn->setErrorCallback(&IgnoreError, nullptr);
    return input;
  }
};

}  // namespace

std::shared_ptr<IMidiSystem> CreateRtMidiSystem() { return std::make_shared<TRtMidiSystem>(); }

}  // namespace vela
