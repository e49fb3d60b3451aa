/*
 * Fills the records of the promoted titles from the network and decides which manager owns them.
 * OnCreate settles the live manager and its list, and OnFirstFrame then starts the three
 * sequences, so the list is final before a request goes out. Each sequence writes a different
 * field of the shared records, so their replies can arrive in any order.
 */
#include "game/promo/cp_manager.h"

#include "game/promo/promo_feed.h"
#include "game/promo/promo_reply.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/services/http/http_client.h"

namespace ws {

Ref<cpManager> cpManager::instance;

void cpManager::Describe(TypeInfo<cpManager>& t) {
    t.Field("_links", &cpManager::_links);
    t.Method("loadScene", &cpManager::loadScene);
}

// A static outlives the run. Left set, it could make the next run's first manager take itself for
// a copy and destroy its object.
void cpManager::ResetForNewRun() { instance = nullptr; }

void cpManager::loadScene(const std::string& sceneToLoad) { world().scenes().LoadScene(sceneToLoad); }

void cpManager::OnCreate() {
    if (!instance) {
        instance = this;
        if (const PromoFeed* feed = world().Service<PromoFeed>()) _links = feed->links();
    } else if (instance.get() != this) {
        world().Destroy(gameObject());
    }
    gameObject().DontDestroyOnLoad();
}

void cpManager::OnFirstFrame() {
    // A copy that is on its way out fetches nothing.
    if (instance.get() != this || _links.empty() || !promo::Client(world())) return;
    // The sequences use the HTTP service without a null check and rely on the client test above.
    StartRoutine(FetchStatuses());
    StartRoutine(FetchPictures());
    StartRoutine(FetchLinks());
}

// The records are never added or removed once the sequences run, so an index stays valid across
// the waits.
Routine cpManager::FetchStatuses() {
    for (size_t i = 0; i < _links.size(); ++i) {
        HttpRequest request = world().Service<HttpClient>()->GetText(_links[i].statusUrl);
        co_await request.Done();
        // A failed reply skips only its own record; the loop goes on with the next.
        if (!promo::Replied(world(), request, "the status of record " + std::to_string(i))) continue;
        world().log().Debug(promo::ForLog(request.result().body));
        _links[i].shouldShow = request.result().body;
    }
}

Routine cpManager::FetchPictures() {
    for (size_t i = 0; i < _links.size(); ++i) {
        HttpRequest request = world().Service<HttpClient>()->GetImage(_links[i].ImageUrl);
        co_await request.Done();
        if (!promo::Replied(world(), request, "the picture of record " + std::to_string(i))) continue;
        // A reply that yields no picture leaves the earlier texture in place.
        if (TexturePtr texture = promo::PictureOf(world(), request.result())) _links[i].CpTexture = std::move(texture);
    }
}

Routine cpManager::FetchLinks() {
    for (size_t i = 0; i < _links.size(); ++i) {
        HttpRequest request = world().Service<HttpClient>()->GetText(_links[i].TextUrl);
        co_await request.Done();
        if (!promo::Replied(world(), request, "the link of record " + std::to_string(i))) continue;
        world().log().Debug(promo::ForLog(request.result().body));
        _links[i].Link = request.result().body;
    }
}

}  // namespace ws
