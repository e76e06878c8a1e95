/*
 * Gathers each box in the box list into a row of display texts once, in Rows, and renders those
 * rows three ways: a JSON array, CSV with one line per port, and a padded text table. Port fields
 * are kept as string lists in kPortKeys order, so the JSON keys, the CSV header columns and the
 * table's fixed indices all depend on that one order. Only boxes of the full box class get
 * firmware and ports. Any other box gives a row with empty firmware and no ports.
 */
#include "cli/BoxListing.h"

#include <QJsonObject>
#include <QStringList>
#include <algorithm>

#include "tyx/TyxBoxSettings.h"

namespace vela::cli {

namespace {

// The order is load-bearing. ListTable reads port fields by position (0 mode, 1 protocol, 2
// subnet, 3 universe, 4 timeout, 5 size, 6 offset), and the CSV header and the JSON keys follow
// this array.
const char* const kPortKeys[] = {"mode", "protocol", "subnet", "universe", "timeout", "size", "offset"};

// Firmware and Ports stay empty for boxes that are not full boxes.
struct TRow {
  QString Name, Mac, Ip, Kind, Firmware, Status;
  std::vector<QStringList> Ports;  // in kPortKeys order
};

// Walks the list by index and skips null entries. Building each row once means every output format
// shows the same texts. Each port field is rendered by PortFieldText with the box's firmware
// version passed along.
std::vector<TRow> Rows(const TTyxBoxes& Boxes) {
  std::vector<TRow> rows;
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box) continue;
    TRow row{box->Name(), box->MacText(), box->IpStr(), box->KindText(), QString(), box->StatusText(), {}};
    // Only full boxes carry a port setup. The static_cast below rests on this InheritsFrom check.
    if (box->InheritsFrom(TTyxBox::StaticClass())) {
      const auto* full = static_cast<const TTyxBox*>(box);
      row.Firmware = full->GetVersionStr();
      for (int p = 0; p < full->NumPorts(); ++p) {
        QStringList fields;
        for (const char* key : kPortKeys)
          fields << PortFieldText(*full->PortSetup(p), QString::fromLatin1(key), full->FirmVersion());
        row.Ports.push_back(fields);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Quotes a field only when it holds a comma, a double quote or a newline, and doubles any quotes
// inside. For example, a"b,c becomes "a""b,c".
QString CsvField(const QString& Text) {
  if (!Text.contains(QLatin1Char(',')) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n')))
    return Text;
  return QLatin1Char('"') + QString(Text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

// Each port object maps kPortKeys[k] to fields[k], so it relies on Rows giving every port exactly
// one text per key.
QJsonArray ListJson(const TTyxBoxes& Boxes) {
  QJsonArray array;
  for (const TRow& row : Rows(Boxes)) {
    QJsonArray ports;
    for (const QStringList& fields : row.Ports) {
      QJsonObject port;
      for (size_t k = 0; k < std::size(kPortKeys); ++k)
        port.insert(QString::fromLatin1(kPortKeys[k]), fields[static_cast<qsizetype>(k)]);
      ports.append(port);
    }
    array.append(QJsonObject{{QStringLiteral("name"), row.Name},
                             {QStringLiteral("mac"), row.Mac},
                             {QStringLiteral("ip"), row.Ip},
                             {QStringLiteral("kind"), row.Kind},
                             {QStringLiteral("firmware"), row.Firmware},
                             {QStringLiteral("status"), row.Status},
                             {QStringLiteral("ports"), ports}});
  }
  return array;
}

// The header is the six box columns, "port" and the seven port keys, which makes 14 columns per
// line. A box with two ports yields lines numbered 1 and 2. A box without ports yields one line
// with an empty port column.
QString ListCsv(const TTyxBoxes& Boxes) {
  QString text = QStringLiteral("name,mac,ip,kind,firmware,status,port");
  for (const char* key : kPortKeys) text += QLatin1Char(',') + QString::fromLatin1(key);
  text += QLatin1Char('\n');
  for (const TRow& row : Rows(Boxes)) {
    const QStringList box = {row.Name, row.Mac, row.Ip, row.Kind, row.Firmware, row.Status};
    auto line = [&](const QString& Port, const QStringList& Fields) {
      QStringList all = box;
      all << Port << Fields;
      for (QString& f : all) f = CsvField(f);
      text += all.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    // Seven empty texts keep a portless box's line at the same column count as the header.
    if (row.Ports.empty()) line(QString(), QStringList(std::size(kPortKeys), QString()));
    for (size_t p = 0; p < row.Ports.size(); ++p) line(QString::number(p + 1), row.Ports[p]);
  }
  return text;
}

// Each column is as wide as its longest text, header included. Every column except the last is
// padded to that width plus 2; the last is left unpadded so lines carry no trailing spaces. For
// example, a header of NAME (4) with the name "Stage left" (10) gives a 12-character first column.
QString ListTable(const TTyxBoxes& Boxes) {
  const std::vector<TRow> rows = Rows(Boxes);
  // With no boxes, a message replaces what would otherwise be a lone header line.
  if (rows.empty()) return QStringLiteral("no boxes heard\n");
  const QStringList header = {"NAME", "MAC", "IP", "KIND", "FIRMWARE", "STATUS"};
  std::vector<int> width;
  for (const QString& h : header) width.push_back(static_cast<int>(h.size()));
  for (const TRow& row : rows) {
    const QStringList cells = {row.Name, row.Mac, row.Ip, row.Kind, row.Firmware, row.Status};
    for (int c = 0; c < cells.size(); ++c) width[static_cast<size_t>(c)] = std::max<int>(width[c], cells[c].size());
  }
  auto line = [&](const QStringList& Cells) {
    QString text;
    for (int c = 0; c < Cells.size(); ++c)
      text += c + 1 < Cells.size() ? Cells[c].leftJustified(width[static_cast<size_t>(c)] + 2) : Cells[c];
    return text + QLatin1Char('\n');
  };
  QString text = line(header);
  for (const TRow& row : rows) {
    text += line({row.Name, row.Mac, row.Ip, row.Kind, row.Firmware, row.Status});
    for (size_t p = 0; p < row.Ports.size(); ++p) {
      const QStringList& f = row.Ports[p];
      // Port lines read fields by kPortKeys position. Mode (f[0]) is always shown, and protocol,
      // subnet, universe and offset only when non-empty. Timeout (f[4]) and size (f[5]) are always
      // appended last.
      QString port = QStringLiteral("  port %1  %2").arg(p + 1).arg(f[0]);
      if (!f[1].isEmpty()) port += QStringLiteral("  %1").arg(f[1]);
      if (!f[2].isEmpty()) port += QStringLiteral("  subnet %1").arg(f[2]);
      if (!f[3].isEmpty()) port += QStringLiteral("  universe %1").arg(f[3]);
      if (!f[6].isEmpty()) port += QStringLiteral("  offset %1").arg(f[6]);
      port += QStringLiteral("  timeout %1  size %2").arg(f[4], f[5]);
      text += port + QLatin1Char('\n');
    }
  }
  return text;
}

}  // namespace vela::cli
