#pragma once
// The computer's MIDI ports under one object, "MIDI": its input ports and its
// output ports as two collections, filled from the system's list of devices
// when the program starts and whenever the user asks ("Refresh"). A computer
// without MIDI devices has an empty "MIDI" object, which is no error.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

#include "midi/MM_Midi.h"

namespace vela {

class TMidiDevices : public TVelanetObject {
  VELA_CLASS(TMidiDevices, TVelanetObject)

  TMidiDevices();
  ~TMidiDevices() override;

  static QString DevicesName() { return QStringLiteral("MIDI"); }
  static QString InPortsName() { return QStringLiteral("MIDI In"); }
  static QString OutPortsName() { return QStringLiteral("MIDI Out"); }
  // Named "MIDI", holding its two empty collections.
  static TMidiDevices* Create();

  TMidiInPorts* InPorts() const;
  TMidiOutPorts* OutPorts() const;

  // Lists the system's devices. A device already known keeps its port (with
  // the number the system gives it now), a new device gets a port, and a
  // port whose device is gone stays, not detected.
  void Refresh();
  // Told after every refresh.
  std::function<void()> OnRefreshed;
  // Ports of devices present now.
  int DetectedInputs() const;
  int DetectedOutputs() const;

  // The timer's step: every output port takes over the time of its
  // time-code source, and once a second every port runs its alive check.
  void Tick();
  QTimer& Timer() { return fTimer; }
  // Ticks this often while some output port follows a time-code source, else
  // once a second.
  static constexpr int kFollowIntervalMs = 40;
  static constexpr int kIdleIntervalMs = 1000;

  // On a click: "Refresh".
  void AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                    TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                    TVelaObject* ParamObj) override;
  void RefreshClick(TVelaMenuItem* Sender);
  // The two collections stay: they cannot be deleted.
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;

 private:
  QTimer fTimer;
  QElapsedTimer fSinceAliveCheck;
};

}  // namespace vela
