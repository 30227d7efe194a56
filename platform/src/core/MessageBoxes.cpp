/*
 * Runs modal boxes by nesting message loops. A new box goes on a stack and into a log, its owner
 * is disabled, and the pump runs until something it dispatches sets an answer. Then the answer is
 * copied to the log, the box leaves the stack and the owner is enabled again. A box opened while
 * another waits runs inside that one's loop, so boxes finish from the front backwards.
 */
#include "core/MessageBoxes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/ChangeNotifier.h"
#include "core/MessagePump.h"
#include "core/Window.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "messages/Messages.h"

namespace platform::core {
namespace {

struct Box {
  // Identifies the box across pump rounds, since its place in the vectors can change.
  int serial;
  MessageBoxView view;
};

std::vector<Box> stack;  // back is the box in front
std::vector<Box> log;
int nextSerial = 1;

bool hasCancel(UINT type) { return (type & MB_TYPEMASK) == MB_OKCANCEL; }

Box* findBox(int serial) {
  auto it = std::find_if(stack.begin(), stack.end(), [serial](const Box& b) { return b.serial == serial; });
  return it == stack.end() ? nullptr : &*it;
}

}  // namespace

bool messageBoxUp() { return !stack.empty(); }

std::string answerMessageBox(int result) {
  if (stack.empty()) return messages::tr("no message box is up");
  Box& top = stack.back();
  // An answered box stays on the stack until its own loop sees the answer, so a second answer can
  // arrive in between.
  if (top.view.answer != 0) return messages::tr("the message box in front is already answered");
  if (result != IDOK && !(result == IDCANCEL && hasCancel(top.view.type))) return messages::tr("the message box has no such button");
  top.view.answer = result;
  return {};
}

std::string dismissMessageBox() {
  if (stack.empty()) return messages::tr("no message box is up");
  return answerMessageBox(hasCancel(stack.back().view.type) ? IDCANCEL : IDOK);
}

void resetMessageBoxes() {
  stack.clear();
  log.clear();
  nextSerial = 1;
}

int runMessageBox(HWND owner, std::u16string text, std::u16string caption, UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  // Other button sets are refused with 0 before anything is logged or put up.
  if (buttons != MB_OK && buttons != MB_OKCANCEL) return 0;
  HWND ownerTop = owner ? topLevelOf(owner) : nullptr;
  const int serial = nextSerial++;
  MessageBoxView view{std::move(text), std::move(caption), type, ownerTop, 0};
  log.push_back({serial, view});
  stack.push_back({serial, std::move(view)});
  // A second box for the same owner finds it disabled already and leaves it so; the first box
  // enables it when it ends.
  const bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
  if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
  announce({ChangeKind::messageBoxes, ownerTop, nullptr});
  // Looked up by serial each time: a nested box can grow the vector and move its elements. An
  // answer of 0 means still waiting.
  while (findBox(serial)->view.answer == 0) {
    if (pumpRound(true) == RoundResult::stuck) {
      std::fprintf(stderr, "%s\n", messages::tr("device: a message box waits for an answer that can never come; it is dismissed"));
      findBox(serial)->view.answer = hasCancel(type) ? IDCANCEL : IDOK;
    }
  }
  const int answer = findBox(serial)->view.answer;
  for (Box& b : log) {
    if (b.serial == serial) b.view.answer = answer;
  }
  stack.erase(std::find_if(stack.begin(), stack.end(), [serial](const Box& b) { return b.serial == serial; }));
  if (ownerWasEnabled) EnableWindow(ownerTop, TRUE);
  announce({ChangeKind::messageBoxes, ownerTop, nullptr});
  return answer;
}

}  // namespace platform::core

namespace platform::model {

std::vector<MessageBoxView> messageBoxes() {
  std::vector<MessageBoxView> out;
  // The box in front comes first.
  for (auto it = core::stack.rbegin(); it != core::stack.rend(); ++it) out.push_back(it->view);
  return out;
}

std::vector<MessageBoxView> takeMessageBoxLog() {
  std::vector<MessageBoxView> out;
  for (const core::Box& b : core::log) out.push_back(b.view);
  // Each entry is handed out once; one taken while its box is still up keeps answer 0.
  core::log.clear();
  return out;
}

}  // namespace platform::model

int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  using platform::core::terminated;
  return platform::core::runMessageBox(hWnd, std::u16string(terminated(lpText)), std::u16string(terminated(lpCaption)),
                                       uType);
}
