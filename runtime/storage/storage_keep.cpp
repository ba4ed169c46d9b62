// What the save folder keeps besides the stored texts themselves: the text
// before the last save of each key ("<key>.previous.ascii"), the texts that
// could not be used, moved aside ("<key>.<reason>-YYYYMMDD-HHMMSS.ascii",
// the newest five, each content once), and the keys that are not to be
// saved over this session because what is there could not be kept.
#include <SDL3/SDL_log.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "checked_paths.h"
#include "file_system.h"
#include "storage.h"
#include "storage_log.h"
#include "storage_save_queue.h"

namespace {

// How large a stored text's file may be for it to be compared or copied.
constexpr uint64_t kKeptFileLimit = 1 << 20;

// The stored text's folder (with its separator) and the key's file name.
bool folder_of(const char* folder, const char* key, std::string* directory, std::string* path) {
    char buffer[kStoragePathMaxChars + 1];
    if (!storage_path(folder, key, buffer, sizeof buffer)) return false;
    *path = buffer;
    *directory = path->substr(0, path->find_last_of("/\\") + 1);
    return true;
}

// What each stored text holds, told to the player in their words: what it
// is, what they lost, and what became of the old file. A key not listed is
// told of as settings of that name.
struct StoredTextWords {
    const char* key;
    const char* what;             // "your saved game"
    const char* lost_unreadable;  // the file could not be read
    const char* lost_rejected;    // the game could not use what it read
    const char* kept;             // followed by the set-aside file's name
    const char* restored;         // followed by how much older it is
};
constexpr StoredTextWords kStoredTextWords[] = {
    {"tower", "your saved game", "Your saved game could not be read, so a new game has started.",
     "Your saved game could not be used, so a new game has started.", "The old one is kept in the save folder as ",
     "Your last save could not be used, so the tower saved before it is back: it is "},
    {"sound", "your sound settings", "Sound settings were reset.", "Sound settings were reset.",
     "The old settings are kept in the save folder as ",
     "Your sound settings could not be used, so the ones saved before them are back: they are "},
};

const StoredTextWords* words_of(const char* key) {
    for (const StoredTextWords& w : kStoredTextWords) {
        if (std::strcmp(w.key, key) == 0) return &w;
    }
    return nullptr;
}

// A set-aside file of `key`: "<key>.<reason>-YYYYMMDD-HHMMSS[-N].ascii",
// reason in lower-case letters. Its time and number, for ordering.
bool set_aside_name(const std::string& name, const char* key, std::string* when, int* number) {
    const std::string head = std::string(key) + ".";
    const std::string tail = ".ascii";
    if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    size_t at = 0;
    while (at < middle.size() && middle[at] >= 'a' && middle[at] <= 'z') ++at;
    if (at == 0 || at >= middle.size() || middle[at] != '-' || middle.compare(0, at, "previous") == 0) return false;
    const std::string stamp = middle.substr(at + 1);
    const auto digits = [&](size_t from, size_t count) {
        for (size_t i = from; i < from + count; ++i) {
            if (i >= stamp.size() || stamp[i] < '0' || stamp[i] > '9') return false;
        }
        return true;
    };
    if (stamp.size() < 15 || !digits(0, 8) || stamp[8] != '-' || !digits(9, 6)) return false;
    *when = stamp.substr(0, 15);
    *number = 1;
    if (stamp.size() == 15) return true;
    if (stamp[15] != '-' || stamp.size() == 16 || stamp.size() > 19 || !digits(16, stamp.size() - 16)) return false;
    *number = std::atoi(stamp.c_str() + 16);
    return true;
}

struct SetAsideFile {
    std::string name;
    std::string when;
    int number;
};

std::vector<SetAsideFile> set_aside_files(const std::string& directory, const char* key) {
    struct Listing {
        const char* key;
        std::vector<SetAsideFile> files;
    } listing{key, {}};
    fs_for_each_name(
        directory.c_str(),
        [](const char*, const char* name, void* user) {
            Listing* l = static_cast<Listing*>(user);
            SetAsideFile f{name, "", 0};
            if (set_aside_name(f.name, l->key, &f.when, &f.number)) l->files.push_back(f);
        },
        &listing);
    // Newest first.
    std::sort(listing.files.begin(), listing.files.end(), [](const SetAsideFile& a, const SetAsideFile& b) {
        return a.when != b.when ? a.when > b.when : a.number > b.number;
    });
    return listing.files;
}

// Keeps the newest kStorageSetAsideKept set-aside files of the key.
void prune_set_aside(const std::string& directory, const char* folder, const char* key) {
    const std::vector<SetAsideFile> files = set_aside_files(directory, key);
    for (size_t i = kStorageSetAsideKept; i < files.size(); ++i) {
        if (fs_remove((directory + files[i].name).c_str()).ok()) {
            SDL_Log("Kelvra storage: removed an old set-aside file folder=%s key=%s name=%s", folder, key,
                    files[i].name.c_str());
        }
    }
}

// The set-aside file of the key whose bytes are `bytes`, or "".
std::string same_as_set_aside(const std::string& directory, const char* key, const std::vector<uint8_t>& bytes) {
    for (const SetAsideFile& f : set_aside_files(directory, key)) {
        std::vector<uint8_t> other;
        if (fs_read_file((directory + f.name).c_str(), kKeptFileLimit, &other).ok() && other == bytes) return f.name;
    }
    return "";
}

// The keys not to be saved over this session: added on the main thread,
// looked up by the save worker too.
struct KeptInPlace {
    std::string folder, key;
};
std::vector<KeptInPlace> g_kept_in_place;
std::mutex g_kept_mutex;

// "a few seconds", "1 minute", "3 hours", "2 days".
std::string age_in_words(int64_t seconds) {
    const struct {
        int64_t unit;
        const char* one;
        const char* many;
    } units[] = {{86400, "day", "days"}, {3600, "hour", "hours"}, {60, "minute", "minutes"}};
    for (const auto& u : units) {
        if (seconds >= u.unit) {
            const int64_t n = seconds / u.unit;
            return std::to_string(n) + " " + (n == 1 ? u.one : u.many);
        }
    }
    return "a few seconds";
}

}  // namespace

std::string storage_age_words(int64_t seconds) { return age_in_words(seconds); }

std::string storage_set_aside_notice(const char* key, const char* reason, const std::string& name) {
    const bool rejected = std::strcmp(reason, "rejected") == 0;
    if (const StoredTextWords* w = words_of(key)) {
        return std::string(rejected ? w->lost_rejected : w->lost_unreadable) + " " + w->kept + name + ".";
    }
    return std::string("Stored settings (") + key + ") were reset. The old file is kept in the save folder as " +
           name + ".";
}

std::string storage_restored_notice(const char* key, int64_t older_seconds, const std::string& name) {
    const StoredTextWords* w = words_of(key);
    const std::string restored = w != nullptr ? w->restored
                                              : std::string("Stored settings (") + key +
                                                    ") could not be used, so the ones saved before them are back: "
                                                    "they are ";
    const std::string kept = w != nullptr ? w->kept : "The old file is kept in the save folder as ";
    return restored + age_in_words(older_seconds) + " older. " + kept + name + ".";
}

std::string storage_what_words(const char* key) {
    const StoredTextWords* w = words_of(key);
    return w != nullptr ? w->what : std::string("the stored settings (") + key + ")";
}

bool storage_previous_path(const char* folder, const char* key, std::string* out) {
    std::string directory, path;
    if (!folder_of(folder, key, &directory, &path)) return false;
    *out = directory + key + ".previous.ascii";
    return out->size() <= kStoragePathMaxChars;
}

bool storage_keep_previous(const char* folder, const char* key, const char* path, const char* data, size_t length) {
    std::vector<uint8_t> old;
    if (!fs_read_file(path, kKeptFileLimit, &old).ok() || old.empty()) return false;
    if (old.size() == length && std::memcmp(old.data(), data, length) == 0) return false;  // the same text again
    for (const uint8_t c : old) {
        if ((c < 32 || c > 126) && c != '\r' && c != '\n') return false;  // no stored text: nothing to fall back on
    }
    std::string previous;
    if (!storage_previous_path(folder, key, &previous)) return false;
    CheckedWrite w;
    std::string reason;
    if (checked_write_start(&w, previous.c_str(), CheckedTarget::kStoredText, &reason)) {
        checked_write_bytes(&w, old.data(), old.size());
        checked_write_commit(&w, &reason);
    }
    static std::atomic<bool> told{false};
    if (w.failed_step != nullptr && !told.exchange(true)) {
        SDL_Log("Kelvra storage: the previous save was not kept folder=%s key=%s step=%s error=%s", folder, key,
                w.failed_step, fs_error_text(w.step_error));
    }
    return w.temp_left;
}

bool storage_set_aside(const char* folder, const char* key, const char* reason, std::string* kept_as,
                       std::string* why) {
    // What is moved aside is what was saved last, on the disk.
    storage_save_queue_flush();
    std::string directory, path;
    if (!folder_of(folder, key, &directory, &path)) return false;
    const FsKind kind = fs_kind(path.c_str(), false, nullptr);
    if (kind == FsKind::kMissing || kind == FsKind::kError) return false;
    // The same bytes set aside before (a save that fails the same way at
    // every start) are kept once: the copy in the folder is removed.
    std::vector<uint8_t> bytes;
    if (kind == FsKind::kRegular && fs_read_file(path.c_str(), kKeptFileLimit, &bytes).ok()) {
        const std::string same = same_as_set_aside(directory, key, bytes);
        if (!same.empty() && fs_remove(path.c_str()).ok()) {
            SDL_Log("Kelvra storage: set aside folder=%s key=%s reason=%s path=%s (the same as before)", folder, key,
                    reason, (directory + same).c_str());
            if (kept_as != nullptr) *kept_as = same;
            return true;
        }
    }
    const time_t now = std::time(nullptr);
    struct tm local{};
    fs_local_time(now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    std::string target;
    FsResult error{EEXIST};
    for (int n = 1; n < 100 && error.error == EEXIST; ++n) {
        target = directory + key + "." + reason + "-" + when + (n > 1 ? "-" + std::to_string(n) : "") + ".ascii";
        error = fs_move_no_replace(path.c_str(), target.c_str());
    }
    if (!error.ok()) {
        SDL_Log("Kelvra storage: set aside failed folder=%s key=%s reason=%s error=%s", folder, key, reason,
                fs_error_text(error));
        if (why != nullptr) *why = fs_error_text(error);
        return false;
    }
    SDL_Log("Kelvra storage: set aside folder=%s key=%s reason=%s path=%s", folder, key, reason, target.c_str());
    if (kept_as != nullptr) *kept_as = target.substr(directory.size());
    prune_set_aside(directory, folder, key);
    return true;
}

void storage_keep_in_place(const char* folder, const char* key, const char* why) {
    {
        const std::lock_guard<std::mutex> lock(g_kept_mutex);
        for (const KeptInPlace& k : g_kept_in_place) {
            if (k.folder == folder && k.key == key) return;
        }
        g_kept_in_place.push_back({folder, key});
    }
    SDL_Log("Kelvra storage: not saving over what could not be kept folder=%s key=%s reason=%s", folder, key, why);
    std::string what = storage_what_words(key);
    what[0] = static_cast<char>(what[0] - 'a' + 'A');
    const std::string text = what + " could not be used and could not be moved aside (" + why +
                             "), so nothing is saved over it: this session's progress will not be kept. The file "
                             "stays as it is, and the game tries again at the next start.";
    storage_notice(text.c_str(), 20);
}

bool storage_kept_in_place(const char* folder, const char* key) {
    const std::lock_guard<std::mutex> lock(g_kept_mutex);
    for (const KeptInPlace& k : g_kept_in_place) {
        if (k.folder == folder && k.key == key) return true;
    }
    return false;
}

void storage_forget_kept_in_place() {
    const std::lock_guard<std::mutex> lock(g_kept_mutex);
    g_kept_in_place.clear();
}

StorageUnusable storage_give_up(const char* folder, const char* key, const char* reason) {
    // Decided on what is on the disk once the saves made so far are there.
    storage_save_queue_flush();
    std::string directory, path;
    if (!folder_of(folder, key, &directory, &path)) return StorageUnusable::kNothingThere;
    FsInfo bad{};
    const bool bad_known = fs_info(path.c_str(), &bad);
    std::string kept_as, why;
    if (!storage_set_aside(folder, key, reason, &kept_as, &why)) {
        const FsKind kind = fs_kind(path.c_str(), false, nullptr);
        if (kind == FsKind::kMissing) return StorageUnusable::kNothingThere;
        storage_keep_in_place(folder, key, why.empty() ? "it could not be moved" : why.c_str());
        return StorageUnusable::kKeptInPlace;
    }
    // The text saved before it takes its place, when there is one.
    std::string previous;
    FsInfo before{};
    if (storage_previous_path(folder, key, &previous) && fs_info(previous.c_str(), &before) &&
        before.kind == FsKind::kRegular && fs_move_no_replace(previous.c_str(), path.c_str()).ok()) {
        const int64_t older = bad_known ? std::max<int64_t>(0, bad.modified_seconds - before.modified_seconds) : 0;
        SDL_Log("Kelvra storage: restored the previous save folder=%s key=%s older_seconds=%lld", folder, key,
                static_cast<long long>(older));
        storage_notice(storage_restored_notice(key, older, kept_as).c_str(), 15);
        return StorageUnusable::kPreviousRestored;
    }
    storage_notice(storage_set_aside_notice(key, reason, kept_as).c_str(), 15);
    return StorageUnusable::kNewStart;
}
