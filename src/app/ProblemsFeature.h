#pragma once
// Setup problems among the boxes (TTyxProblems): looked for with every
// status bar update; both lists mark the cells of a problem and say what it
// is in their tool tips, and the status bar counts them, each problem in the
// tool tip.
#include <memory>

#include "app/MainWindowFeature.h"

namespace vela {

class TTyxProblems;

class TProblemsFeature : public TMainWindowFeature {
 public:
  explicit TProblemsFeature(TBasicVelaAppForm1& Window);
  ~TProblemsFeature() override;

  void Start(TTyxBoxes& Boxes) override;
  void AddStatusParts() override;
  void UpdateStatus() override;
  void Stop() override;

  const TTyxProblems& Problems() const { return *fProblems; }
  TTyxProblems& Problems() { return *fProblems; }

 private:
  std::unique_ptr<TTyxProblems> fProblems;
};

}  // namespace vela
