#pragma once
// The application's tool windows by name: how a window of a kind is made,
// the one window open per name, and their layout strings kept in the
// application's settings so that the windows open at exit come back at the
// next start.
//
// How to host content in a tool window (box setup, WAN boxes, monitors...):
//
//   // once, at start-up (the main window does it for its own kinds):
//   TToolWindows::Instance()->RegisterKind(QStringLiteral("WanBoxes"),
//       [boxes](const QString& Key) -> QWidget* { return MakeWanBoxesFrame(boxes); });
//   // whenever the user asks for it (a menu entry):
//   TToolWindows::Instance()->Open(QStringLiteral("WanBoxes"));
//
// Open(Kind, Key) brings the window named "Kind" (or "Kind:Key") forward
// when it is open; otherwise it asks the kind's factory for the content,
// puts it into a new TNoNameWindow (a property frame names the window after
// its object) and shows it where that window was last time. Key tells the
// object apart (one window per box: the box's MAC address, for example).
// A factory returns null when its object no longer exists: nothing opens
// then, and a window remembered from the last run is skipped quietly.
// A kind registered with RegisterWindowKind makes a whole window itself
// (the Object Explorer, a general browser).
//
// Register kinds in a main window feature's RegisterToolWindowKinds
// (MainWindowFeature.h) or at any later time: windows of a kind that were
// open at the last exit come back as soon as their kind is registered
// (within the first seconds of the run).
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QSettings;
class QTimer;

namespace vela {

class TNoNameWindow;
class TVelaObject;

class TToolWindows : public QObject {
  Q_OBJECT

 public:
  // SettingsFile: an INI file to keep the layouts in; empty: the program's
  // settings (AppSettings).
  explicit TToolWindows(const QString& SettingsFile = QString(), QObject* parent = nullptr);
  ~TToolWindows() override;

  // The instance in use (the main window's), or null.
  static TToolWindows* Instance();

  using TContentFactory = std::function<QWidget*(const QString& Key)>;
  // Content hosted in a TNoNameWindow.
  void RegisterKind(const QString& Kind, TContentFactory MakeContent);
  // A window made whole by the factory (it must be a top-level widget).
  void RegisterWindowKind(const QString& Kind, TContentFactory MakeWindow);
  bool HasKind(const QString& Kind) const;

  // Opens or brings forward the window of Kind and Key; null when the kind
  // is unknown or its factory made nothing.
  QWidget* Open(const QString& Kind, const QString& Key = QString());
  // Opens it now or, while its object does not exist yet (a box that has
  // not reported), once it does: tried again like a restored window.
  void OpenWhenReady(const QString& Kind, const QString& Key = QString(), int RetryMs = 1000, int RetryCount = 12);
  // The open window of that name, or null.
  QWidget* Find(const QString& Kind, const QString& Key = QString()) const;
  // Takes an already made top-level window under a name, so that its layout
  // is kept and it comes back at the next start (its kind must be known).
  void Adopt(QWidget* Window, const QString& Kind, const QString& Key = QString());
  static QString WindowName(const QString& Kind, const QString& Key);
  // The names of the open windows, sorted.
  QStringList OpenNames() const;

  // ---- persistence
  // The layout string of a window (TNoNameWindow or TGeneralBrowser).
  static QString LayoutOf(QWidget* Window);
  // The remembered layout string of a name (empty when none).
  QString StoredLayout(const QString& Name) const;
  // Remembers the layouts of the open windows and which are open; the main
  // window calls it when it closes, before the windows go.
  void SaveOpenWindows();
  // Opens the windows that were open at the last exit. A window whose
  // factory makes nothing yet (its object not found) is tried again every
  // RetryMs for RetryCount times (boxes report within seconds), then
  // skipped quietly.
  void RestoreOpenWindows(int RetryMs = 1000, int RetryCount = 12);
  // Names still waiting to be restored.
  QStringList PendingRestores() const { return fPending; }
  // Closes every open tool window (without forgetting that they were open).
  void CloseAll();

 private:
  struct TKind {
    TContentFactory Make;
    bool WholeWindow = false;
  };
  QWidget* Make(const QString& Name, const QString& Layout);
  void Track(QWidget* Window, const QString& Name);
  void Remember(const QString& Name, QWidget* Window);
  void RetryPending();
  void RestoreKind(const QString& Kind);
  QSettings* Settings() const { return fSettings; }

  QSettings* fSettings = nullptr;
  QHash<QString, TKind> fKinds;
  QHash<QString, QPointer<QWidget>> fOpen;
  QStringList fPending;
  QTimer* fRetryTimer = nullptr;
  int fRetriesLeft = 0;
  bool fSaving = false;
};

}  // namespace vela
