#pragma once
// Setup problems among the boxes of a manager, found where they are so that
// the lists can mark the cells concerned:
//  - two or more ports in DMX In mode feeding the same protocol, subnet and
//    universe (two sources on one universe): their mode, protocol, subnet
//    and universe cells;
//  - two or more boxes with one IP address: their IP cells;
//  - a box without a name, and boxes whose names are the same (whatever the
//    case): their name cells;
//  - a change the box did not take (its reports kept the old value after the
//    command went out twice): the cell of that field;
//  - with PortData set (the receivers run): a DMX-Out port whose universe has
//    had no source for 3 s, and a universe that two sources send at once:
//    the universe cells of the ports concerned.
// Each marked cell carries a note that names the other party. A cell is a
// box's field (kind and id), so the box list and the Ports view, whose cells
// are the boxes' own fields, mark the same cells.
//
// Model code: it reads the boxes and keeps nothing of them but addresses.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "framework/VelaTypes.h"
#include "tyx/PortUniverse.h"

namespace vela {

class TTyxBoxes;
class TVelaObject;

enum class TTyxProblemKind { SharedUniverse, SharedIp, NoName, SharedName, NotTaken, NoData, TwoSources };

// A DMX-Out port's universe counts as without data after this long.
constexpr double kNoDataProblemSeconds = 3.0;

struct TTyxProblem {
  TTyxProblemKind Kind;
  // What the status bar's list says, for example
  // "Two DMX inputs feed Art-Net SubNet 0 Universe 1: Left port 1, Right port 2".
  QString Text;
};

class TTyxProblems {
 public:
  // Looks at every box of Boxes afresh; true when the problems or any cell's
  // note changed since the last look.
  bool Check(const TTyxBoxes& Boxes);

  int Count() const { return static_cast<int>(fProblems.size()); }
  const std::vector<TTyxProblem>& Problems() const { return fProblems; }
  // "No problems", "1 problem", "3 problems".
  QString CountText() const;

  // What arrives on each port; empty: data problems are not looked for.
  TPortDataProvider PortData;

  // The note of a box's field, empty when the cell shows no problem.
  QString NoteOf(const TVelaObject* Box, TSFieldKind FK, uint32_t ID) const;

 private:
  struct TCellKey {
    const TVelaObject* Box;
    int FK;
    uint32_t ID;
    bool operator==(const TCellKey&) const = default;
  };
  friend size_t qHash(const TCellKey& Key, size_t Seed) { return qHashMulti(Seed, Key.Box, Key.FK, Key.ID); }
  void Note(const TVelaObject* Box, TSFieldKind FK, uint32_t ID, const QString& Text);

  std::vector<TTyxProblem> fProblems;
  QHash<TCellKey, QString> fNotes;
};

}  // namespace vela
