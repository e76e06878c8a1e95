#pragma once
// Senders of Art-Net and sACN data for tests, on loopback addresses of their
// own. They build their datagrams with encoders of their own, byte by byte
// from the standards, so the receivers are not tested against their own
// packers. Art-Net goes by unicast only; sACN to its group on the loopback
// interface, or by unicast.
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <cstdint>
#include <vector>

#include "ethernet/E131Packets.h"

namespace vela::testing {

inline QNetworkInterface Loopback() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) return iface;
  return {};
}

inline void Append16(QByteArray& Out, int Value) {
  Out.append(char(Value >> 8));
  Out.append(char(Value & 0xFF));
}

// An sACN data packet as E1.31 lays it out.
inline QByteArray SacnDatagram(char CidByte, const char* Name, int Priority, int Sequence, int Universe,
                               const std::vector<uint8_t>& Levels) {
  const int size = 126 + int(Levels.size());
  QByteArray out;
  Append16(out, 0x0010);                                 // preamble size
  Append16(out, 0x0000);                                 // postamble size
  out.append("ASC-E1.17\0\0\0", 12);                     // identifier
  Append16(out, 0x7000 | (size - 16));                   // root flags and length
  out.append("\0\0\0\x04", 4);                           // root vector: data
  out.append(QByteArray(16, CidByte));                   // CID
  Append16(out, 0x7000 | (size - 38));                   // framing flags and length
  out.append("\0\0\0\x02", 4);                           // framing vector: data packet
  out.append(QByteArray(Name).leftJustified(64, '\0'));  // source name
  out.append(char(Priority));                            // priority
  Append16(out, 0);                                      // synchronization address
  out.append(char(Sequence));                            // sequence number
  out.append('\0');                                      // options
  Append16(out, Universe);                               // universe
  Append16(out, 0x7000 | (size - 115));                  // DMP flags and length
  out.append('\x02');                                    // set property
  out.append('\xA1');                                    // address and data type
  Append16(out, 0);                                      // first property address
  Append16(out, 1);                                      // address increment
  Append16(out, 1 + int(Levels.size()));                 // property value count
  out.append('\0');                                      // start code
  out.append(reinterpret_cast<const char*>(Levels.data()), qsizetype(Levels.size()));
  return out;
}

// An ArtDmx as Art-Net lays it out (an even number of levels).
inline QByteArray ArtDmxDatagram(int Sequence, int PortAddress, const std::vector<uint8_t>& Levels) {
  QByteArray out("Art-Net\0", 8);        // identifier
  out.append("\x00\x50", 2);             // OpCode 0x5000, low byte first
  Append16(out, 14);                     // protocol version
  out.append(char(Sequence));            // sequence
  out.append('\0');                      // physical
  out.append(char(PortAddress & 0xFF));  // SubUni
  out.append(char(PortAddress >> 8));    // Net
  Append16(out, int(Levels.size()));     // length
  out.append(reinterpret_cast<const char*>(Levels.data()), qsizetype(Levels.size()));
  return out;
}

// An ArtPollReply as Art-Net lays it out (239 bytes), from a node at Ip
// (first octet in the top byte) with no ports.
inline QByteArray ArtPollReplyDatagram(uint32_t Ip, const char* ShortName, const char* LongName) {
  QByteArray out("Art-Net\0", 8);                             // identifier
  out.append("\x00\x21", 2);                                  // OpCode 0x2100, low byte first
  Append16(out, int(Ip >> 16));                               // IP address, first two octets
  Append16(out, int(Ip & 0xFFFF));                            // last two octets
  out.append("\x36\x19", 2);                                  // port 6454, low byte first
  Append16(out, 0x0100);                                      // firmware version
  out.append('\0');                                           // NetSwitch
  out.append('\0');                                           // SubSwitch
  Append16(out, 0x00FF);                                      // OEM code
  out.append('\0');                                           // UBEA version
  out.append('\0');                                           // status 1
  out.append("\0\0", 2);                                      // ESTA manufacturer, low byte first
  out.append(QByteArray(ShortName).leftJustified(18, '\0'));  // short name
  out.append(QByteArray(LongName).leftJustified(64, '\0'));   // long name
  out.append(QByteArray(64, '\0'));                           // node report
  Append16(out, 0);                                           // number of ports
  out.append(QByteArray(4, '\0'));                            // port types
  out.append(QByteArray(4, '\0'));                            // good input
  out.append(QByteArray(4, '\0'));                            // good output
  out.append(QByteArray(4, '\0'));                            // SwIn
  out.append(QByteArray(4, '\0'));                            // SwOut
  out.append(QByteArray(3, '\0'));                            // sACN priority, SwMacro, SwRemote
  out.append(QByteArray(3, '\0'));                            // spare
  out.append('\0');                                           // style: a node
  out.append("\x02\x00\x00\x00\x00\x09", 6);                  // MAC address
  out.append(QByteArray(4, '\0'));                            // bind IP
  out.append('\0');                                           // bind index
  out.append('\0');                                           // status 2
  out.append(QByteArray(26, '\0'));                           // the later fields and the filler
  return out;
}

// A sender at a loopback address of its own.
class TEtherSender {
 public:
  explicit TEtherSender(const char* Ip) { fSocket.bind(QHostAddress(QString::fromLatin1(Ip)), 0); }
  void SendTo(const QByteArray& Datagram, const char* Ip, uint16_t Port) {
    fSocket.writeDatagram(Datagram, QHostAddress(QString::fromLatin1(Ip)), Port);
  }
  void SendToGroup(const QByteArray& Datagram, int Universe, uint16_t Port) {
    fSocket.setMulticastInterface(Loopback());
    fSocket.writeDatagram(Datagram, QHostAddress(SacnMulticastAddress(uint16_t(Universe))), Port);
  }

 private:
  QUdpSocket fSocket;
};

}  // namespace vela::testing
