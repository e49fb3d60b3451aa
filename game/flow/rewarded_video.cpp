/*
 * Keeps the dish locks in step with the stored unlock keys and turns a completed video into an
 * opened lock. Both lists share one index: OnPressed puts it in GameManager::activeReward, and
 * Sucess reads it back, stores the key named after the lock object and calls Open, which the
 * first-frame check also uses for keys stored earlier. CheckRefs tests the lists, names and
 * parents at load, and the other methods build on that.
 */
#include "game/flow/rewarded_video.h"

#include <functional>
#include <string>

#include "game/ads/ads_manager.h"
#include "game/audio/sound_manager.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/animator.h"

namespace ws {

namespace {
// The ad manager shows the video and calls back on the main thread; without one (no ad networks
// in this world) no video can be shown and, as when none is available, the lock stays closed.
void ShowMyRewardedVideo(World& world, std::function<void()> success, std::function<void()> fail) {
    // Without a manager neither action runs, so the no-internet panel does not appear either.
    if (AdsManager* ads = AdsManager::instance(world)) ads->ShowMyRewardedVideo(std::move(success), std::move(fail));
}
}  // namespace

void RewardedVideo::Describe(TypeInfo<RewardedVideo>& t) {
    t.Field("rewardedBtn", &RewardedVideo::rewardedBtn);
    t.Field("SecondBTn", &RewardedVideo::SecondBTn);
    t.Field("nointernet", &RewardedVideo::nointernet);
    t.Method("checkSceneUnlocking", &RewardedVideo::checkSceneUnlocking);
    t.Method("OnPressed", &RewardedVideo::OnPressed);
    t.Method("Sucess", &RewardedVideo::Sucess);
    t.Method("unsucesfull", &RewardedVideo::unsucesfull);
    // unsucesfull starts this through Invoke, which goes by the registered name.
    t.Method("turnoffimage", &RewardedVideo::turnoffimage);
    t.AfterLoad(&RewardedVideo::CheckRefs);
}

bool RewardedVideo::CheckRefs(LoadProblem& problem) {
    // Compared first because the loop below indexes SecondBTn with the lock's index. Three locks
    // and two second buttons stop here with "(3), has 2" in the message.
    if (SecondBTn.size() != rewardedBtn.size()) {
        problem.path = "SecondBTn";
        problem.message = "needs one second button per lock (" + std::to_string(rewardedBtn.size()) + "), has " +
                          std::to_string(SecondBTn.size());
        return false;
    }
    for (size_t i = 0; i < rewardedBtn.size(); ++i) {
        problem.path = "rewardedBtn/" + std::to_string(i);
        if (!rewardedBtn[i]) {
            problem.message = "expected a lock button";
            return false;
        }
        GameObject& lock = rewardedBtn[i]->gameObject();
        // The object's name is passed to IsUnlocked and Unlock as the key, so renaming a lock in
        // the scene changes which stored value it reads and writes.
        if (lock.name() != unlock_keys::kWatchAd1 && lock.name() != unlock_keys::kWatchAd2 &&
            lock.name() != unlock_keys::kWatchAd3) {
            problem.message = "a lock is named after the key that opens it (\"WatchAd (1)\" to \"WatchAd (3)\"), not \"" +
                              lock.name() + "\"";
            return false;
        }
        // Open enables the button found on this parent; without one, the lock would vanish and no
        // dish would become usable.
        Transform* parent = lock.transform().parent();
        if (!parent || !parent->gameObject().GetComponent<ui::Button>()) {
            problem.message = "a lock is the child of the dish button it covers";
            return false;
        }
        if (!SecondBTn[i]) {
            problem.path = "SecondBTn/" + std::to_string(i);
            problem.message = "expected the lock's second button";
            return false;
        }
    }
    problem.path.clear();
    return true;
}

void RewardedVideo::OnFirstFrame() { checkSceneUnlocking(); }

// Works in one direction only: a lock whose key is not set is left as the scene has it, never
// closed again.
void RewardedVideo::checkSceneUnlocking() {
    for (size_t i = 0; i < rewardedBtn.size(); ++i)
        if (rewardedBtn[i] && IsUnlocked(world().settings(), rewardedBtn[i]->gameObject().name())) Open(i);
}

// Hides the lock, then enables the dish button beneath it, the second button and that button's
// animator. Each step only sets a state, so opening an open lock again changes nothing; an index
// outside the list is ignored.
void RewardedVideo::Open(size_t lock) {
    if (lock >= rewardedBtn.size() || !rewardedBtn[lock]) return;
    GameObject& object = rewardedBtn[lock]->gameObject();
    object.SetActive(false);
    if (Transform* parent = object.transform().parent())
        if (auto* dish = parent->gameObject().GetComponent<ui::Button>()) dish->SetEnabled(true);
    if (lock < SecondBTn.size() && SecondBTn[lock]) {
        SecondBTn[lock]->SetEnabled(true);
        if (auto* animator = SecondBTn[lock]->gameObject().GetComponent<Animator>()) animator->SetEnabled(true);
    }
}

void RewardedVideo::OnPressed(int value) {
    // The index travels in a static field rather than in the callbacks, which is why Sucess checks
    // it against this scene's list before using it.
    GameManager::activeReward = value;
    // The actions may come after this scene is gone; they then do nothing.
    Ref<RewardedVideo> self(this);
    ShowMyRewardedVideo(
        world(),
        [self] {
            if (self) self->Sucess();
        },
        [self] {
            if (self) self->unsucesfull();
        });
}

void RewardedVideo::Sucess() {
    const int lock = GameManager::activeReward;
    // With three locks, 0 to 2 pass, while -1 and 3 are logged and dropped before a key is stored.
    if (lock < 0 || static_cast<size_t>(lock) >= rewardedBtn.size() || !rewardedBtn[static_cast<size_t>(lock)]) {
        world().log().Warning("a reward for lock " + std::to_string(lock) + ", which this scene does not have",
                              &gameObject());
        return;
    }
    GameObject& cover = rewardedBtn[static_cast<size_t>(lock)]->gameObject();
    // Read before Open hides the cover; afterwards it would be false every time and the cue would
    // not play.
    const bool wasClosed = cover.activeSelf();
    Unlock(world(), cover.name());
    Open(static_cast<size_t>(lock));
    // The dish opens before the player's eyes; a second report of the same reward is silent.
    if (SoundManager* sounds = SoundManager::instance.get(); sounds && wasClosed) sounds->PlayCue(SoundManager::kUnlockCue);
    world().log().Debug(
        "-----------------------------Video completed - Offer a reward to the player-----------------------",
        &gameObject());
    world().log().Debug("here" + gameObject().name(), &gameObject());
}

void RewardedVideo::unsucesfull() {
    if (nointernet) nointernet->SetActive(true);
    // Scheduled even when the scene has no panel; turnoffimage tests the reference again and then
    // does nothing.
    Invoke("turnoffimage", kNoInternetSeconds);
}

void RewardedVideo::turnoffimage() {
    if (nointernet) nointernet->SetActive(false);
}

}  // namespace ws
