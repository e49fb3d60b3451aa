#pragma once
// The shared game state: what must outlive a scene change. One plain object, created on first
// use and never persisted; a new run (or a new test world) starts from the values below.

namespace ws {

class GameManager {
public:
    static GameManager& Instance();

    int sceneNumber = 0;    // what the loading scene loads when its bar is full
    int sceneNumber2 = 0;   // the dish the player chose (its scene number)
    // Dish flags: exactly the running dish scene's (or the shop's) is set; only SelectAscene clears them.
    bool ChowinBool = false;
    bool Chowin1Bool = false;
    bool TomatoSauce = false;
    bool DryChicken = false;
    bool DumplingBool = false;
    bool CongeeBool = false;
    bool shopScene = false;
    bool Adbool = false;     // the next loading scene shows an interstitial

    static int activeReward;  // the lock whose rewarded video is showing

    void ClearDishFlags();

    // Registered with the runtime so every world starts from the start values.
    static void ResetForNewRun();
};

class GameConstants {
public:
    static bool firstTimeCheck;  // run-once guard of the ad façade's initialisation
};

}  // namespace ws
