/*
 * A numeric entry box that shows typed characters and whether the current entry has already been
 * used. It turns the entry into integers, tenths, word pairs, DMX addresses or times. Every live
 * box is kept in a shared registry. Each state change calls Mirror, which repaints this box and
 * sends its pointer to every other box; Dispatch copies text and used flag from that box and
 * repaints without mirroring again. Key events go through BoxKeyDown, then BoxKeyPress for single
 * characters, and only unconsumed keys reach the QFrame base.
 */
#include "browser/InpBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "browser/ThemeColours.h"

namespace vela {

namespace {

// Function-local static registry: the constructor appends each box and the destructor removes it.
// Dispatch uses it to check that a mirrored pointer still names a live box.
std::vector<TInpBox*>& Boxes() {
  static std::vector<TInpBox*> boxes;
  return boxes;
}

// Gives the digit's value, or -1 for anything else. The letters a-f and A-F count only when hex is
// set.
int DigitValue(QChar c, bool hex) {
  if (c >= '0' && c <= '9') return c.unicode() - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
  return -1;
}

// Reads a number from the start of Text; Consumed tells how far it got and
// Digits how many digits it saw. The value wraps at 32 bits.
int32_t ParseLeading(const QString& Text, int& Consumed, int& Digits) {
  // Only plain spaces are skipped, since no other whitespace is checked. An optional sign, then a
  // "$", "x", "X" or "0x" prefix, switches to base 16. Example: "-$1F" reads 1 and F as 31,
  // returns -31, Consumed 4, Digits 2.
  int i = 0;
  const int n = Text.size();
  while (i < n && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  bool hex = false;
  if (i < n && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  uint32_t value = 0;
  Digits = 0;
  // Stops at the first character that is not a digit, so trailing text is left unconsumed.
  for (int d; i < n && (d = DigitValue(Text[i], hex)) >= 0; ++i, ++Digits)
    value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
  Consumed = i;
  // Negation is done in unsigned arithmetic, so large values wrap instead of overflowing a signed
  // int.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

// Trailing text is ignored and no digits give 0: "12abc" gives 12 and "" gives 0.
int32_t EntryIntValue(const QString& Text) {
  int consumed = 0;
  int digits = 0;
  return ParseLeading(Text, consumed, digits);
}

// True only when the trimmed text is wholly one number with at least one digit: "12 " passes; "-",
// "" and "1.5" fail. Value is written in every case.
bool EntryStrictInt(const QString& Text, int32_t& Value) {
  const QString s = Text.trimmed();
  int consumed = 0;
  int digits = 0;
  Value = ParseLeading(s, consumed, digits);
  return digits > 0 && consumed == s.size();
}

// Returns tenths of a second in 16 bits, or 0 for a form it does not accept. "1:30" gives 900,
// "130" gives 900 as well, "12." gives 120, ".5" gives 5, "12345" gives 0 and "1.25" gives 0.
uint16_t EntryTimeValue(const QString& Text) {
  QString s = Text.trimmed();
  // A lone ".5" becomes "0.5" so its left side is a strict integer; ".55" is not padded and so
  // fails later.
  if (s.startsWith('.') && s.size() == 2) s.prepend('0');
  if (s.isEmpty()) return 0;
  // Whole numbers: the last two digits are seconds, the ones before minutes.
  auto t = static_cast<uint16_t>(EntryIntValue(s) * 10);
  int32_t whole = 0;
  // Example "130": t is 1300; 1300 % 1000 = 300 plus (1300 / 1000) * 600 = 600 gives 900, which is
  // 1 min 30 s. Entries under 10 skip this and stay plain seconds.
  if (t >= 100 && EntryStrictInt(s, whole)) t = static_cast<uint16_t>(t % 1000 + (t / 1000) * 600);
  const int colon = s.indexOf(':');
  if (colon >= 0) {
    int32_t minutes = 0;
    int32_t seconds = 0;
    if (!EntryStrictInt(s.left(colon), minutes) || !EntryStrictInt(s.mid(colon + 1), seconds)) return 0;
    return static_cast<uint16_t>(minutes * 600 + seconds * 10);
  }
  if (s.endsWith('.')) {
    int32_t before = 0;
    return EntryStrictInt(s.left(s.size() - 1), before) ? static_cast<uint16_t>(10 * before) : 0;
  }
  const int dot = s.indexOf('.');
  // Without a dot, more than four characters is rejected, which limits whole numbers to the MMSS
  // form.
  if (dot < 0) return s.size() > 4 ? 0 : t;
  // Exactly one digit may follow the dot.
  if (s.size() - dot - 1 != 1) return 0;
  int32_t before = 0;
  int32_t tenth = 0;
  if (!EntryStrictInt(s.left(dot), before) || !EntryStrictInt(s.mid(dot + 1), tenth)) return 0;
  return static_cast<uint16_t>(10 * before + tenth);
}

// ---------------------------------------------------------------------------

TInpBox::TInpBox(QWidget* parent) : QFrame(parent) {
  // Show runs before registration, so the box first paints its empty, unused state with the free
  // colour.
  resize(141, 28);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setFocusPolicy(Qt::StrongFocus);
  InpviewPanel = new QFrame(this);
  InpviewPanel->setObjectName(QStringLiteral("InpviewPanel"));
  InpviewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InputView = new QLabel(InpviewPanel);
  InputView->setObjectName(QStringLiteral("InputView"));
  InputView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  InputView->setAutoFillBackground(true);
  QFont font = InputView->font();
  font.setPixelSize(13);
  font.setBold(true);
  InputView->setFont(font);
  auto* inner = new QVBoxLayout(InpviewPanel);
  inner->setContentsMargins(1, 1, 1, 1);
  inner->addWidget(InputView);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->addWidget(InpviewPanel);
  Show();
  Boxes().push_back(this);
}

// Removing the box here keeps Mirror and Dispatch from reaching a destroyed box.
TInpBox::~TInpBox() {
  auto& boxes = Boxes();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

const std::vector<TInpBox*>& TInpBox::Registry() { return Boxes(); }

// The theme colour is read on every call, so a later Show picks up theme changes.
QColor TInpBox::EntryColour() const { return fUsed ? ThemeColours().EntryUsed : ThemeColours().EntryFree; }

void TInpBox::Show() {
  InputView->setText(fText);
  QPalette pal = InputView->palette();
  pal.setColor(QPalette::Window, EntryColour());
  pal.setColor(QPalette::WindowText, Qt::white);
  InputView->setPalette(pal);
}

// Each state setter ends here, so every registered box ends up with the same text and used flag.
void TInpBox::Mirror() {
  Show();
  // A copy, since a receiving box must not change the registry, but be safe.
  const std::vector<TInpBox*> boxes = Boxes();
  for (TInpBox* box : boxes)
    if (box != this) SendMessageTo(box, WM_InpBoxMirror, reinterpret_cast<intptr_t>(this));
}

// Other messages, a null source, the box itself and pointers no longer in the registry are
// ignored. Show is called rather than Mirror, so a mirrored change does not bounce back.
void TInpBox::Dispatch(TMessage& Message) {
  if (Message.Msg != WM_InpBoxMirror) return;
  auto* source = reinterpret_cast<TInpBox*>(Message.WParam);
  const auto& boxes = Boxes();
  if (!source || source == this || std::find(boxes.begin(), boxes.end(), source) == boxes.end()) return;
  fText = source->fText;
  fUsed = source->fUsed;
  Show();
}

// The first character typed after an entry was used starts a new entry. With "12" used, typing 5
// gives "5"; with "12" unused it gives "125".
void TInpBox::AddInpChar(QChar CH) {
  if (fUsed) {
    fText.clear();
    fUsed = false;
  }
  fText += CH;
  Mirror();
}

void TInpBox::ClearInp() {
  fText.clear();
  fUsed = false;
  Mirror();
}

// The used flag is kept unless SetNotUsed clears it.
void TInpBox::SetInpStr(const QString& S, bool SetNotUsed) {
  fText = S;
  if (SetNotUsed) fUsed = false;
  Mirror();
}

void TInpBox::SetInpUsed() {
  fUsed = true;
  Mirror();
}

// Can only set the flag, never clear it; false leaves the entry as it is.
void TInpBox::MarkUsed(bool SetUsed) {
  if (SetUsed) SetInpUsed();
}

// The value is read before MarkUsed, whose Mirror would otherwise run first.
int32_t TInpBox::InpTall(bool SetUsed) {
  const int32_t value = EntryIntValue(fText);
  MarkUsed(SetUsed);
  return value;
}

// Integer part times ten plus the first digit after the dot. "12.5" gives 125 and "12.57" also
// gives 125. A non-digit after the dot adds 0.
uint16_t TInpBox::Preset10(bool SetUsed) {
  const QString s = fText.trimmed();
  uint32_t value = static_cast<uint32_t>(EntryIntValue(s)) * 10u;
  const int dot = s.indexOf('.');
  if (dot >= 0 && dot + 1 < s.size()) value += static_cast<uint32_t>(EntryIntValue(QString(s[dot + 1])));
  MarkUsed(SetUsed);
  return static_cast<uint16_t>(value);
}

// "2.5" gives (2 << 16) | 5 = 131077. Without a dot the whole entry is read by InpTall, which
// marks the entry used itself.
uint32_t TInpBox::Inp2Word(bool SetUsed) {
  const int dot = fText.indexOf('.');
  if (dot < 0) return static_cast<uint32_t>(InpTall(SetUsed));
  const auto high = static_cast<uint32_t>(EntryIntValue(fText.left(dot)));
  const auto low = static_cast<uint32_t>(EntryIntValue(fText.mid(dot + 1)));
  MarkUsed(SetUsed);
  return (high << 16) | low;
}

// The split is at the last "." or ":". "2.10" gives (2 - 1) * 512 + 10 = 522.
uint32_t TInpBox::InpDMX(bool SetUsed) {
  const int split = std::max(fText.lastIndexOf('.'), fText.lastIndexOf(':'));
  uint32_t value = 0;
  if (split < 0) {
    int32_t whole = 0;
    // A whole number must be strict. Otherwise EConvertError is thrown before MarkUsed, so a
    // rejected entry stays unused.
    if (!EntryStrictInt(fText, whole))
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(fText));
    value = static_cast<uint32_t>(whole);
  } else {
    const auto universe = static_cast<uint32_t>(EntryIntValue(fText.left(split)));
    const auto channel = static_cast<uint32_t>(EntryIntValue(fText.mid(split + 1)));
    value = (universe - 1u) * 512u + channel;
  }
  MarkUsed(SetUsed);
  return value;
}

// A whole number is always accepted here. With a separator (first "." else first ":") the universe
// must be at least 1 and the channel 1 to 512: "1.512" passes, "0.5" and "1.513" fail.
bool TInpBox::ValidInpDMX() const {
  int split = fText.indexOf('.');
  if (split < 0) split = fText.indexOf(':');
  if (split < 0) return true;
  int32_t universe = 0;
  int32_t channel = 0;
  return EntryStrictInt(fText.left(split), universe) && universe > 0 && EntryStrictInt(fText.mid(split + 1), channel) &&
         channel >= 1 && channel <= 512;
}

uint16_t TInpBox::InpTime(bool SetUsed) {
  const uint16_t value = EntryTimeValue(fText);
  MarkUsed(SetUsed);
  return value;
}

// ---------------------------------------------------------------------------
// Keys

void TInpBox::BoxKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  // Key set to 0 tells the caller the key was consumed; Backspace clears the whole entry, not one
  // character.
  if (Key == Qt::Key_Backspace) {
    ClearInp();
    Key = 0;
    return;
  }
  // Plain means no Shift, Ctrl or Alt; the keypad flag is tested separately.
  const bool plain = !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  if (Key == Qt::Key_Minus && (Shift & Qt::KeypadModifier) && plain) {
    // Keypad minus only starts a negative entry in an empty or used box. In any other case it
    // returns unconsumed and is not passed to OnKeyDown.
    if (fUsed || fText.isEmpty()) {
      AddInpChar('-');
      Key = 0;
    }
    return;
  }
  // Every other key goes to the OnKeyDown hook, which may consume it by setting Key to 0.
  if (OnKeyDown) OnKeyDown(Key, Shift);
}

void TInpBox::BoxKeyPress(QChar& Key) {
  // The backspace character is handled here too, for callers such as InpBoxKeyPress that deliver
  // characters only. A null QChar marks a consumed character.
  if (Key == '\b') {
    ClearInp();
    Key = QChar();
  } else if (Key == ',' || Key == '.') {
    // A comma is stored as ".", so both decimal keys give the same entry text.
    AddInpChar('.');
    Key = QChar();
  } else if (Key >= '0' && Key <= '9') {
    AddInpChar(Key);
    Key = QChar();
  } else if (OnKeyPress) {
    OnKeyPress(Key);
  }
}

void TInpBox::BoxKeyUp(int& Key, Qt::KeyboardModifiers Shift) {
  // The release of Backspace is swallowed because the press already cleared the entry.
  if (Key == Qt::Key_Backspace) {
    Key = 0;
    return;
  }
  if (OnKeyUp) OnKeyUp(Key, Shift);
}

void TInpBox::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // BoxKeyDown sees the key first; a key it or OnKeyDown consumed never reaches BoxKeyPress.
  BoxKeyDown(key, event->modifiers());
  if (key == 0) return event->accept();
  const QString text = event->text();
  // Only single-character text is offered as a typed character; other keys fall through to QFrame.
  if (text.size() == 1) {
    QChar ch = text[0];
    BoxKeyPress(ch);
    if (ch.isNull()) return event->accept();
  }
  QFrame::keyPressEvent(event);
}

void TInpBox::keyReleaseEvent(QKeyEvent* event) {
  int key = event->key();
  BoxKeyUp(key, event->modifiers());
  if (key == 0) return event->accept();
  QFrame::keyReleaseEvent(event);
}

}  // namespace vela
