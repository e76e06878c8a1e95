/*
 * Check rebuilds the problem list and the cell notes from scratch on every call. One pass over the
 * manager's boxes sorts them into groups: DMX inputs by protocol, subnet and universe, boxes by IP
 * address and by case-folded name, ports by data state and universe, plus the unnamed boxes and
 * the boxes with changes not taken. Later loops turn each group of two or more, and each listed
 * box, into one problem text and notes on the cells concerned. Each group map has an order vector
 * that records a key when it is first seen, so problems come out in the manager's order and not
 * the map's key order. The result compares texts and notes with the previous call.
 */
#include "tyx/TyxProblems.h"

#include <map>
#include <tuple>

#include "tyx/TyxBox.h"
#include "tyx/TyxBoxSettings.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxEditWatch.h"

namespace vela {

namespace {

QString BoxTitle(TCustomTyxBox& Box) { return Box.Title(); }

QString PortTitle(TTyxBox& Box, int Port) { return Box.PortTitle(Port); }

// Only two and three are spelled out; any other count shows as digits. The callers skip groups
// below two, so "Two …" and "Three …" start most texts.
QString CountWord(size_t N) {
  switch (N) {
    case 2: return QStringLiteral("Two");
    case 3: return QStringLiteral("Three");
    default: return QString::number(N);
  }
}

// "Art-Net SubNet 0 Universe 1", numbered as the lists show them.
QString UniverseText(TTyxBox& Box, int Port) {
  const TTyxProts protocol = Box.PortProtocol(Port);
  QString text = TTyxBox::GetEProtocolName(false, protocol);
  if (const QString caption = Box.SubNetCaption(Port); !caption.isEmpty())
    text += QStringLiteral(" %1 %2").arg(caption).arg(Box.PortSubNet(Port) + (SubNetCountsFromOne(protocol) ? 1 : 0));
  return text + QStringLiteral(" Universe %1").arg(Box.PortUniverse(Port) + (UniverseCountsFromOne(protocol) ? 1 : 0));
}

// The other parties of a group, for one member's note.
QString Others(const QStringList& Titles, qsizetype Self) {
  // Self indexes Titles: with "A", "B", "C" and Self 1 the result is "A, C".
  QStringList others = Titles;
  others.removeAt(Self);
  return others.join(QStringLiteral(", "));
}

}  // namespace

QString TTyxProblems::CountText() const {
  if (fProblems.empty()) return QStringLiteral("No problems");
  return fProblems.size() == 1 ? QStringLiteral("1 problem") : QStringLiteral("%1 problems").arg(fProblems.size());
}

QString TTyxProblems::NoteOf(const TVelaObject* Box, TSFieldKind FK, uint32_t ID) const {
  // With no notes at all the lookup is skipped; otherwise a cell without a note yields an empty
  // string from QHash::value.
  if (fNotes.isEmpty()) return QString();
  return fNotes.value(TCellKey{Box, static_cast<int>(FK), ID});
}

void TTyxProblems::Note(const TVelaObject* Box, TSFieldKind FK, uint32_t ID, const QString& Text) {
  // operator[] creates an empty entry for a new cell, so the first text is stored alone and later
  // ones follow after a line break. A port in a shared-universe group that also has no data gets
  // two lines on its universe cell.
  QString& note = fNotes[TCellKey{Box, static_cast<int>(FK), ID}];
  note = note.isEmpty() ? Text : note + '\n' + Text;
}

bool TTyxProblems::Check(const TTyxBoxes& Boxes) {
  // The previous results are moved aside for the comparison at the end; clear() then puts the
  // moved-from members into a known empty state.
  const std::vector<TTyxProblem> oldProblems = std::move(fProblems);
  const QHash<TCellKey, QString> oldNotes = std::move(fNotes);
  fProblems.clear();
  fNotes.clear();

  // Groups in the manager's order, so the texts stay the same from one look to the next.
  std::map<std::tuple<int, int, int>, std::vector<std::pair<TTyxBox*, int>>> inputs;
  std::vector<std::tuple<int, int, int>> inputOrder;
  std::map<uint32_t, std::vector<TCustomTyxBox*>> ips;
  std::vector<uint32_t> ipOrder;
  std::map<QString, std::vector<TCustomTyxBox*>> names;
  std::vector<QString> nameOrder;
  std::vector<TCustomTyxBox*> unnamed;
  std::vector<TTyxBox*> notTaken;
  // Data problems by universe, in the manager's order.
  struct TDataGroup {
    TPortData Data;
    std::vector<std::pair<TTyxBox*, int>> Ports;
  };
  // Keyed by data state and universe text, so a no-data problem and a two-sources problem on one
  // universe stay apart.
  std::map<std::pair<int, QString>, TDataGroup> dataProblems;
  std::vector<std::pair<int, QString>> dataOrder;

  for (int b = 0; b < Boxes.BoxCount(); ++b) {
    TCustomTyxBox* box = Boxes.BoxAt(b);
    // Only TTyxBox objects have ports, an edit watch and the demo flag. Other boxes take part only
    // in the IP and name checks, and null entries are skipped.
    const bool full = box && box->InheritsFrom(TTyxBox::StaticClass());
    // The dummy boxes of /TEST are not on any network.
    if (!box || (full && static_cast<TTyxBox*>(box)->AsDemo)) continue;
    // Address 0 is left out, so boxes without an address never count as sharing one.
    if (box->IP() != 0) {
      auto& group = ips[box->IP()];
      if (group.empty()) ipOrder.push_back(box->IP());
      group.push_back(box);
    }
    // An unconfigured box carries its factory name until it is set up.
    if (box->BoxKind() != E_Tyx2_100_Uninitialized) {
      const QString name = box->NameIfName().trimmed();
      if (name.isEmpty()) {
        unnamed.push_back(box);
      } else {
        // Grouping by the case-folded name makes "Stage" and "STAGE" collide. The problem text
        // shows the first box's own trimmed spelling.
        auto& group = names[name.toCaseFolded()];
        if (group.empty()) nameOrder.push_back(name.toCaseFolded());
        group.push_back(box);
      }
    }
    if (!full) continue;
    auto* tyx = static_cast<TTyxBox*>(box);
    if (!tyx->EditWatch().NotTaken().empty()) notTaken.push_back(tyx);
    // The loop runs only while PortData is set, so with an empty provider no data problems are
    // found.
    for (int p = 0; PortData && p < tyx->NumPorts(); ++p) {
      const TPortData data = PortData(*tyx, p);
      // "No data" counts only on a DMX-Out port that has been quiet for at least
      // kNoDataProblemSeconds; "two sources" counts in any port mode.
      const bool noData = data.State == TPortDataState::NoData && tyx->PortMode(p) == P_Dmx_Out &&
                          data.QuietSeconds >= kNoDataProblemSeconds;
      if (!noData && data.State != TPortDataState::TwoSources) continue;
      const auto key = std::make_pair(static_cast<int>(data.State), data.Universe);
      TDataGroup& group = dataProblems[key];
      if (group.Ports.empty()) dataOrder.push_back(key);
      // Each port overwrites the group's data, so the last port of the group supplies the universe
      // and sources text used below.
      group.Data = data;
      group.Ports.emplace_back(tyx, p);
    }
    for (int p = 0; p < tyx->NumPorts(); ++p) {
      if (tyx->PortMode(p) != P_Dmx_In || tyx->PortProtocol(p) == tyxp_none) continue;
      // A subnet left over from another protocol does not tell two inputs apart.
      const int subnet = tyx->SubNetCaption(p).isEmpty() ? 0 : tyx->PortSubNet(p);
      // Without a subnet caption the subnet counts as 0, so ports of one protocol and universe
      // collide whatever stale subnet they store.
      const auto key = std::make_tuple(static_cast<int>(tyx->PortProtocol(p)), subnet, tyx->PortUniverse(p));
      auto& group = inputs[key];
      if (group.empty()) inputOrder.push_back(key);
      group.emplace_back(tyx, p);
    }
  }

  // Each input group of two or more gives one problem and the same note on the mode, protocol,
  // subnet and universe cells of every member port; a port's field id is the field's base id plus
  // the port number.
  for (const auto& key : inputOrder) {
    const auto& group = inputs[key];
    if (group.size() < 2) continue;
    const QString universe = UniverseText(*group.front().first, group.front().second);
    QStringList titles;
    for (const auto& [box, port] : group) titles << PortTitle(*box, port);
    fProblems.push_back({TTyxProblemKind::SharedUniverse,
                         QStringLiteral("%1 DMX inputs feed %2: %3")
                             .arg(CountWord(group.size()), universe, titles.join(QStringLiteral(", ")))});
    for (qsizetype i = 0; i < titles.size(); ++i) {
      const auto& [box, port] = group[static_cast<size_t>(i)];
      const QString note = QStringLiteral("%1 also feeds %2").arg(Others(titles, i), universe);
      const auto id = static_cast<uint32_t>(port);
      Note(box, FK_ByteKind, TYF_PortMode + id, note);
      Note(box, FK_ByteKind, TYF_PortProtocol + id, note);
      Note(box, FK_Word, TYF_PortSubNet + id, note);
      Note(box, FK_Word, TYF_PortUniverse + id, note);
    }
  }
  for (const uint32_t ip : ipOrder) {
    const auto& group = ips[ip];
    if (group.size() < 2) continue;
    QStringList titles;
    for (TCustomTyxBox* box : group) titles << BoxTitle(*box);
    // The address text comes from the first box; all boxes of the group share it.
    const QString address = group.front()->IpStr();
    fProblems.push_back(
        {TTyxProblemKind::SharedIp, QStringLiteral("%1 boxes have the IP address %2: %3")
                                        .arg(CountWord(group.size()), address, titles.join(QStringLiteral(", ")))});
    for (qsizetype i = 0; i < titles.size(); ++i)
      Note(group[static_cast<size_t>(i)], FK_Special, TYF_Ip,
           QStringLiteral("%1 has the same IP address").arg(Others(titles, i)));
  }
  for (TCustomTyxBox* box : unnamed) {
    // A box without a name is identified by its MAC text in the problem list.
    fProblems.push_back({TTyxProblemKind::NoName, QStringLiteral("A box without a name: %1").arg(box->MacText())});
    Note(box, FK_Text, TYF_Name, QStringLiteral("This box has no name"));
  }
  for (const QString& key : nameOrder) {
    const auto& group = names[key];
    if (group.size() < 2) continue;
    // Boxes of one name are told apart by their MAC addresses.
    QStringList macs;
    for (TCustomTyxBox* box : group) macs << box->MacText();
    fProblems.push_back(
        {TTyxProblemKind::SharedName,
         QStringLiteral("%1 boxes are named \u201C%2\u201D: %3")
             .arg(CountWord(group.size()), group.front()->NameIfName().trimmed(), macs.join(QStringLiteral(", ")))});
    for (qsizetype i = 0; i < macs.size(); ++i)
      Note(group[static_cast<size_t>(i)], FK_Text, TYF_Name,
           QStringLiteral("The box %1 has the same name").arg(Others(macs, i)));
  }

  for (TTyxBox* box : notTaken) {
    for (const TTyxNotTaken& n : box->EditWatch().NotTaken()) {
      // A negative port means the field belongs to the box as a whole, so the problem names the
      // box and not a port.
      const int port = FieldPort(n.Field);
      const QString who = port < 0 ? BoxTitle(*box) : PortTitle(*box, port);
      fProblems.push_back(
          {TTyxProblemKind::NotTaken, QStringLiteral("%1 did not take %2").arg(who, NotTakenText(n, false))});
      TSFieldKind fk = FK_Undefined;
      uint32_t id = 0;
      // When the field maps to no cell, the problem is still listed but no cell is marked.
      if (TyxFieldCell(n.Field, fk, id))
        Note(box, fk, id, QStringLiteral("%1 did not take %2").arg(BoxTitle(*box), NotTakenText(n, false)));
    }
  }

  for (const auto& key : dataOrder) {
    const TDataGroup& group = dataProblems[key];
    QStringList titles;
    for (const auto& [box, port] : group.Ports) titles << PortTitle(*box, port);
    const bool two = group.Data.State == TPortDataState::TwoSources;
    const QString what =
        two ? QStringLiteral("Two sources send %1: %2").arg(group.Data.Universe, group.Data.Sources)
            : QStringLiteral("No source has sent %1 for %2 s").arg(group.Data.Universe).arg(kNoDataProblemSeconds);
    fProblems.push_back({two ? TTyxProblemKind::TwoSources : TTyxProblemKind::NoData,
                         QStringLiteral("%1 (%2)").arg(what, titles.join(QStringLiteral(", ")))});
    // Data problems mark only the universe cell of each port concerned.
    for (const auto& [box, port] : group.Ports)
      Note(box, FK_Word, TYF_PortUniverse + static_cast<uint32_t>(port), what);
  }

  // Changed when the count differs, any note differs, or any text differs at the same position.
  // Kinds are not compared on their own.
  bool changed = oldProblems.size() != fProblems.size() || oldNotes != fNotes;
  for (size_t i = 0; !changed && i < fProblems.size(); ++i) changed = oldProblems[i].Text != fProblems[i].Text;
  return changed;
}

}  // namespace vela
