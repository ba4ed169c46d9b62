// Asking the player about a stored text that cannot be read right now (a
// drive that is busy or not ready, no file handles left): try again, quit,
// or start afresh. The file is left as it is until they choose.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_stdinc.h>

#include <cstring>
#include <string>

#include "storage.h"

namespace {

StorageQuestion g_question = nullptr;
void (*g_quit_request)() = nullptr;
int g_scripted_asked = 0;  // how many scripted answers were given

bool switch_on(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The n-th (from 0) of the listed answers, the last one repeated; quit
// without a list. Used when no window may be shown.
StorageAnswer scripted_answer(int n) {
    const char* list = SDL_getenv("KELVRA_UNREADABLE_SAVE_ANSWERS");
    if (list == nullptr || list[0] == '\0') return StorageAnswer::kQuit;
    std::string words(list), word;
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        const size_t comma = words.find(',', at);
        word = words.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (word == "retry") return StorageAnswer::kTryAgain;
    if (word == "new") return StorageAnswer::kNewStart;
    return StorageAnswer::kQuit;
}

StorageAnswer message_box_answer(const char* key, const char* path, const char* error) {
    const bool tower = std::strcmp(key, "tower") == 0;
    const std::string what = storage_what_words(key);
    // Lines broken by hand: not every system's message box wraps them.
    const std::string text = "Tobrel Raroz cannot read " + what + " right now:\n" + path + "\n(" + error +
                             ")\n\nIt may be on a drive that is busy or not ready.\nThe file has not been changed."
                             "\n\nTry again, or quit and look at it later.\nOr start without it: the file is then "
                             "kept in the save folder\nunder another name, and " +
                             (tower ? std::string("the tower saved before it is used\nwhen there is one, else a new "
                                                  "game starts.")
                                    : std::string("the settings saved before it are used\nwhen there are any."));
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(StorageAnswer::kTryAgain), "Try again"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(StorageAnswer::kQuit), "Quit"},
        {0, static_cast<int>(StorageAnswer::kNewStart), "Start without it"},
    };
    const std::string title = tower ? "Your saved game cannot be read" : "Stored settings cannot be read";
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = 3;
    box.buttons = buttons;
    int chosen = -1;
    if (!SDL_ShowMessageBox(&box, &chosen)) {
        SDL_Log("Kelvra storage: the question could not be shown: %s", SDL_GetError());
        return StorageAnswer::kQuit;
    }
    if (chosen == static_cast<int>(StorageAnswer::kTryAgain)) return StorageAnswer::kTryAgain;
    if (chosen == static_cast<int>(StorageAnswer::kNewStart)) return StorageAnswer::kNewStart;
    return StorageAnswer::kQuit;  // the box closed without a choice, too
}

const char* answer_word(StorageAnswer a) {
    switch (a) {
        case StorageAnswer::kTryAgain:
            return "try again";
        case StorageAnswer::kNewStart:
            return "start without it";
        case StorageAnswer::kQuit:
            break;
    }
    return "quit";
}

}  // namespace

void storage_set_question(StorageQuestion question) {
    g_question = question;
    g_scripted_asked = 0;
}

StorageAnswer storage_ask_unreadable(const char* key, const char* path, const char* error) {
    SDL_Log("Kelvra storage: asking the player key=%s path=%s error=%s", key, path, error);
    StorageAnswer answer;
    if (g_question != nullptr) {
        answer = g_question(key, path, error);
    } else if (switch_on("KELVRA_WINDOW_HIDDEN")) {
        answer = scripted_answer(g_scripted_asked++);
    } else {
        answer = message_box_answer(key, path, error);
    }
    SDL_Log("Kelvra storage: the player chose to %s key=%s", answer_word(answer), key);
    return answer;
}

void storage_set_quit_request(void (*request)()) { g_quit_request = request; }

void storage_request_quit() {
    if (g_quit_request == nullptr) return;
    SDL_Log("Kelvra quit requested: the player would rather quit than play without the unreadable save");
    g_quit_request();
}
