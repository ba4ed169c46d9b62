#!/usr/bin/env python3
"""Finds file-system calls made outside the platform layer.

The host reaches the operating system's files only through runtime/platform/
(file_system.h and its siblings, one folder per platform), so that every path
is UTF-8 and every platform's rules live in one place. This check reads the
sources of the host, the guest and the shipped tools and reports every direct
call of the C library's, POSIX's or Windows' file functions, of C++ file
streams and of std::filesystem, with comments and string literals left out.
Inside the platform layer, the Windows folder must call the wide (W) file
functions: an ANSI (A) call or a C runtime call that takes a narrow path
cannot name a file whose path leaves the ANSI code page (a user called Zoë
on a Russian system). Those are reported too.
Prints each call found and exits 1 if there is one.

  tools/check_system_calls.py [ROOT ...]     (default: the project's own)

With ROOT given, every .cpp and .h file below it is checked, platform
folders included only when their path holds "/platform/" below ROOT.
"""
import pathlib
import re
import sys

# The folders checked by default, and the files of tools/ that ship with the
# game (kelvra_replay, kelvra_state, kelvra_verify). The other tools are
# developer programs that run on Linux beside the build.
DEFAULT_ROOTS = ["runtime", "app"]
SHIPPED_TOOLS = ["tools/replay_tool.cpp", "tools/package_check.cpp", "tools/state_snapshot_file.cpp",
                 "tools/state_tool.cpp", "tools/verify_tool.cpp"]

FUNCTIONS = [
    # C library and POSIX
    "fopen", "freopen", "fdopen", "open", "openat", "creat", "read", "write", "pread", "pwrite", "close",
    "stat", "lstat", "fstat", "fstatat", "access", "rename", "renameat", "renameat2", "unlink", "unlinkat",
    "mkdir", "rmdir", "opendir", "readdir", "closedir", "fsync", "fdatasync", "mkstemp", "mkostemp", "link",
    "symlink", "readlink", "realpath", "getcwd", "flock", "fchmod", "chmod", "truncate", "ftruncate",
    "inotify_init", "inotify_init1", "inotify_add_watch",
    # the Microsoft C runtime
    "_open", "_wopen", "_fdopen", "_wfopen", "_stat", "_stat64", "_wstat", "_wstat64", "_access", "_waccess",
    "_unlink", "_wunlink", "_mkdir", "_wmkdir", "_getcwd", "_wgetcwd", "_commit",
    # Windows
    "CreateFileA", "CreateFileW", "CreateFile", "MoveFileA", "MoveFileW", "MoveFileExA", "MoveFileExW",
    "MoveFileEx", "DeleteFileA", "DeleteFileW", "DeleteFile", "GetFileAttributesA", "GetFileAttributesW",
    "GetFileAttributesExA", "GetFileAttributesExW", "GetFullPathNameA", "GetFullPathNameW",
    "FindFirstFileA", "FindFirstFileW", "FindNextFileA", "FindNextFileW", "FindFirstChangeNotificationA",
    "FindFirstChangeNotificationW", "ReadFile", "WriteFile", "FlushFileBuffers", "CreateDirectoryA",
    "CreateDirectoryW", "GetCurrentDirectoryA", "GetCurrentDirectoryW", "GetModuleFileNameA",
    "GetModuleFileNameW",
]
# What the Windows platform folder must not call: the ANSI forms, the names
# that are the ANSI forms unless UNICODE is defined, and the C runtime's
# narrow-path functions.
NARROW = [
    "CreateFileA", "CreateFile", "MoveFileA", "MoveFile", "MoveFileExA", "MoveFileEx", "DeleteFileA",
    "DeleteFile", "GetFileAttributesA", "GetFileAttributes", "GetFileAttributesExA", "GetFullPathNameA",
    "GetFullPathName", "FindFirstFileA", "FindNextFileA", "FindFirstChangeNotificationA",
    "FindFirstChangeNotification", "CreateDirectoryA", "CreateDirectory", "GetCurrentDirectoryA",
    "GetModuleFileNameA", "LoadLibraryA", "fopen", "freopen", "_open", "_stat", "_stat64", "_access", "_mkdir",
    "_unlink", "remove", "rename",
]
# A call: the name not preceded by a letter, digit, underscore, "." or "->"
# (a member call), optionally qualified by "::" or "std::".
CALL = re.compile(r"(?<![\w.>])(?:(?:std)?::)?(" + "|".join(map(re.escape, FUNCTIONS)) + r")\s*\(")
TYPES = re.compile(r"\bstd::(ifstream|ofstream|fstream|filesystem::(?!path\b)[a-z_]+)\b|\bnsvgParseFromFile\b")
NARROW_CALL = re.compile(r"(?<![\w.>])(?:::)?(" + "|".join(map(re.escape, NARROW)) + r")\s*\(")
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(match):
    # Keeps line numbers: a removed comment or text keeps its line ends.
    return re.sub(r"[^\n]", " ", match.group(0))


def calls_in(path: pathlib.Path, pattern=CALL):
    text = COMMENT_OR_TEXT.sub(blank, path.read_text(errors="replace"))
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue  # includes and macros
        for m in pattern.finditer(line):
            # A name right after another word is being declared ("int read(").
            before = re.search(r"(\w+)\s*$", line[: m.start()])
            if before is not None and before.group(1) not in ("return", "else", "do", "case"):
                continue
            yield number, m.group(1)
        if pattern is CALL:
            for m in TYPES.finditer(line):
                yield number, m.group(0)


def files_under(root: pathlib.Path):
    if root.is_file():
        return [root]
    return sorted(f for f in root.rglob("*") if f.suffix in (".cpp", ".h", ".c"))


def main(argv):
    roots = [pathlib.Path(a) for a in argv[1:]] or [pathlib.Path(r) for r in DEFAULT_ROOTS]
    everything = [(f, f.relative_to(r).parts[:-1]) for r in roots for f in files_under(r)]
    files = [f for f, folders in everything if "platform" not in folders]
    windows = [f for f, folders in everything if "platform" in folders and "windows" in folders]
    if len(argv) <= 1:
        files += [pathlib.Path(t) for t in SHIPPED_TOOLS]
    found = 0
    for f in files:
        for number, name in calls_in(f):
            print(f"{f}:{number}: {name} outside the platform layer (runtime/platform/)")
            found += 1
    for f in windows:
        for number, name in calls_in(f, NARROW_CALL):
            print(f"{f}:{number}: {name} takes a narrow (ANSI) path: call the wide form")
            found += 1
    print(f"{found} system call{'' if found == 1 else 's'} outside the platform layer or narrow in "
          f"{len(files) + len(windows)} files")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
