#pragma once
// The Art-Net protocol object ("ART-NET"): one UDP socket on port 6454 that
// hears ArtDmx (broadcast or unicast, no membership needed) and the
// ArtPollReplies that name the nodes. An out block takes the universe of its
// Port-Address: net group = Net (0..127), net universe = Sub-Net × 16 +
// Universe (0..255). What its wrapper sends goes out as ArtDmx by unicast:
// to each target, and the standard output to its "Send to" address when it
// has one (never broadcast by itself). It sends no ArtPoll (TArtNetPoller
// does, when the operator asks).
#include <array>
#include <functional>

#include "ethernet/ArtNetPackets.h"
#include "ethernet/EtherReceiver.h"

namespace vela {

constexpr uint32_t kArtNetProtocolType = 314;

class TArtNetProtocol : public TDmxEtherReceiver {
  VELA_CLASS(TArtNetProtocol, TDmxEtherReceiver)

  TArtNetProtocol();

  static QString ProtocolName() { return QStringLiteral("ART-NET"); }
  // A protocol object with the options set before it starts.
  static TArtNetProtocol* Create(const TEtherReceiveOptions& Options = {});

  void HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) override;
  // Told of every ArtPollReply heard, after its node is named (for a poll waiting for replies).
  std::function<void(uint32_t SourceIp, const TArtPollReply& Reply)> OnPollReply;
  // Datagrams dropped for this reason.
  uint64_t Drops(TArtDrop Reason) const { return fDrops[static_cast<size_t>(Reason)]; }

  // Port-Addresses have 15 bits.
  bool IsUniverse(uint16_t Universe) const override { return Universe <= kArtMaxPortAddress; }
  // The Port-Address of a block: Net from its group, Sub-Net and Universe from its universe.
  std::optional<uint16_t> UniverseOfBlock(const TDmxBlock& Block) const override;
  // Art-Net goes to every node of the network.
  bool IsBroadcastProtocol() override { return true; }
  // Net 0..127, Sub-Net and Universe 0..255, counted from 0.
  bool ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) override;
  void InitObject() override;

 protected:
  uint16_t DefaultPort() const override { return kArtNetPort; }
  size_t PackLevels(std::span<uint8_t> Out, uint16_t Universe, uint8_t Sequence, std::span<const uint8_t> Levels,
                    bool Closing) override;
  // The "Send to" address, when it is one.
  std::optional<uint32_t> DefaultDestination(uint16_t Universe) const override;
  void AddressOf(uint16_t Universe, uint16_t& NetGroup, uint16_t& NetUniverse) const override;

 private:
  void Drop(TArtDrop Reason, std::span<const uint8_t> Datagram, uint32_t SourceIp);

  std::array<uint64_t, kArtDropCount> fDrops{};
};

}  // namespace vela
