// Which screens make up the interface: the heads-up display while no sheet
// is open, otherwise the open sheet alone.
#include "state_slots.h"
#include "ui/hud.h"

void screens(int32_t draw) {
    switch (app::ui::sheet) {
        case kSheetNone:
            top_bar(draw);
            build_button(draw);
            gerbil_card(draw);
            break;
        case kSheetBuild:
            build_sheet(draw);
            break;
        case kSheetToyChoice:
            toy_sheet(draw);
            break;
        default:
            title_sheet(draw);
            break;
    }
}

void interface_draw() {
    screens(1);
    if (app::ui::sheet == kSheetNone) goal_toast();
}
