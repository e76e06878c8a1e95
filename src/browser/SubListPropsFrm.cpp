/*
 * Builds a frame holding a tab widget with two pages, each holding a browser in list mode with
 * columns and root decorations, and registers the class through the frame macro. The constructor
 * adds Output before Input, so they take the first and second tabs; the destructor calls
 * BeginDestroy and then clears both browsers' roots.
 */
#include "browser/SubListPropsFrm.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "browser/Browser.h"
#include "browser/BrowserView.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TSubListPropsFrame, TPropsFrame)

namespace {

// Sheet is an out-parameter so the caller's field receives the page widget; the margin-free layout
// lets the browser fill the whole page.
TVelaBrowser* AddBrowserPage(QTabWidget* Pages, QWidget*& Sheet, const QString& Name, const QString& Caption) {
  Sheet = new QWidget;
  Sheet->setObjectName(Name);
  auto* layout = new QVBoxLayout(Sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* browser = new TVelaBrowser(Sheet);
  layout->addWidget(browser);
  // Root lines, list mode with columns.
  browser->TreeView()->setRootIsDecorated(true);
  browser->SetWithColumns(true);
  browser->SetAsListView(true);
  Pages->addTab(Sheet, Caption);
  return browser;
}

}  // namespace

TSubListPropsFrame::TSubListPropsFrame(QWidget* AOwner) : TPropsFrame(AOwner) {
  resize(576, 350);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);
  OutputBrowser = AddBrowserPage(PageControl1, OutputSheet, QStringLiteral("OutputSheet"), QStringLiteral("Output"));
  OutputBrowser->setObjectName(QStringLiteral("OutputBrowser"));
  InputBrowser = AddBrowserPage(PageControl1, InputSheet, QStringLiteral("InputSheet"), QStringLiteral("Input"));
  InputBrowser->setObjectName(QStringLiteral("InputBrowser"));
}

// The roots are cleared after BeginDestroy and before Qt destroys the child browsers with the
// frame.
TSubListPropsFrame::~TSubListPropsFrame() {
  BeginDestroy();
  OutputBrowser->SetRootObject(nullptr);
  InputBrowser->SetRootObject(nullptr);
}

}  // namespace vela
