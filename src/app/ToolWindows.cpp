/*
 * Tracks tool windows by the name Kind or Kind:Key, makes them through registered factories, and
 * keeps each name's layout string and the list of open names in a QSettings this object owns. Open
 * reuses the tracked window or calls Make, which either places a whole window from the layout or
 * wraps factory content in a new TNoNameWindow; Track then watches the window's close and
 * destruction. Names that cannot be made yet wait in fPending and are retried by RestoreKind when
 * their kind registers, and by the retry timer until fRetriesLeft runs out. Instance returns the
 * last constructed object.
 */
#include "app/ToolWindows.h"

#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/BrowserForm.h"
#include "app/NoNameForm.h"
#include "browser/PropertiesFrame.h"
#include "platform/AppSettings.h"

namespace vela {

namespace {

TToolWindows* gInstance = nullptr;

const QString kGroup = QStringLiteral("ToolWindows");
const QString kOpenKey = QStringLiteral("ToolWindows/Open");

// Settings keys must not hold the group separators.
QString LayoutKey(const QString& Name) {
  QString key = Name;
  // For example, the name Monitor:a/b is stored under ToolWindows/Layout/Monitor:a|b, so a slash
  // in a key does not open a settings subgroup.
  key.replace('/', '|').replace('\\', '|');
  return kGroup + QStringLiteral("/Layout/") + key;
}

}  // namespace

TToolWindows::TToolWindows(const QString& SettingsFile, QObject* parent)
    : QObject(parent),
      fSettings(SettingsFile.isEmpty() ? NewAppSettings().release()
                                       : new QSettings(SettingsFile, QSettings::IniFormat)) {
  // NewAppSettings hands over ownership through release(); parenting the settings to this frees
  // either kind of settings together with the object.
  fSettings->setParent(this);
  fRetryTimer = new QTimer(this);
  connect(fRetryTimer, &QTimer::timeout, this, &TToolWindows::RetryPending);
  gInstance = this;
}

TToolWindows::~TToolWindows() {
  CloseAll();
  if (gInstance == this) gInstance = nullptr;
}

TToolWindows* TToolWindows::Instance() { return gInstance; }

void TToolWindows::RegisterKind(const QString& Kind, TContentFactory MakeContent) {
  fKinds[Kind] = TKind{std::move(MakeContent), false};
  RestoreKind(Kind);
}

void TToolWindows::RegisterWindowKind(const QString& Kind, TContentFactory MakeWindow) {
  fKinds[Kind] = TKind{std::move(MakeWindow), true};
  RestoreKind(Kind);
}

void TToolWindows::RestoreKind(const QString& Kind) {
  // A kind registered after the start brings back its windows of the last run.
  QStringList still;
  for (const QString& name : std::as_const(fPending)) {
    // A name already open is not made twice; a name whose factory still gives null stays pending
    // for the timer.
    if (name.section(':', 0, 0) == Kind && !fOpen.value(name) && Make(name, StoredLayout(name))) continue;
    still << name;
  }
  fPending = still;
}

bool TToolWindows::HasKind(const QString& Kind) const { return fKinds.contains(Kind); }

QString TToolWindows::WindowName(const QString& Kind, const QString& Key) {
  return Key.isEmpty() ? Kind : Kind + ':' + Key;
}

QStringList TToolWindows::OpenNames() const {
  QStringList names;
  for (auto it = fOpen.cbegin(); it != fOpen.cend(); ++it)
    if (it.value()) names << it.key();
  names.sort();
  return names;
}

QWidget* TToolWindows::Find(const QString& Kind, const QString& Key) const {
  return fOpen.value(WindowName(Kind, Key)).data();
}

QString TToolWindows::LayoutOf(QWidget* Window) {
  // Only widgets of neither window type fall back to their geometry, written as Left, Top, Width
  // and Height entries.
  if (auto* tool = qobject_cast<TNoNameWindow*>(Window)) return tool->FormAsString();
  if (auto* browser = qobject_cast<TGeneralBrowser*>(Window)) return browser->FormAsString();
  if (!Window) return {};
  const QRect r = Window->geometry();
  return CommaText({QStringLiteral("Left=%1").arg(r.x()), QStringLiteral("Top=%1").arg(r.y()),
                    QStringLiteral("Width=%1").arg(r.width()), QStringLiteral("Height=%1").arg(r.height())});
}

QString TToolWindows::StoredLayout(const QString& Name) const { return fSettings->value(LayoutKey(Name)).toString(); }

void TToolWindows::Remember(const QString& Name, QWidget* Window) {
  if (Window) fSettings->setValue(LayoutKey(Name), LayoutOf(Window));
}

void TToolWindows::Track(QWidget* Window, const QString& Name) {
  fOpen[Name] = Window;
  auto closing = [this, Name](QWidget* w) {
    // The window's place is kept for the next time it opens.
    Remember(Name, w);
    // While CloseAll runs, fSaving is set, so closing keeps the entry; otherwise the entry goes
    // only if it still points at this window and not at a newer one of the same name.
    if (!fSaving && fOpen.value(Name) == w) fOpen.remove(Name);
  };
  if (auto* tool = qobject_cast<TNoNameWindow*>(Window))
    connect(tool, &TNoNameWindow::Closing, this, [closing](TNoNameWindow* w) { closing(w); });
  else if (auto* browser = qobject_cast<TGeneralBrowser*>(Window))
    connect(browser, &TGeneralBrowser::Closing, this, [closing](TGeneralBrowser* w) { closing(w); });
  connect(Window, &QObject::destroyed, this, [this, Name] {
    // The null check makes this remove only an entry whose window is gone, not one that already
    // holds a live window of the same name.
    if (fOpen.contains(Name) && !fOpen.value(Name)) fOpen.remove(Name);
  });
}

QWidget* TToolWindows::Make(const QString& Name, const QString& Layout) {
  const QString kind = Name.section(':', 0, 0);
  const QString key = Name.section(':', 1);
  auto it = fKinds.constFind(kind);
  // An unknown kind, or a kind whose factory is empty, opens nothing; a factory that returns null
  // means its object is not there yet.
  if (it == fKinds.constEnd() || !it->Make) return nullptr;
  const QStringList layout = SplitCommaText(Layout);
  QWidget* made = it->Make(key);
  if (!made) return nullptr;
  QWidget* window = made;
  if (it->WholeWindow) {
    if (auto* browser = qobject_cast<TGeneralBrowser*>(window); browser && !Layout.isEmpty())
      browser->CreateFormFromStrings(layout);
    else if (!Layout.isEmpty())
      window->setGeometry(
          LayoutValue(layout, QStringLiteral("Left")).toInt(), LayoutValue(layout, QStringLiteral("Top")).toInt(),
          LayoutValue(layout, QStringLiteral("Width")).toInt(), LayoutValue(layout, QStringLiteral("Height")).toInt());
  } else {
    auto* tool = new TNoNameWindow(nullptr);
    tool->setObjectName(QStringLiteral("NoNameWindow_") + kind);
    tool->setWindowTitle(made->windowTitle().isEmpty() ? kind : made->windowTitle());
    if (!Layout.isEmpty()) {
      // The content is the factory's; the layout string gives the place.
      QStringList place = layout;
      // Only the layout's other entries are passed on, since the content comes from the factory.
      place.erase(std::remove_if(place.begin(), place.end(),
                                 [](const QString& e) { return e.startsWith(QStringLiteral("PropsFrame=")); }),
                  place.end());
      tool->CreateFormFromStrings(place, nullptr);
    } else {
      // The content's design size where it set one, else the size it asks
      // for; at least what it needs.
      const QSize wanted = made->testAttribute(Qt::WA_Resized) ? made->size() : made->sizeHint();
      // For example, content with a size hint of 150 x 300 and no larger minimum opens at 200 x
      // 300, because the 200 x 120 floor raises the width.
      tool->resize(wanted.expandedTo(made->minimumSizeHint()).expandedTo(QSize(200, 120)));
    }
    tool->SetContent(made);
    if (auto* frame = tool->ContainedEdit()) frame->CheckFormCaption(nullptr);
    // A stored Floating=false, in any case, makes the window dockable again.
    if (LayoutValue(layout, QStringLiteral("Floating")).toUpper() == QLatin1String("FALSE")) tool->SetDockable(true);
    window = tool;
  }
  Track(window, Name);
  window->show();
  window->raise();
  return window;
}

QWidget* TToolWindows::Open(const QString& Kind, const QString& Key) {
  const QString name = WindowName(Kind, Key);
  if (QWidget* open = fOpen.value(name).data()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  return Make(name, StoredLayout(name));
}

void TToolWindows::OpenWhenReady(const QString& Kind, const QString& Key, int RetryMs, int RetryCount) {
  if (Open(Kind, Key)) return;
  const QString name = WindowName(Kind, Key);
  if (!fPending.contains(name)) fPending << name;
  // A second request never shortens a count already running: with 5 retries left and RetryCount
  // 12, 12 remain, and a running timer keeps its interval.
  fRetriesLeft = std::max(fRetriesLeft, RetryCount);
  if (!fRetryTimer->isActive()) fRetryTimer->start(RetryMs);
}

void TToolWindows::Adopt(QWidget* Window, const QString& Kind, const QString& Key) {
  if (!Window || !fKinds.contains(Kind)) return;
  const QString name = WindowName(Kind, Key);
  if (QWidget* old = fOpen.value(name).data(); old && old != Window) return;  // one window per name
  Track(Window, name);
}

void TToolWindows::SaveOpenWindows() {
  QStringList names;
  for (auto it = fOpen.cbegin(); it != fOpen.cend(); ++it) {
    QWidget* w = it.value().data();
    // Hidden windows are neither remembered nor listed, so they do not reopen at the next start.
    if (!w || !w->isVisible()) continue;
    Remember(it.key(), w);
    names << it.key();
  }
  names.sort();
  fSettings->setValue(kOpenKey, names);
  fSettings->sync();
}

void TToolWindows::RestoreOpenWindows(int RetryMs, int RetryCount) {
  fPending.clear();
  const QStringList names = fSettings->value(kOpenKey).toStringList();
  for (const QString& name : names) {
    if (fOpen.value(name)) continue;
    // A kind not registered yet may come later in the start-up.
    if (!fKinds.contains(name.section(':', 0, 0)) || !Make(name, StoredLayout(name))) fPending << name;
  }
  fRetriesLeft = RetryCount;
  // With RetryCount 0 nothing is retried by the timer, but the names stay in fPending, so
  // RestoreKind can still make them when their kind registers.
  if (!fPending.isEmpty() && fRetriesLeft > 0) fRetryTimer->start(RetryMs);
}

void TToolWindows::RetryPending() {
  QStringList still;
  for (const QString& name : std::as_const(fPending))
    if (!fOpen.value(name) && !Make(name, StoredLayout(name))) still << name;
  fPending = still;
  // With RetryCount 12 and RetryMs 1000, a name gets twelve timed tries, about twelve seconds,
  // before it is dropped.
  if (fPending.isEmpty() || --fRetriesLeft <= 0) {
    fRetryTimer->stop();
    fPending.clear();  // objects that did not come back: skipped
  }
}

void TToolWindows::CloseAll() {
  fRetryTimer->stop();
  fPending.clear();
  fSaving = true;
  // The loop works on a copy because deleting a window runs the destroyed handler, which removes
  // its entry from fOpen; fSaving keeps the closing handler from removing entries as well.
  const auto open = fOpen;
  for (const QPointer<QWidget>& w : open) {
    if (!w) continue;
    w->close();
    delete w.data();
  }
  fOpen.clear();
  fSaving = false;
}

}  // namespace vela
