/*
 * Keeps a TTyxProblems of the box setup and shows it in the main window. Start hands both
 * browsers' models a cell-note callback that asks it about each cell. UpdateStatus rechecks the
 * boxes and refreshes a count label, bold and theme-coloured when there are problems, with each
 * problem in its tool tip. Stop takes the callbacks back.
 */
#include "app/ProblemsFeature.h"

#include <QLabel>
#include <QStatusBar>

#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ThemeColours.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxProblems.h"

namespace vela {

TProblemsFeature::TProblemsFeature(TBasicVelaAppForm1& Window)
    : TMainWindowFeature(Window), fProblems(std::make_unique<TTyxProblems>()) {}

TProblemsFeature::~TProblemsFeature() = default;

void TProblemsFeature::Start(TTyxBoxes&) {
  for (TVelaBrowser* browser : {Window().VelaBrowser1, Window().PortsBrowser1})
    if (browser)
      browser->Model()->OnCellNote = [this](TVelaObject* Part, TSFieldKind FK, uint32_t ID) {
        return fProblems->NoteOf(Part, FK, ID);
      };
}

void TProblemsFeature::AddStatusParts() {
  TBasicVelaAppForm1& window = Window();
  window.ProblemsLabel = new QLabel(&window);
  window.ProblemsLabel->setObjectName(QStringLiteral("Problems"));
  window.statusBar()->addPermanentWidget(window.ProblemsLabel);
}

void TProblemsFeature::UpdateStatus() {
  const TTyxBoxes* boxes = Window().BoxManager();
  QLabel* label = Window().ProblemsLabel;
  if (!boxes || !label) return;
  const bool changed = fProblems->Check(*boxes);
  // A problem reads in the theme's colour of problems (a new theme shows at the next update).
  const QString style =
      fProblems->Count() > 0
          ? QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(ThemeColours().ProblemText.name())
          : QString();
  // The refresh is skipped when the check found no change, the label already has text and the
  // style matches. A theme change alters the style and so forces a refresh.
  if (!changed && !label->text().isEmpty() && label->styleSheet() == style) return;
  label->setText(fProblems->CountText());
  label->setStyleSheet(style);
  QStringList lines;
  for (const TTyxProblem& problem : fProblems->Problems()) lines << problem.Text;
  label->setToolTip(lines.join('\n'));
  // The trees repaint so that their cell notes follow the new problems.
  for (TVelaBrowser* browser : {Window().VelaBrowser1, Window().PortsBrowser1})
    if (browser) browser->TreeView()->viewport()->update();
}

void TProblemsFeature::Stop() {
  for (TVelaBrowser* browser : {Window().VelaBrowser1, Window().PortsBrowser1})
    if (browser) browser->Model()->OnCellNote = nullptr;
}

}  // namespace vela
