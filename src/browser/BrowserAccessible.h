#pragma once
// What assistive technology reads of the browser's view. Rows of one list
// carry different column sets, while the view has a single header showing
// the focused row's titles; Qt's own table interface would name every cell's
// column after that header, so a screen reader would read another row's
// title ("1:SubNet, 5" for a cell under "1:Universe"). The view's interface
// here gives every cell its own row's column title as its column header, and
// otherwise reads as Qt's does: the header cells first, then the cells of
// the shown rows (those of collapsed and filtered rows left out) row by row.
namespace vela {

// Makes the browser views answer with this interface; once, before the first
// view is asked (the views call it when they are made).
void InstallBrowserAccessibility();

}  // namespace vela
