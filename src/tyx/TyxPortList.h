#pragma once
// The ports of all boxes as one list: a row object per port of every box of
// a box manager, each showing the same columns (box name, MAC, IP, port
// number, mode, protocol, subnet caption and value, universe, address,
// time-out, size, data state). The cells are the box's own fields: a row's column definitions are
// the box's definitions for that port, so reading, the edit checks and the
// writes go to the box exactly as from the box list (the same commands go
// out, refused values come back the same way), and the views repaint a row
// whenever its box changes.
//
// The list follows the manager by itself (it hears the tree's notifications
// through the view list): rows come with a box, go before their box goes,
// and follow a box's port count. It is a root of its own, never streamed.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/velaobject.h"
#include "platform/Messages.h"
#include "tyx/PortUniverse.h"

namespace vela {

class TTyxBox;
class TTyxBoxes;

// Field ids of a port row's own cells.
enum : uint32_t {
  TPR_Port = 1,  // (FK_Special, 1): the port number, from one
  // (FK_Special, 90): the protocol's whole address of the port's universe (an id no
  // field of the box has: sorting names a column by its kind and id)
  TPR_Address = 90,
  // (FK_Special, 91): what arrives on the port's universe ("live", "no data", ...)
  TPR_Data = 91,
  TPR_Empty = 100  // (FK_Special, 100 + column): a cell the box has no field for at this port
};

// One port of one box.
class TTyxPortRow : public TVelaObject {
  VELA_CLASS(TTyxPortRow, TVelaObject)

  TTyxPortRow() = default;
  TTyxPortRow(TTyxBox* Box, int Port);

  // The box, null once it is gone.
  TTyxBox* Box() const;
  int Port() const { return fPort; }

  // The column titles of every row, in order.
  static const std::vector<QString>& ColumnTitles();

  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  // The protocol and its whole address of the port's universe, as one text
  // that sorts by it: "Art-Net 0:10:7", "VelaNet DMX Pool 3:5", "E1.31 58";
  // empty for a port without DMX or in offset mode.
  QString AddressText() const;
  int32_t FN(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  // The data state of the port's universe, empty while nobody tells it.
  QString DataText() const;
  QString GetNodetext() override;
  int GetImageindex(bool Expanded) override;
  int GetStateindex() override;
  // The box's own entries ("Identify", "Advanced Setup…").
  void AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                    TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                    TVelaObject* ParamObj) override;
  // A port is not removed from the list, only its box from the network.
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;
  bool DeleteOk(TVelaObject*) override { return false; }

 private:
  friend class TTyxPortList;
  TTyxBox* fBox = nullptr;  // not owned; the list lets the row go before the box goes
  std::weak_ptr<void> fBoxAlive;
  int fPort = 0;
  QString fShownData;  // the data state the views were last told of
};

class TTyxPortList : public TVelaObject {
  VELA_CLASS(TTyxPortList, TVelaObject)

  TTyxPortList();
  ~TTyxPortList() override;

  // The manager whose boxes' ports are listed (null: none); rows follow at once.
  void SetBoxes(TTyxBoxes* Boxes);
  TTyxBoxes* Boxes() const { return fBoxes; }

  int RowCount() const { return Subcount() < 0 ? 0 : Subcount(); }
  TTyxPortRow* RowAt(int Index) const;
  // The row of a box's port, or null.
  TTyxPortRow* RowOf(const TTyxBox* Box, int Port) const;

  // What arrives on each port (the "Data" column); empty: the column stays empty.
  void SetPortData(TPortDataProvider Provider) { fPortData = std::move(Provider); }
  const TPortDataProvider& PortData() const { return fPortData; }
  // Tells the views of the rows whose data state changed since the last call.
  void RefreshDataStates();

  // Brings the rows in line with the manager's boxes and their port counts,
  // in the manager's order, keeping the rows that still stand.
  void Sync();

  QString GetNodetext() override { return QStringLiteral("Ports"); }
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;

 private:
  // Hears the tree's notifications for the list (a view of the view list).
  class TListener : public TMessageReceiver {
   public:
    explicit TListener(TTyxPortList& List) : fList(List) {}
    void Dispatch(TMessage& Message) override;

   private:
    TTyxPortList& fList;
  };
  void Heard(uint32_t Msg, TVelaObject* Obj, TVelaObject* Second);
  // Frees the rows of Box at once (it is about to go or be replaced).
  void DropRowsOf(const TVelaObject* Box);
  bool HasRowsOf(const TVelaObject* Box) const;
  bool IsManagersBox(const TVelaObject* Obj) const;

  TTyxBoxes* fBoxes = nullptr;
  TPortDataProvider fPortData;
  TListener fListener{*this};
  bool fListening = false;  // registered from the first manager until the list goes
  // Boxes said to be going that may still stand in the manager's list.
  std::set<const TVelaObject*> fGoing;
  bool fSyncing = false;
};

}  // namespace vela
