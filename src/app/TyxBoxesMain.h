#pragma once
// The main window of the Device Browser: the box list. It creates the box
// manager, starts its network and shows its boxes as a list with columns.
#include <QMenuBar>

#include "app/BasicAppFprm.h"
#include "app/MainOptions.h"

class QAction;
class QMenu;

namespace vela {

class TTyxBoxes;
class TVelaBrowser;

class TBasicVelaAppForm1 : public TBasicVelaAppForm {
  Q_OBJECT
 public:
  explicit TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent = nullptr);
  ~TBasicVelaAppForm1() override;

  // Title, one blank and the product version (the blank stays when the
  // version is empty).
  static QString MainCaption(const QString& title, const QString& productVersion);

  TVelaBrowser* VelaBrowser1;
  QMenuBar* MainMenu1;
  QAction* About1;
  QAction* Quit1;

  // The menus of the menu bar, in this order: "File", "View", "Tools",
  // "Help". Other parts of the program add their entries here, once, right
  // after the window is built, for example
  //   QAction* a = window->MenuTools()->addAction(QStringLiteral("WAN Boxes..."));
  //   QObject::connect(a, &QAction::triggered, window, [window] { ... });
  // "File" holds "Quit" (add entries in front of it with insertAction);
  // "Help" holds "About". A menu without entries is hidden from the bar and
  // shows itself as soon as something is added.
  QMenu* MenuFile() const { return fMenuFile; }
  QMenu* MenuView() const { return fMenuView; }
  QMenu* MenuTools() const { return fMenuTools; }
  QMenu* MenuHelp() const { return fMenuHelp; }

  // The browser's root: the box manager.
  TTyxBoxes* BoxManager() const;

 protected:
  virtual void FormCreate();
  void About1Click();

 private:
  void CreateMenus();
  // The box list's own parts (BoxListWindow.cpp): the window's size and
  // place from the last run (or a default that shows a two-port row), the
  // list's remembered column widths.
  void RestoreWindowLayout();
  void SaveWindowLayout();
  void SetUpBoxList();

  TMainWindowOptions fOptions;
  QMenu* fMenuFile = nullptr;
  QMenu* fMenuView = nullptr;
  QMenu* fMenuTools = nullptr;
  QMenu* fMenuHelp = nullptr;
  // Freed with the window; the browser shows it until then.
  TTyxBoxes* fBoxes = nullptr;
};

}  // namespace vela
