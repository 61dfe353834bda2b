// The real Windows window, started as a program and driven from another process as a user's
// clicks and keys would drive it, and what it shows read back through the system.
#pragma once

#include "platform/WindowsApi.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace windowtest {

inline const std::wstring kTitle = L"Veilbox Key Data Swapper";

// Asked with WM_GETTEXT: GetWindowText does not read another process's controls.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
// The child of `parent` whose text is `text`, or null.
HWND ChildWithText(HWND parent, const std::wstring& text);

// Waits up to `bound` for `find` to answer.
HWND WaitFor(const std::function<HWND()>& find,
             std::chrono::seconds bound = std::chrono::seconds(20));
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::seconds bound = std::chrono::seconds(20));

// The icon a message box shows: the system's own for a failure or for news, or none.
enum class MessageIcon { None, Information, Error, Other };

// How often each colour is drawn in `window`'s area of the screen.
std::map<COLORREF, int> ColoursShown(HWND window);

// A message box's text, title, icon and buttons.
struct Message {
  std::wstring title;
  std::wstring text;
  MessageIcon icon = MessageIcon::None;
  int buttons = 0;
};
Message ReadMessage(HWND box);
// The first line of a message box's text too wide for the box in the message font, which the box
// would wrap (and wine's then cuts a word); "" when each line has a line of the box to itself.
std::wstring LineTooWide(HWND box);

// The question before an irreversible write, as its task dialog shows it.
struct Question {
  std::wstring title;
  std::wstring text;
  std::map<int, std::wstring> answers;  // by control identifier
  int defaultAnswer = 0;
};
Question ReadQuestion(HWND dialog);

// The name box of a file dialog, and the folder it shows.
HWND FileNameBox(HWND fileDialog);
std::wstring FolderShown(HWND fileDialog);

// A key, with Alt held or not.
struct Stroke {
  WORD key;
  bool alt = false;
};
// Sends the strokes as the keyboard does, all in one go, to the window that has the focus.
void SendKeys(const std::vector<Stroke>& strokes);

// The real program, started in `folder` with `arguments`, ended at the end if still running.
class Program {
 public:
  explicit Program(const std::string& folder, const std::vector<std::wstring>& arguments = {},
                   const std::string& program = WINDOW_PROGRAM);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The main window, once it is shown (null if it never was).
  HWND Main();
  HWND Control(int id) { return ::GetDlgItem(Main(), id); }
  DWORD Id() const { return process_.dwProcessId; }

  void Type(int box, const std::string& text);
  // Posted, not sent: a click may open a modal dialog, and the test must go on meanwhile.
  void Click(int button);
  // Makes the window the one that takes the keyboard's keys.
  void Activate();

  // The next visible dialog of the program owned by `owner` (the main window when null), or
  // null after 20 s.
  HWND NextDialog(HWND owner = nullptr);
  // Closes a dialog as its button `id` would, and waits until it is gone.
  void Answer(HWND dialog, int id);
  // The message boxes a click opens, one after another, each closed with OK; a box beyond
  // `expected` is reported as "(more)".
  std::vector<Message> Messages(int expected);

  DWORD WaitForExit();

  // A window of the program that stays open beside the main one (the README viewer), and is no
  // dialog that NextDialog and Messages wait for.
  void Beside(HWND window) { beside_ = window; }

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  HWND beside_ = nullptr;
};

}  // namespace windowtest
