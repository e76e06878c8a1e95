#pragma once
// The window's lists: the box list (the window's own VelaBrowser1) and the
// Ports view, a row per port of every box with the same columns in every
// row, and the Universes view, a row per universe (filled by whoever runs
// the receivers). "View" -> "Boxes" (Ctrl+1) / "Ports" (Ctrl+2) /
// "Universes" (Ctrl+3) switch between them,
// remembered for the next start; both keep their column widths and sort in
// the settings. "View" -> "Sort by" sorts the shown list from the keyboard;
// while a search hides rows the status bar says how many are shown.
#include "app/MainWindowFeature.h"

class QActionGroup;
class QLabel;

namespace vela {

class TTyxPortList;
class TUniverseList;
class TVelaBrowser;

class TBoxListFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void AddMenuEntries() override;
  void AddStatusParts() override;
  void UpdateStatus() override;
  void LoadSettings() override;
  void SaveSettings() override;
  void Stop() override;

  // The Ports view's root: the ports of the manager's boxes.
  TTyxPortList* PortList() const { return fPortList; }
  // The Universes view's root: empty until given an overview.
  TUniverseList* UniverseList() const { return fUniverseList; }

  // The list the window shows; switching is remembered for the next start.
  enum class TListView { Boxes, Ports, Universes };
  TListView ListView() const;
  void SetListView(TListView View);
  TVelaBrowser* CurrentBrowser() const;

  // "12 of 40 shown" while a search hides rows of List, else empty.
  static QString SearchCountText(const TVelaBrowser& List);

 private:
  TVelaBrowser* BrowserOf(TListView View) const;

  TTyxPortList* fPortList = nullptr;
  TUniverseList* fUniverseList = nullptr;
  QLabel* fSearchCount = nullptr;
  QActionGroup* fViewGroup = nullptr;
};

}  // namespace vela
