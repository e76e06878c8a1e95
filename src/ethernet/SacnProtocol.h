#pragma once
// The Streaming ACN protocol object ("Streaming ACN"): UDP sockets on port
// 5568 that join the multicast group of each universe asked for, and only
// those (the sources' discovery lists and the operator say which; never a
// scan). A socket holds at most 20 memberships, the default limit of Linux
// (igmp_max_memberships), so more universes take more sockets; a membership
// the system refuses is reported. An out block takes the universe in its net
// universe (1..63999, group 0). Nothing is sent.
#include <array>
#include <map>

#include "ethernet/E131Packets.h"
#include "ethernet/EtherReceiver.h"

namespace vela {

constexpr uint32_t kSacnProtocolType = kStreamingAcnType;
constexpr int kMaxMembershipsPerSocket = 20;

constexpr uint32_t SPF_Version = EPF_Version;

// The form of the standard the protocol speaks.
enum TSacnVersion : uint8_t { SV_E131 = 0, SV_Draft = 1 };
// "E1.31" (the 2009 and 2016 forms), "E1.31-Draft"; "??" for other values.
QString SacnVersionText(int Version);

class TSacnProtocol : public TDmxEtherReceiver {
  VELA_CLASS(TSacnProtocol, TDmxEtherReceiver)

  TSacnProtocol();

  static QString ProtocolName() { return QStringLiteral("Streaming ACN"); }
  static TSacnProtocol* Create(const TEtherReceiveOptions& Options = {});

  // Received packets are read in the E1.31 form whatever the version says:
  // the draft form is not decoded.
  uint8_t Version() const { return fVersion; }
  void SetVersion(uint8_t Value);

  void HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) override;
  uint64_t Drops(TE131Drop Reason) const { return fDrops[static_cast<size_t>(Reason)]; }

  // The socket that holds the membership of a universe, or -1.
  int SocketOfUniverse(uint16_t Universe) const;
  // The universes whose membership the system refused, ascending.
  std::vector<uint16_t> RefusedUniverses() const;

  bool IsUniverse(uint16_t Universe) const override {
    return Universe >= kSacnMinUniverse && Universe <= kSacnMaxUniverse;
  }
  std::optional<uint16_t> UniverseOfBlock(const TDmxBlock& Block) const override;
  // Group 0 only, universes 1..63999 as they are counted.
  bool ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) override;
  int DefaultNetUniverse(bool /*IsInput*/, int Index) override { return Index + 1; }
  void InitObject() override;
  bool GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  QString FC(TSFieldKind AFkind, uint32_t AFid, int index, int32_t& DataId) override;
  void Storedata(TSWriter& Writer) override;
  void Loaddata(TSReader& Reader) override;
  void LoadFromRegistry(TVelaStorage& Key) override;
  void StoreToRegistry(TVelaStorage& Key) override;

 protected:
  uint16_t DefaultPort() const override { return kSacnPort; }
  bool JoinUniverse(uint16_t Universe) override;
  void LeaveUniverse(uint16_t Universe) override;
  void SocketsClosed() override;

 private:
  bool JoinOn(size_t SocketIndex, uint16_t Universe, QString& Error);
  void Drop(TE131Drop Reason, std::span<const uint8_t> Datagram, uint32_t SourceIp);

  uint8_t fVersion = SV_E131;
  // Universe -> index of the socket holding its membership; and how many each socket holds.
  std::map<uint16_t, size_t> fMemberships;
  std::vector<int> fMembershipCount;
  std::map<uint16_t, QString> fRefused;
  std::array<uint64_t, kE131DropCount> fDrops{};
};

}  // namespace vela
