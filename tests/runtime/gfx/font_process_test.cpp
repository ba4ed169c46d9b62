// The game started with a broken font among its packaged assets, as after a
// bad download or a font swapped under the asset watcher: it refuses that
// font through the loader's failure path and runs on to its first frame,
// instead of stb_truetype reading past the file's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../process_run.h"
#include "font_mutations.h"

namespace {

namespace fs = std::filesystem;

TEST(FontProcess, TheGameRefusesABrokenPackagedFontAndDrawsItsFirstFrame) {
    const fs::path exe = KELVRA_GAME_EXE;
    const fs::path assets = exe.parent_path() / "app";
    const fs::path font = assets / "assets/fonts/LilitaOne-Regular.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "fonts not installed";
    char pattern[] = "/tmp/kelvra_font_process_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    fs::copy_file(exe, dir / "tobrel_raroz");
    fs::permissions(dir / "tobrel_raroz", fs::perms::owner_all);
    fs::copy(assets, dir / "app", fs::copy_options::recursive);

    // The character map's offset points 2 GiB past the file.
    font_mutations::Bytes bytes = font_mutations::read_file(font.string());
    for (const font_mutations::Mutation& m : font_mutations::mutations()) {
        if (std::string(m.name) == "character map far outside the file") m.apply(bytes);
    }
    ASSERT_NE(bytes, font_mutations::read_file(font.string()));
    const fs::path broken = dir / "app/assets/fonts/LilitaOne-Regular.ttf";
    FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    ProcessSpec spec;
    spec.exe = (dir / "tobrel_raroz").string();
    spec.env = {{"HOME", dir.string()}, {"XDG_DATA_HOME", dir.string()}};
    spec.stop_after = "Kelvra render contract";
    spec.limit_seconds = 60;
    const ProcessOutcome o = run_process(spec);
    EXPECT_EQ(o.signal, 0) << o.output;
    EXPECT_FALSE(o.timed_out) << o.output;
    EXPECT_EQ(o.exit_code, 0) << o.output;
    EXPECT_NE(o.output.find("kelvra_load_font: stbtt_InitFont failed for " + broken.string() + "\n"), std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("kelvra_load_font: loaded " + (dir / "app/assets/fonts/VarelaRound-Regular.ttf").string()),
              std::string::npos)
        << "the sound font still loads:\n" << o.output;
    fs::remove_all(dir);
}

}  // namespace
