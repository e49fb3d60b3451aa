// Placeholder until the tween engine lands: every tween is inert.
#include "platform/engine/tween.h"

namespace ws {

struct Tweens::Record {};

float EaseValue(Ease, float t) { return t; }
Tween& Tween::Delay(float) { return *this; }
Tween& Tween::SetEase(Ease) { return *this; }
Tween& Tween::Loops(int, LoopType) { return *this; }
Tween& Tween::OnComplete(std::function<void()>) { return *this; }
Tween& Tween::Unscaled(bool) { return *this; }
bool Tween::IsActive() const { return false; }
void Tween::Kill(bool) {}
Tweens::Tweens(World& world) : world_(world) {}
Tweens::~Tweens() = default;
Tween Tweens::Move(GameObject&, Vec3, float) { return {}; }
Tween Tweens::MoveX(GameObject&, float, float) { return {}; }
Tween Tweens::MoveY(GameObject&, float, float) { return {}; }
Tween Tweens::LocalMove(GameObject&, Vec3, float) { return {}; }
Tween Tweens::LocalMoveX(GameObject&, float, float) { return {}; }
Tween Tweens::LocalMoveY(GameObject&, float, float) { return {}; }
Tween Tweens::Jump(GameObject&, Vec3, float, int, float) { return {}; }
Tween Tweens::Rotate(GameObject&, Vec3, float) { return {}; }
Tween Tweens::LocalRotate(GameObject&, Vec3, float) { return {}; }
Tween Tweens::Scale(GameObject&, Vec3, float) { return {}; }
Tween Tweens::ShakePosition(GameObject&, float, Vec3, int, float, bool) { return {}; }
Tween Tweens::Value(GameObject&, std::function<float()>, std::function<void(float)>, float, float) { return {}; }
Tween Tweens::ColorValue(GameObject&, std::function<Color()>, std::function<void(Color)>, Color, float) { return {}; }
int Tweens::KillAll(const GameObject&, bool) { return 0; }
void Tweens::KillAll() {}
size_t Tweens::ActiveCount() const { return 0; }
void Tweens::Advance(double, double) {}

}  // namespace ws
