#pragma once
// The status bar's counts of the boxes: "N boxes · A alive · S not alive ·
// R need restart", kept up to date with every status bar update.
#include "app/MainWindowFeature.h"

namespace vela {

class TBoxCountsFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddStatusParts() override;
  void UpdateStatus() override;

  static QString BoxCountsText(const TTyxBoxes& Boxes);
};

}  // namespace vela
