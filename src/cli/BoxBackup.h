#pragma once
// The backup document of velactl: the settings of some boxes as JSON, one
// object per box with its identity, kind, firmware, name, IP settings, LEDs,
// web flag and, per port, the fields by name and the 59-byte record in hex.
// Reading a backup starts each port from its record and lets the named
// fields override it, so a field edited by hand is what gets restored.
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <optional>
#include <vector>

#include "tyx/TyxBoxSettings.h"

namespace vela::cli {

constexpr int kBackupFormat = 1;

struct TBackupBox {
  TTyxBoxSettings Settings;
  QString Ip;  // where the box was heard, for information
};

// The document for these boxes (Created: the time written into it).
QJsonDocument BackupDocument(const std::vector<TBackupBox>& Boxes, const QString& Created);
// The boxes of a document; none, with the reason in Error, when it is no
// backup or a field cannot be read.
std::optional<std::vector<TBackupBox>> ReadBackup(const QByteArray& Json, QString* Error);

}  // namespace vela::cli
