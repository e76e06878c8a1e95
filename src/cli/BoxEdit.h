#pragma once
// Changes to one box, gathered, checked and sent as the box list would send
// them: port changes through the box's own port operations (its limits, its
// pending setup, one setup command for the whole box), then the name, LEDs,
// web flag and IP settings as their own commands. Afterwards it tells whether
// the box's reports confirm every value asked for.
#include <QString>
#include <optional>
#include <vector>

#include "tyx/TyxBoxSettings.h"
#include "tyx/TyxBoxes.h"

namespace vela::cli {

// "on", "off" and their kin (1/0, yes/no, true/false, enabled/disabled).
std::optional<bool> ParseOnOff(const QString& Text);

class TBoxEdit {
 public:
  // Holds the box's port setup until Send or the end of the edit.
  TBoxEdit(TTyxBoxes& Boxes, TCustomTyxBox& Box);
  ~TBoxEdit();
  TBoxEdit(const TBoxEdit&) = delete;
  TBoxEdit& operator=(const TBoxEdit&) = delete;

  // A port field (see kPortFieldNames: mode, protocol, subnet, universe,
  // offset, timeout, size) from its text as the list shows it. False, with
  // the reason (naming the limit for values beyond it), when refused.
  bool SetPortField(int Port, const QString& Field, const QString& Value, QString& Reason);
  // A whole saved record for a port; refused beyond its protocol's limits.
  bool SetPortRecord(int Port, const TOnePortSetup& Setup, QString& Reason);
  // The name, trimmed; refused when longer than 31 characters or not
  // writable in the boxes' character set.
  bool SetName(const QString& Name, QString& Reason);
  void SetLeds(bool On);
  void SetWebEnabled(bool Enabled);
  // Refused for addresses that are no dotted quads, a mask that is not
  // contiguous, a DHCP setting beyond 9.
  bool SetIpSettings(const QString& Ip, const QString& Mask, int Dhcp, QString& Reason);

  // What will be sent, as differences from what the box last reported.
  TTyxFieldChanges Changes() const;
  // Sends what differs: one port setup, then name, LEDs, web flag and, last,
  // the IP settings (the box restarts with them).
  void Send();
  // Forgets the port changes without sending them.
  void Discard();

  // The values asked for that the box does not report yet; empty once the
  // box has confirmed everything (after a restart: once it is heard again).
  TTyxFieldChanges Outstanding() const;
  // The fields asked for that the box did not take: its reports kept the old
  // value after the command went out twice (the box list marks them).
  std::vector<TTyxNotTaken> NotTaken() const;
  // Every field still outstanding is one the box did not take: waiting longer changes nothing.
  bool AllOutstandingNotTaken() const;
  // Sends once more what the box has not shown and was sent only once.
  void RepeatUnconfirmed();

 private:
  // The box as the manager holds it now (reports may replace an uninitialised box).
  TCustomTyxBox* Box() const;
  TTyxBox* FullBox() const;
  bool RefusedBy(const QString& Field, int Port, const QString& Text, QString& Reason) const;

  TTyxBoxes& fBoxes;
  TEmac fMac;
  TTyxBoxSettings fBefore;  // the confirmed settings when the edit began
  std::optional<QString> fName;
  std::optional<bool> fLedsOn;
  std::optional<bool> fWebEnabled;
  struct TIp {
    uint32_t Ip, Mask;
    uint8_t Dhcp;
  };
  std::optional<TIp> fIp;
  std::vector<TOnePortSetup> fWanted;  // the pending setups when sent
  bool fHeld = false;
  bool fSent = false;
  bool fRestarting = false;
};

}  // namespace vela::cli
