/*
 * Maps each ad event value to the name it is sent under, through a constant table indexed by the
 * value itself. Position is the only link between a row and its enum member, so the table and the
 * enum must change together: a row inserted in the middle would shift every later name by one
 * without a compile error as long as the count matched. The table is never written after compile
 * time, so lookups need no lock and may come from any thread.
 */
#include "game/analytics/events.h"

#include <array>

namespace ws {

namespace {
// By value; {} marks the reward rows, which have no event name.
constexpr std::array<std::string_view, kEventCount> kNames = {{
    "AdmobInitializing",              // 0
    "AdmobInitialized",               // 1
    "Admob_iAd_LoadRequest_H_Ecpm",   // 2
    "Admob_iAd_LoadRequest_M_Ecpm",   // 3
    "Admob_iAd_LoadRequest_L_Ecpm",   // 4
    "Admob_iAd_ShowCall_H_Ecpm",      // 5
    "Admob_iAd_ShowCall_M_Ecpm",      // 6
    "Admob_iAd_ShowCall_L_Ecpm",      // 7
    "Admob_iAd_WillDisplay_H_Ecpm",   // 8
    "Admob_iAd_WillDisplay_M_Ecpm",   // 9
    "Admob_iAd_WillDisplay_L_Ecpm",   // 10
    "Admob_iAd_Displayed_H_Ecpm",     // 11
    "Admob_iAd_Displayed_M_Ecpm",     // 12
    "Admob_iAd_Displayed_L_Ecpm",     // 13
    "Admob_iAd_NoInventery_H_Ecpm",   // 14
    "Admob_iAd_NoInventery_M_Ecpm",   // 15
    "Admob_iAd_NoInventery_L_Ecpm",   // 16
    "Admob_iAd_Closed_H_Ecpm",        // 17
    "Admob_iAd_Closed_M_Ecpm",        // 18
    "Admob_iAd_Closed_L_Ecpm",        // 19
    "Admob_iAd_Loaded_H_Ecpm",        // 20
    "Admob_iAd_Loaded_M_Ecpm",        // 21
    "Admob_iAd_Loaded_L_Ecpm",        // 22
    "Admob_AB_LoadRequest_H_Ecpm",    // 23
    "Admob_AB_LoadRequest_M_Ecpm",    // 24
    "Admob_AB_LoadRequest_L_Ecpm",    // 25
    "Admob_AB_ShowCall_H_Ecpm",       // 26
    "Admob_AB_ShowCall_M_Ecpm",       // 27
    "Admob_AB_ShowCall_L_Ecpm",       // 28
    "Admob_AB_Loaded_H_Ecpm",         // 29
    "Admob_AB_Loaded_M_Ecpm",         // 30
    "Admob_AB_Loaded_L_Ecpm",         // 31
    "Admob_AB_Displayed_H_Ecpm",      // 32
    "Admob_AB_Displayed_M_Ecpm",      // 33
    "Admob_AB_Displayed_L_Ecpm",      // 34
    "Admob_AB_NoInventory_H_Ecpm",    // 35
    "Admob_AB_NoInventory_M_Ecpm",    // 36
    "Admob_AB_NoInventory_L_Ecpm",    // 37
    "Admob_MB_LoadRequest_H_Ecpm",    // 38
    "Admob_MB_LoadRequest_M_Ecpm",    // 39
    "Admob_MB_LoadRequest_L_Ecpm",    // 40
    "Admob_MB_ShowCall_H_Ecpm",       // 41
    "Admob_MB_ShowCall_M_Ecpm",       // 42
    "Admob_MB_ShowCall_L_Ecpm",       // 43
    "Admob_MB_Loaded_H_Ecpm",         // 44
    "Admob_MB_Loaded_M_Ecpm",         // 45
    "Admob_MB_Loaded_L_Ecpm",         // 46
    "Admob_MB_Displayed_H_Ecpm",      // 47
    "Admob_MB_Displayed_M_Ecpm",      // 48
    "Admob_MB_Displayed_L_Ecpm",      // 49
    "Admob_MB_NoInventory_H_Ecpm",    // 50
    "Admob_MB_NoInventory_M_Ecpm",    // 51
    "Admob_MB_NoInventory_L_Ecpm",    // 52
    "Admob_rAd_LoadRequest_H_Ecpm",   // 53
    "Admob_rAd_LoadRequest_M_Ecpm",   // 54
    "Admob_rAd_LoadRequest_L_Ecpm",   // 55
    "Admob_rAd_ShowCall_H_Ecpm",      // 56
    "Admob_rAd_ShowCall_M_Ecpm",      // 57
    "Admob_rAd_ShowCall_L_Ecpm",      // 58
    "Admob_rAd_WillDisplay_H_Ecpm",   // 59
    "Admob_rAd_WillDisplay_M_Ecpm",   // 60
    "Admob_rAd_WillDisplay_L_Ecpm",   // 61
    "Admob_rAd_Displayed_H_Ecpm",     // 62
    "Admob_rAd_Displayed_M_Ecpm",     // 63
    "Admob_rAd_Displayed_L_Ecpm",     // 64
    "Admob_rAd_NoInventery_H_Ecpm",   // 65
    "Admob_rAd_NoInventery_M_Ecpm",   // 66
    "Admob_rAd_NoInventery_L_Ecpm",   // 67
    "Admob_rAd_Closed_H_Ecpm",        // 68
    "Admob_rAd_Closed_M_Ecpm",        // 69
    "Admob_rAd_Closed_L_Ecpm",        // 70
    "Admob_rAd_Loaded_H_Ecpm",        // 71
    "Admob_rAd_Loaded_M_Ecpm",        // 72
    "Admob_rAd_Loaded_L_Ecpm",        // 73
    {},                               // 74
    {},                               // 75
    {},                               // 76
    "Admob_riAd_LoadRequest_H_Ecpm",  // 77
    "Admob_riAd_LoadRequest_M_Ecpm",  // 78
    "Admob_riAd_LoadRequest_L_Ecpm",  // 79
    "Admob_riAd_ShowCall_H_Ecpm",     // 80
    "Admob_riAd_ShowCall_M_Ecpm",     // 81
    "Admob_riAd_ShowCall_L_Ecpm",     // 82
    "Admob_riAd_NoInventery_H_Ecpm",  // 83
    "Admob_riAd_NoInventery_M_Ecpm",  // 84
    "Admob_riAd_NoInventery_L_Ecpm",  // 85
    "Admob_riAd_Displayed_H_Ecpm",    // 86
    "Admob_riAd_Closed_H_Ecpm",       // 87
    {},                               // 88
    "Admob_riAd_Displayed_M_Ecpm",    // 89
    "Admob_riAd_Closed_M_Ecpm",       // 90
    {},                               // 91
    "Admob_riAd_Displayed_L_Ecpm",    // 92
    "Admob_riAd_Closed_L_Ecpm",       // 93
    {},                               // 94
}};
}  // namespace

// Callers must test the result before using it, since a valid member can still have no name:
// RewardedAdReward_H_ECPM is 74, its row is empty, and the answer is nullopt. The tier is no fixed
// offset either. Rows 83 to 85 run H, M, L, but from 86 on each tier has its own group of three,
// so the medium Displayed row is 86 + 3 = 89, while 87 is the high tier's Closed.
std::optional<std::string_view> EventName(Events event) {
    // The enum's underlying type is int, so a cast elsewhere can produce any int, negative ones
    // included; the signed value lets the range test catch those.
    const int value = static_cast<int>(event);
    // The order of the tests matters: both range checks come before the index, so 95 or -1 stops
    // here without touching the table. The empty test covers the reward rows, and also any
    // trailing rows left out of the table, which would be value-initialized to empty views.
    if (value < 0 || value >= kEventCount || kNames[value].empty()) return std::nullopt;
    // The view points at a string literal, so it stays valid for the whole run and callers may
    // keep it without copying.
    return kNames[value];
}

}  // namespace ws
