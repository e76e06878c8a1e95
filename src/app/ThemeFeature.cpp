/*
 * Offers System, Light and Dark themes in the View menu, stores the choice under MainWindow/Theme
 * and applies it by setting the painters' colour table and the application palette. SystemPalette
 * caches the palette seen on its first call, so that call must come before any theme is applied;
 * AddMenuEntries makes it. The three actions are stored by enum value, so ThemeAction returns null
 * until the menu is built.
 */
#include "app/ThemeFeature.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QSettings>

#include "app/TyxBoxesMain.h"
#include "browser/ThemeColours.h"
#include "platform/AppSettings.h"

namespace vela {

namespace {

const QString kThemeKey = QStringLiteral("MainWindow/Theme");

// The desktop's palette as the program found it, before any theme was set.
const QPalette& SystemPalette() {
  static const QPalette palette = QApplication::palette();
  return palette;
}

bool IsDark(const QPalette& Palette) {
  // Dark means the background is darker than its text, for example window lightness 40 against
  // text 220; this decides which colour table goes with a palette, the desktop's included.
  return Palette.color(QPalette::Window).lightness() < Palette.color(QPalette::WindowText).lightness();
}

}  // namespace

QString TThemeFeature::ThemeName(TTheme Theme) {
  switch (Theme) {
    case TTheme::Light: return QStringLiteral("Light");
    case TTheme::Dark: return QStringLiteral("Dark");
    case TTheme::System: break;
  }
  return QStringLiteral("System");
}

TThemeFeature::TTheme TThemeFeature::ThemeNamed(const QString& Name) {
  for (const TTheme theme : {TTheme::Light, TTheme::Dark})
    if (Name.compare(ThemeName(theme), Qt::CaseInsensitive) == 0) return theme;
  return TTheme::System;
}

QPalette TThemeFeature::PaletteOf(TTheme Theme) {
  switch (Theme) {
    case TTheme::Light: return LightPalette();
    case TTheme::Dark: return DarkPalette();
    case TTheme::System: break;
  }
  return SystemPalette();
}

void TThemeFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  SystemPalette();  // kept before the first theme changes it
  QMenu* menu = window.MenuView()->addMenu(QStringLiteral("&Theme"));
  menu->setObjectName(QStringLiteral("ViewTheme"));
  fGroup = new QActionGroup(menu);
  const std::pair<TTheme, const char*> entries[] = {
      {TTheme::System, "&System"}, {TTheme::Light, "&Light"}, {TTheme::Dark, "&Dark"}};
  for (const auto& [theme, text] : entries) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QStringLiteral("Theme") + ThemeName(theme));
    action->setCheckable(true);
    fGroup->addAction(action);
    fActions[static_cast<int>(theme)] = action;
    // theme is copied into the lambda because structured bindings cannot be captured directly
    // before C++20.
    connect(action, &QAction::triggered, this, [this, theme = theme] { SetTheme(theme); });
  }
  fActions[static_cast<int>(TTheme::System)]->setToolTip(QStringLiteral("The desktop's colours"));
  fActions[static_cast<int>(TTheme::Dark)]->setToolTip(QStringLiteral("Dim colours for a dark venue"));
  window.MenuView()->addSeparator();
}

QAction* TThemeFeature::ThemeAction(TTheme Theme) const { return fActions[static_cast<int>(Theme)]; }

void TThemeFeature::LoadSettings() { Apply(ThemeNamed(AppSettings().value(kThemeKey).toString())); }

void TThemeFeature::SetTheme(TTheme Theme) {
  Apply(Theme);
  AppSettings().setValue(kThemeKey, ThemeName(Theme));
}

void TThemeFeature::Apply(TTheme Theme) {
  fTheme = Theme;
  if (QAction* action = ThemeAction(Theme)) action->setChecked(true);
  const QPalette palette = PaletteOf(Theme);
  // The painters' colours first: the palette's change repaints every window.
  SetThemeColours(IsDark(palette) ? DarkThemeColours() : LightThemeColours());
  // Setting an equal palette is skipped, which spares every window a repaint.
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
  Window().UpdateStatusBar();
}

}  // namespace vela
