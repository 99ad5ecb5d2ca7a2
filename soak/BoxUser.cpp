/*
 * A thread polls the process for a dialog, tallies it by caption and text, posts the button a user
 * would press and waits for the box to go before looking for the next. The tally and the failures
 * build up under lock_ and are handed over once Finish has joined the thread. The stop flag is
 * read only between boxes, so Finish may wait out a box being answered.
 */
#include "soak/BoxUser.h"

#include <algorithm>

#include "testsupport/WindowTestSupport.h"

namespace soak {
namespace {

constexpr DWORD kCloseLimitMs = 20000;
constexpr int kMessageBoxTextId = 0xFFFF;  // the static control holding a message box's text
const char kAboutCaption[] = "About QVR Ziruvoz";
const char kQuestionCaption[] = "QVRZiruvoz";
const char kQuestion[] =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";
const char kCloseCaption[] = "ERROR";
const char kClose[] = "Program Will Now Close.";

// Posted, not sent, so the calling thread does not block on the one running the box and can time
// the closing itself.
void Press(HWND box, int button) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

std::string Caption(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

// Started in the body, when the members the thread uses are already initialised.
BoxUser::BoxUser(uint32_t seed) : random_(seed) { thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr); }

BoxUser::~BoxUser() {
    std::map<std::string, int> seen;
    Finish(seen);
}

DWORD WINAPI BoxUser::Run(void* self) {
    static_cast<BoxUser*>(self)->Answer();
    return 0;
}

void BoxUser::Answer() {
    while (!stop_) {
        if (HWND box = FindProcessDialog(nullptr)) AnswerOne(box);
        else Sleep(10);
    }
}

void BoxUser::AnswerOne(HWND box) {
    const std::string caption = Caption(box);
    const bool about = caption == kAboutCaption;
    // The About box has a credits text, not a message box's text.
    const std::string text = about ? "" : ControlText(box, kMessageBoxTextId);
    {
        // The tally's key gets the text on one line; text keeps its newline for the comparison
        // with kQuestion.
        std::string oneLine = text;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        std::lock_guard<std::mutex> hold(lock_);
        ++seen_["\"" + caption + "\"" + (about ? "" : " \"" + oneLine + "\"")];
    }
    if (about) {
        Sleep(std::uniform_int_distribution<DWORD>(0, 400)(random_));  // the display draws on beneath it
        Press(box, IDOK);
    } else if (caption == kQuestionCaption && text == kQuestion) {
        Press(box, std::bernoulli_distribution(0.75)(random_) ? IDYES : IDNO);
    } else if (caption == kCloseCaption && text == kClose) {
        Press(box, IDOK);
    } else {
        std::lock_guard<std::mutex> hold(lock_);
        failures_.push_back("unexpected box \"" + caption + "\": \"" + text + "\"");
        Press(box, IDOK);
    }
    // Without this wait the next poll could find the same box and count it again. The unsigned
    // difference stays right when GetTickCount wraps.
    for (DWORD start = GetTickCount(); IsWindow(box); Sleep(5)) {
        if (GetTickCount() - start > kCloseLimitMs) {
            std::lock_guard<std::mutex> hold(lock_);
            failures_.push_back("the box \"" + caption + "\" did not close when answered");
            PostMessageA(box, WM_CLOSE, 0, 0);
            return;
        }
    }
}

std::vector<std::string> BoxUser::Finish(std::map<std::string, int>& seen) {
    // A second call, as from the destructor after an explicit Finish, skips the join and copies
    // the same results.
    if (thread_) {
        stop_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    seen = seen_;
    return failures_;
}

}  // namespace soak
