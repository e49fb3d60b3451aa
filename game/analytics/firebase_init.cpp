#include "game/analytics/firebase_init.h"

#include <string>

#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/services/analytics/analytics.h"

namespace ws {

void FirebaseInit::Describe(TypeInfo<FirebaseInit>&) {}

void FirebaseInit::OnFirstFrame() {
    AnalyticsService* service = world().Service<AnalyticsService>();
    if (!service) return;  // a world without analytics has nothing to bring up
    World* w = &world();
    Ref<FirebaseInit> self(this);
    // The answer runs on the service's thread: it may touch the service and post, nothing else.
    // The service outlives its answers, and the world outlives its services.
    service->CheckDependencies([service, w, self](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            service->SetCollectionEnabled(true);
            w->mainThread().Post([w, self] {
                if (FirebaseInit* init = self.get()) init->app = w->SharedService<AnalyticsService>();
            });
        } else {
            w->mainThread().Post([w, name = std::string(DependencyStatusName(status))] {
                w->log().Error("Could not resolve all Firebase dependencies: " + name);
            });
        }
    });
}

}  // namespace ws
