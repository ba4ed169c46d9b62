// A notice for the player drawn by the host over the frame, as the
// performance overlay is: a few lines in the game's own body font on a panel
// at the top of the window, clear of the game's buttons, for some seconds (a
// failed save, saving working again, a save that was kept aside). It never goes through the guest's state, so a replay runs and
// verifies the same whatever the host told the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shows `text` from now on for `seconds`, replacing any notice shown.
void gfx_notice_show(const char* text, int32_t seconds);
// The notice shown now ("" when none or it has run out).
std::string gfx_notice_text();
// Draws the notice over the frame (before presentation, so captures hold it).
void gfx_draw_notice();

// The text broken at spaces into lines of at most `columns` characters (a
// longer word is cut), at most `max_lines` of them (the last one ending in
// "..." when text was left over): notice_wrap_measured with every character
// one unit wide, as SDL's debug font draws them.
std::vector<std::string> notice_wrap(const std::string& text, size_t columns, size_t max_lines);
