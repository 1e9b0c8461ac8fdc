#pragma once
// Question boxes: the modal "text, caption, icon, buttons" box of the window framework, behind a
// narrow interface so that the core, the sound output and the shell can ask without knowing the
// window. The Qt window implements it with a message box; tests and headless runs use
// TRecordingQuestionBox, which answers at once and remembers what was asked.
//
// Contract: Ask is called on the main thread only and returns the button chosen; closing the box
// without choosing counts as Cancel (OK/Cancel boxes) or No (Yes/No boxes).
#include <mutex>
#include <thread>
#include <vector>

#include "core/UString.h"

enum class TQuestionIcon { Question, Information, Warning, Error };
enum class TQuestionButtons { OkCancel, YesNo, Ok };
enum class TQuestionAnswer { Ok, Cancel, Yes, No };

class IQuestionBox {
 public:
  virtual ~IQuestionBox() = default;
  virtual TQuestionAnswer Ask(UStringView text, UStringView caption, TQuestionIcon icon,
                              TQuestionButtons buttons) = 0;
};

// Answers every question with Answer (OK, or Yes for a Yes/No box, unless set) and records each
// question with the thread that asked it. Safe to read from another thread than the asking one.
class TRecordingQuestionBox final : public IQuestionBox {
 public:
  struct TQuestion {
    UString Text, Caption;
    TQuestionIcon Icon;
    TQuestionButtons Buttons;
    std::thread::id Thread;
  };

  TQuestionAnswer Ask(UStringView text, UStringView caption, TQuestionIcon icon,
                      TQuestionButtons buttons) override {
    std::lock_guard lock(Mutex);
    Questions.push_back({UString(text), UString(caption), icon, buttons, std::this_thread::get_id()});
    if (AnswerSet) return Answer;
    return buttons == TQuestionButtons::YesNo ? TQuestionAnswer::Yes : TQuestionAnswer::Ok;
  }

  // Makes every later question answered with answer.
  void SetAnswer(TQuestionAnswer answer) {
    std::lock_guard lock(Mutex);
    Answer = answer;
    AnswerSet = true;
  }

  std::vector<TQuestion> Asked() const {
    std::lock_guard lock(Mutex);
    return Questions;
  }

 private:
  mutable std::mutex Mutex;
  std::vector<TQuestion> Questions;
  TQuestionAnswer Answer = TQuestionAnswer::Ok;
  bool AnswerSet = false;
};
