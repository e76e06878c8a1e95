#pragma once
// "View" -> "Theme": "System" (the desktop's palette), "Light" or "Dark" (a
// palette for a dark venue), remembered for the next start. The choice sets
// the application's palette, which every open window takes at once, and the
// table of the painters' own colours (browser/ThemeColours.h).
#include <QPalette>

#include "app/MainWindowFeature.h"

class QAction;
class QActionGroup;

namespace vela {

class TThemeFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  enum class TTheme { System, Light, Dark };

  void AddMenuEntries() override;
  void LoadSettings() override;

  TTheme Theme() const { return fTheme; }
  // Applies Theme to the whole application and remembers it.
  void SetTheme(TTheme Theme);
  QAction* ThemeAction(TTheme Theme) const;

  // The theme's name in the settings and back ("System" for anything unknown).
  static QString ThemeName(TTheme Theme);
  static TTheme ThemeNamed(const QString& Name);
  // The palette Theme stands for.
  static QPalette PaletteOf(TTheme Theme);

 private:
  void Apply(TTheme Theme);

  TTheme fTheme = TTheme::System;
  QActionGroup* fGroup = nullptr;
  QAction* fActions[3] = {};
};

}  // namespace vela
