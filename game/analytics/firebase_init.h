#pragma once
// Brings the analytics service up when its scene starts: on the first frame it asks the service
// to check its dependencies. The answer comes on the service's own thread and touches only the
// service there (it enables collection); storing `app` and the error line are handed to the main
// thread, and are dropped if this component is gone by then.

#include <memory>

#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;
class AnalyticsService;

class FirebaseInit : public Component {
public:
    // The service once its dependencies are available; empty until then (not scene data).
    std::shared_ptr<AnalyticsService> app;

    static void Describe(TypeInfo<FirebaseInit>& t);

    void OnFirstFrame() override;
};

}  // namespace ws
