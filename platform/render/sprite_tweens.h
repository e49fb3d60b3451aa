#pragma once
// Tweens on sprites, built on the engine's value tweens: a colour fade is what cooking looks like.

#include "platform/engine/tween.h"
#include "platform/render/sprite_renderer.h"

namespace ws {

// Fades the sprite's colour (tint and alpha) to `to`; bound to the sprite's object, and dropped
// if the sprite itself goes away.
Tween FadeColor(SpriteRenderer& sprite, Color to, float duration);
// Fades only the alpha, keeping the tint.
Tween FadeAlpha(SpriteRenderer& sprite, float to, float duration);

}  // namespace ws
