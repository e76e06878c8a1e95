#pragma once
// The colours that painters use beyond the palette's own roles, one table
// per theme: the light one the program always had and a dark one for a dark
// venue (dim, not inverted: dark backgrounds, light text, the same hues
// lifted so they keep their contrast). The theme chooser sets the table with
// the application's palette; painters read it at every paint, so an open
// window changes with the theme at its next repaint.
#include <QColor>
#include <QPalette>

namespace vela {

struct TThemeColours {
  QColor Alert;              // text that asks for action ("Save Changes")
  QColor ProblemBackground;  // a cell with a problem
  QColor ProblemFrame;       // its frame, visible on a selected row too
  QColor ProblemText;        // a problem named in text (the status bar's count)
  QColor Grid;               // the lists' cell lines
  QColor RealTimeBar;        // a level bar fed in real time
  QColor Raise;              // a deflection upwards (channel views' drag bar)
  QColor Lower;              // and downwards
  QColor EntryUsed;          // the input box's background while it is used
  QColor EntryFree;          // and while it waits
};

const TThemeColours& LightThemeColours();
const TThemeColours& DarkThemeColours();
// The table in use (the light one until another is set).
const TThemeColours& ThemeColours();
void SetThemeColours(const TThemeColours& Colours);

// The palettes of the light theme (the style's own, with a selection dark
// enough for white text) and of the dark theme.
QPalette LightPalette();
QPalette DarkPalette();

// WCAG 2 contrast ratio of two colours, 1 to 21 (4.5 is the least for text).
double ContrastRatio(const QColor& A, const QColor& B);

}  // namespace vela
