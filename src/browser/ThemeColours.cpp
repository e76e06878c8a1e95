/*
 * Holds two fixed colour tables, light and dark, plus a current table that starts as a copy of the
 * light one and is overwritten by SetThemeColours. ThemeColours returns a reference to that
 * current table, so a reference held by a caller sees later changes. It also builds the light and
 * dark palettes and computes contrast ratios from relative luminance.
 */
#include "browser/ThemeColours.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace vela {

namespace {

TThemeColours& Current() {
  // Created on first use, from a copy of the light table.
  static TThemeColours colours = LightThemeColours();
  return colours;
}

// Converts a gamma-encoded sRGB channel in 0..1 to linear light, as relative luminance requires.
double Linear(double Channel) {
  return Channel <= 0.03928 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
}

// Weights linear red, green and blue by the eye's sensitivity; 0 for black, 1 for white.
double Luminance(const QColor& C) {
  const QColor rgb = C.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

const TThemeColours& LightThemeColours() {
  static const TThemeColours colours{
      .Alert = QColor(200, 0, 0),
      .ProblemBackground = QColor(255, 218, 160),
      .ProblemFrame = QColor(205, 92, 0),
      .ProblemText = QColor(160, 64, 0),
      .Grid = QColor(192, 192, 192),
      .RealTimeBar = QColor(Qt::red),
      .Raise = QColor(0, 128, 0),
      .Lower = QColor(255, 0, 0),
      .EntryUsed = QColor(255, 0, 0),
      .EntryFree = QColor(0, 128, 0),
  };
  return colours;
}

const TThemeColours& DarkThemeColours() {
  static const TThemeColours colours{
      .Alert = QColor(255, 110, 110),
      .ProblemBackground = QColor(92, 52, 8),
      .ProblemFrame = QColor(255, 150, 40),
      .ProblemText = QColor(255, 170, 80),
      .Grid = QColor(72, 72, 72),
      .RealTimeBar = QColor(255, 90, 90),
      .Raise = QColor(60, 190, 60),
      .Lower = QColor(255, 90, 90),
      .EntryUsed = QColor(150, 20, 20),
      .EntryFree = QColor(20, 100, 20),
  };
  return colours;
}

const TThemeColours& ThemeColours() { return Current(); }

// Assigns in place, so references returned earlier by ThemeColours stay valid and show the new
// colours.
void SetThemeColours(const TThemeColours& Colours) { Current() = Colours; }

QPalette LightPalette() {
  QPalette p = QApplication::style()->standardPalette();
  // Only the Active and Inactive groups get the darker highlight; Disabled keeps the style's own.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::Highlight, QColor(30, 100, 160));
  return p;
}

QPalette DarkPalette() {
  // Greys rather than black, so that borders and raised parts still show;
  // text light enough for a 4.5:1 contrast on every background it stands on.
  const QColor window(43, 43, 46);
  const QColor base(30, 30, 32);
  const QColor alternate(38, 38, 41);
  const QColor text(228, 228, 228);
  const QColor disabledText(150, 150, 150);
  const QColor button(58, 58, 62);
  const QColor highlight(38, 79, 120);
  const QColor link(120, 180, 255);
  QPalette p;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // The disabled group differs only in its text roles and its selection.
    const bool disabled = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, alternate);
    p.setColor(group, QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::PlaceholderText, disabledText);
    p.setColor(group, QPalette::Text, disabled ? disabledText : text);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
    p.setColor(group, QPalette::BrightText, QColor(255, 110, 110));
    p.setColor(group, QPalette::Light, QColor(80, 80, 86));
    p.setColor(group, QPalette::Midlight, QColor(68, 68, 72));
    p.setColor(group, QPalette::Mid, QColor(50, 50, 54));
    p.setColor(group, QPalette::Dark, QColor(24, 24, 26));
    p.setColor(group, QPalette::Shadow, QColor(10, 10, 10));
    // A disabled selection uses the button colour, so it looks dimmed.
    p.setColor(group, QPalette::Highlight, disabled ? button : highlight);
    p.setColor(group, QPalette::HighlightedText, disabled ? disabledText : QColor(255, 255, 255));
    p.setColor(group, QPalette::Link, link);
    p.setColor(group, QPalette::LinkVisited, QColor(190, 150, 255));
  }
  return p;
}

double ContrastRatio(const QColor& A, const QColor& B) {
  const double a = Luminance(A);
  const double b = Luminance(B);
  // Adding 0.05 to both keeps the ratio finite against black, and argument order does not matter:
  // white on black gives 1.05/0.05 = 21, equal colours give 1.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace vela
