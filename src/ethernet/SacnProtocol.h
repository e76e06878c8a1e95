#pragma once
// The Streaming ACN protocol object ("Streaming ACN"): UDP sockets on port
// 5568 that join the multicast group of each universe asked for, and only
// those (the sources' discovery lists and the operator say which; never a
// scan). A socket holds at most 20 memberships, the default limit of Linux
// (igmp_max_memberships), so more universes take more sockets; a membership
// the system refuses is reported. An out block takes the universe in its net
// universe (1..63999, group 0).
//
// What its wrapper sends goes out as E1.31 data: the standard output to the
// universe's group on the chosen interface, each target by unicast; with the
// protocol object's own CID (made once and kept in the settings), the source
// name "Vela Device Browser" and the computer's name, and its priority. A
// stream that stops ends with three packets marked as its end. Its own
// packets, heard back from the group, are not taken as a source.
#include <array>
#include <map>

#include "ethernet/E131Packets.h"
#include "ethernet/EtherReceiver.h"

namespace vela {

constexpr uint32_t kSacnProtocolType = kStreamingAcnType;
constexpr int kMaxMembershipsPerSocket = 20;

constexpr uint32_t SPF_Version = EPF_Version;
constexpr uint32_t SPF_Priority = 2;  // (FK_ByteKind, 2)
// The packets that end a stream.
constexpr int kSacnClosingPackets = 3;

// The form of the standard the protocol speaks.
enum TSacnVersion : uint8_t { SV_E131 = 0, SV_Draft = 1 };
// "E1.31" (the 2009 and 2016 forms), "E1.31-Draft"; "??" for other values.
QString SacnVersionText(int Version);

class TSacnProtocol : public TDmxEtherReceiver {
  VELA_CLASS(TSacnProtocol, TDmxEtherReceiver)

  TSacnProtocol();
  // The streams still sent end with their closing packets.
  ~TSacnProtocol() override;

  static QString ProtocolName() { return QStringLiteral("Streaming ACN"); }
  static TSacnProtocol* Create(const TEtherReceiveOptions& Options = {});

  // Received packets are read in the E1.31 form whatever the version says:
  // the draft form is not decoded.
  uint8_t Version() const { return fVersion; }
  void SetVersion(uint8_t Value);

  // The priority of what is sent, 0..200 (100 unless set).
  uint8_t Priority() const { return fPriority; }
  void SetPriority(uint8_t Value);
  // The component identifier of what is sent; made the first time it is asked for.
  const TCid& Cid();
  // "Vela Device Browser" and the computer's name (at most 63 bytes of UTF-8).
  static QByteArray SourceName();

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
  size_t PackLevels(std::span<uint8_t> Out, uint16_t Universe, uint8_t Sequence, std::span<const uint8_t> Levels,
                    bool Closing) override;
  int ClosingPackets() const override { return kSacnClosingPackets; }
  // The universe's group.
  std::optional<uint32_t> DefaultDestination(uint16_t Universe) const override {
    return SacnMulticastAddress(Universe);
  }
  bool JoinUniverse(uint16_t Universe) override;
  void LeaveUniverse(uint16_t Universe) override;
  void SocketsClosed() override;

 private:
  bool JoinOn(size_t SocketIndex, uint16_t Universe, QString& Error);
  void Drop(TE131Drop Reason, std::span<const uint8_t> Datagram, uint32_t SourceIp);

  uint8_t fVersion = SV_E131;
  uint8_t fPriority = kSacnDefaultPriority;
  TCid fCid{};  // all zero until made
  bool fCidMade = false;
  QByteArray fSourceName;
  // Universe -> index of the socket holding its membership; and how many each socket holds.
  std::map<uint16_t, size_t> fMemberships;
  std::vector<int> fMembershipCount;
  std::map<uint16_t, QString> fRefused;
  std::array<uint64_t, kE131DropCount> fDrops{};
};

}  // namespace vela
