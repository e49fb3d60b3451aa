/*
 * Builds sprite fades as value tweens on the world's tween set, each from a getter, a setter, a
 * target and a duration.
 */
#include "platform/render/sprite_tweens.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace ws {

Tween FadeColor(SpriteRenderer& sprite, Color to, float duration) {
    Ref<SpriteRenderer> ref = &sprite;
    return sprite.world().tweens().ColorValue(
        sprite.gameObject(),
        [ref] { return ref ? ref->color : Color{}; },
        [ref](Color c) {
            // The check on the Ref makes a step after the sprite has gone do nothing.
            if (ref) ref->color = c;
        },
        to, duration);
}

Tween FadeAlpha(SpriteRenderer& sprite, float to, float duration) {
    Ref<SpriteRenderer> ref = &sprite;
    return sprite.world().tweens().Value(
        sprite.gameObject(),
        [ref] { return ref ? ref->color.a : 0.0f; },
        [ref](float a) {
            if (ref) ref->color.a = a;
        },
        to, duration);
}

}  // namespace ws
