#pragma once
// "File" -> "Export..." writes the shown list (as sorted and searched) to a
// CSV file or to a PDF patch sheet; "File" -> "Print..." prints that sheet.
// Any list of the window's middle that is a TVelaBrowser takes part: the
// Boxes and Ports views and whatever list is added beside them.
#include <QString>

#include "app/MainWindowFeature.h"
#include "browser/TableSheet.h"

class QAction;

namespace vela {

class TVelaBrowser;

class TExportFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddMenuEntries() override;

  // The list the window shows; null when the middle shows no browser.
  TVelaBrowser* ShownList() const;
  // The sheet's title and lines: the program and the view, the date, the network.
  TSheetHeading Heading() const;
  // Writes the shown list to FileName: CSV, or PDF when the name ends in
  // ".pdf"; false (the status line says why) when it cannot be written.
  bool ExportTo(const QString& FileName);

  QAction* ExportAction() const { return fExport; }
  QAction* PrintAction() const { return fPrint; }

 private:
  void ChooseExportFile();
  void Print();

  QAction* fExport = nullptr;
  QAction* fPrint = nullptr;
};

}  // namespace vela
