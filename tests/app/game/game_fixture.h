// The guest as main leaves it, with its storage in a temporary data home.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_system.h"
#include "game/rules.h"
#include "game/save_code.h"
#include "sim/sim.h"
#include "state_registry.h"
#include "state_slots.h"
#include "storage_save_queue.h"
#include "../../temp_data_home.h"

namespace game_test {

inline void zero_guest_state() {
    std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
    kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
    app::game::code_max_length = 256;
}

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        storage_save_queue_finish();  // nothing of an earlier session still waits
        home_ = std::make_unique<TempDataHome>("kelvra_game");
        ASSERT_FALSE(home_->path().empty());
        save_path_ = game_preference_dir() + "tower.ascii";
        ASSERT_TRUE(home_->holds(save_path_)) << save_path_;
        registry_reset();
        kelvra_guest_entries.register_state();
        zero_guest_state();
    }
    void TearDown() override {
        // The session's saves are on the disk before its home goes, as when
        // the game ends.
        storage_save_queue_finish();
        registry_reset();
        home_.reset();
    }

    // A new game as main starts it, the title sheet closed.
    void start_new_game() {
        cfg_defaults();
        rig_setup();
        new_game(2026);
        app::ui::selected = -1;
        app::ui::follow = 0;
        app::ui::speed = 1;
        app::ui::sheet = 0;
        app::ui::zoom = 1.0f;
    }

    // Through the platform layer, which takes the UTF-8 path as it is on
    // every system (a narrow fopen would not find a save folder named
    // outside the ANSI code page on Windows).
    std::string stored() const {
    storage_save_queue_flush();  // saves are written by a worker
        std::vector<uint8_t> bytes;
        if (!fs_read_file(save_path_.c_str(), UINT64_MAX, &bytes).ok()) return "<missing>";
        return std::string(bytes.begin(), bytes.end());
    }

    void store(const std::string& text) const {
    storage_save_queue_flush();  // saves are written by a worker
        FILE* f = std::fopen(save_path_.c_str(), "wb");
        ASSERT_NE(f, nullptr) << save_path_;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::string code() const {
        return std::string(reinterpret_cast<const char*>(app::game::code.v),
                           static_cast<size_t>(app::game::code_length));
    }

    void set_code(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) app::game::code[static_cast<int32_t>(i)] = static_cast<uint8_t>(text[i]);
        app::game::code_length = static_cast<int32_t>(text.size());
    }

    std::unique_ptr<TempDataHome> home_;
    std::string save_path_;
};

}  // namespace game_test
