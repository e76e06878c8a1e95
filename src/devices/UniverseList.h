#pragma once
// The Universes view's rows: a row object per universe of a universe
// overview (used by a box port, heard, or watched), each with the same
// columns: protocol, the universe as the protocol counts it and as a port's
// setup shows it, status, sources (name, IP, priority), packets a second and
// the box ports that send or take it. Nothing is edited here; Refresh brings
// the rows in line with the overview and repaints only those that changed.
//
// The rows' context menu offers "Watch Universe…", "Stop Watching" (a
// watched universe) and "DMX Monitor…"; what they do is the window's, told
// through the list's handlers (empty: the entry is left out).
#include <array>
#include <functional>
#include <vector>

#include "devices/UniverseOverview.h"
#include "framework/velaobject.h"

namespace vela {

// Field ids of a universe row's cells (FK_Special).
enum : uint32_t {
  TUR_Protocol = 1,
  TUR_Universe = 2,
  TUR_PortSetting = 3,
  TUR_Status = 4,
  TUR_Sources = 5,
  TUR_Rate = 6,
  TUR_Ports = 7,
};
constexpr int kUniverseColumnCount = 7;

class TUniverseList;

class TUniverseRow : public TVelaObject {
  VELA_CLASS(TUniverseRow, TVelaObject)

  TUniverseRow() = default;

  const TUniverseView& View() const { return fView; }
  const TPortUniverse& Universe() const { return fView.Universe; }
  bool Watched() const { return fWatched; }

  static const std::vector<QString>& ColumnTitles();
  // The text of a column (TUR_...).
  QString ColumnText(uint32_t Id) const;

  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  QString GetNodetext() override;
  void AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                    TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                    TVelaObject* ParamObj) override;
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;
  bool DeleteOk(TVelaObject*) override { return false; }

 private:
  friend class TUniverseList;
  TUniverseList* List() const;
  void WatchClick(TVelaMenuItem* Sender);
  void StopWatchingClick(TVelaMenuItem* Sender);
  void MonitorClick(TVelaMenuItem* Sender);

  TUniverseView fView;
  bool fWatched = false;
  std::array<QString, kUniverseColumnCount> fShown;  // the texts the views were last told of
};

class TUniverseList : public TVelaObject {
  VELA_CLASS(TUniverseList, TVelaObject)

  TUniverseList();

  // The overview the rows show (null: none, no rows); not owned.
  void SetOverview(TUniverseOverview* Overview);
  TUniverseOverview* Overview() const { return fOverview; }
  // Rows come and go with the overview's universes; the views of the rows
  // whose texts changed are told.
  void Refresh();

  int RowCount() const { return Subcount() < 0 ? 0 : Subcount(); }
  TUniverseRow* RowAt(int Index) const;
  TUniverseRow* RowOf(const TPortUniverse& Universe) const;

  // The context menu's actions (the window's); an empty one leaves its entry out.
  std::function<void()> OnWatchUniverse;
  std::function<void(const TPortUniverse&)> OnStopWatching;
  std::function<void(const TPortUniverse&)> OnOpenMonitor;

  QString GetNodetext() override { return QStringLiteral("Universes"); }
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;

 private:
  TUniverseOverview* fOverview = nullptr;
};

// "Art-Net", "sACN", "DMX Pool", or the port's protocol.
QString UniverseProtocolText(const TPortUniverse& Universe);
// The universe as its protocol counts it: the Art-Net Port-Address ("19"),
// the sACN universe ("58"), the pool's group and universe ("3:10").
QString UniverseNumberText(const TPortUniverse& Universe);
// As a box port's setup shows it: Art-Net "0:1:3" (Net:Sub-Net:Universe),
// sACN "58", pool "3:10".
QString UniversePortSettingText(const TPortUniverse& Universe);
// "Desk (127.0.0.2, priority 100), 127.0.0.4".
QString UniverseSourcesText(const TUniverseView& View);

}  // namespace vela
