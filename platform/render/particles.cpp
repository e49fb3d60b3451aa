/*
 * Simulates particles in a pool of fixed size and draws each living one as a textured quad.
 * OnCreate sizes the pool and seeds the generator, so it has to run before anything can be born.
 * Update ages and moves the living, then hands the frame's time to EmitFor, which turns it into
 * bursts and steady births through Spawn; Emit calls Spawn directly. The first count_ slots of the
 * pool are the living, and updating, drawing and bounds all walk just those. Draw and WorldBounds
 * both place particles through Drawn, so they agree on position and size.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/asset_checks.h"
#include "platform/render/image_library.h"

namespace ws {

namespace {

// The soft round dot particles use without a picture, made once per renderer.
struct SoftDot {
    const Renderer* renderer = nullptr;
    TexturePtr texture;
};

// The texture is kept as a world service and made again when a different renderer asks. The
// service goes on owning it; callers get a plain pointer.
const Texture* SoftDotTexture(World& world, Renderer& renderer) {
    SoftDot* dot = world.Service<SoftDot>();
    if (!dot) {
        world.Provide<SoftDot>(std::make_shared<SoftDot>());
        dot = world.Service<SoftDot>();
    }
    if (dot->renderer != &renderer || !dot->texture) {
        constexpr int kSide = 64;
        Image image(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
                // Corner pixels lie beyond distance 1. Without the clamp the falloff would rise
                // again there: at d = 1.39 it gives about 0.58, a visible corner.
                const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                const float a = 1 - d * d * (3 - 2 * d);  // smooth falloff to the rim
                image.Set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))});
            }
        dot->texture = renderer.CreateTexture(image);
        dot->renderer = &renderer;
    }
    return dot->texture.get();
}

}  // namespace

void ParticleBurst::Describe(TypeInfo<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
}

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t) {
    t.Inherit<Drawable>();
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("rate", &ParticleSystem::rate);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("radius", &ParticleSystem::radius);
    t.Field("lifetime", &ParticleSystem::lifetime);
    t.Field("speed", &ParticleSystem::speed);
    t.Field("angle", &ParticleSystem::angle);
    t.Field("spread", &ParticleSystem::spread);
    t.Field("size", &ParticleSystem::size);
    t.Field("rotation", &ParticleSystem::rotation);
    t.Field("spin", &ParticleSystem::spin);
    t.Field("palette", &ParticleSystem::palette);
    t.Field("sizeOverLife", &ParticleSystem::sizeOverLife);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("drag", &ParticleSystem::drag);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("image", &ParticleSystem::image);
    t.Field("additive", &ParticleSystem::additive);
    t.Method("Play", &ParticleSystem::Play);
    t.Method("Stop", &ParticleSystem::Stop);
    t.Method("Clear", &ParticleSystem::Clear);
    t.Method("Emit", &ParticleSystem::Emit);
    t.AfterLoad(&ParticleSystem::CheckLoaded);
}

bool ParticleSystem::CheckLoaded(LoadProblem& problem) { return CheckSpriteField(world(), image, "image", problem); }

void ParticleSystem::OnCreate() {
    // A negative maxParticles gives an empty pool, in which nothing is ever born.
    pool_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, 100000)));
    // The range starts at 1 because a zero state stays zero through every xorshift step, and all
    // picks would then be the same.
    const int seed = world().random().Range(1, std::numeric_limits<int>::max());
    random_ = static_cast<uint32_t>(seed);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// Ending emission here lets the next Play start a fresh cycle instead of returning early.
void ParticleSystem::OnDisable() {
    emitting_ = false;
    Clear();
}

// After a Stop this starts a new cycle at time 0, while particles still alive from the last one
// carry on.
void ParticleSystem::Play() {
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    pendingBirths_ = 0;
}

void ParticleSystem::Stop() { emitting_ = false; }

// Only the count is reset: Spawn sets every field of a slot it reuses. Emission, if on, continues.
void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::Emit(int count) { Spawn(count); }

uint32_t ParticleSystem::Next() {
    // xorshift32: cheap, and seeded from the world's generator.
    uint32_t x = random_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random_ = x;
    return x;
}

float ParticleSystem::Pick(Vec2 range) {
    // The top 24 bits fit a float exactly, so t is a multiple of 1/16777216 from 0 to just below
    // 1. With t = 0.5 the range {2, 4} gives 3.
    const float t = static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
    return range.x + (range.y - range.x) * t;
}

// Adds particles after the living ones and drops what does not fit: with 90 alive in a pool of
// 100, a request for 24 adds 10. The order of the random picks below decides what a seed produces,
// so reordering them changes every seeded effect.
void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    // Local particles are stored in the emitter's own frame, so they start at zero without its
    // turn; Drawn and Draw apply the transform later.
    const bool local = simulationSpace == SimulationSpace::Local;
    const Vec2 origin = local ? Vec2{} : transform().position().xy();
    const float turn = local ? 0 : transform().eulerAngles().z;
    for (int i = 0; i < count && count_ < static_cast<int>(pool_.size()); ++i) {
        Particle& p = pool_[static_cast<size_t>(count_++)];
        // With angle 90, spread 30 and no turn, directions fall between 75 and 105 degrees.
        const float a = (angle + turn + Pick({-spread * 0.5f, spread * 0.5f})) * kDegToRad;
        const Vec2 dir{std::cos(a), std::sin(a)};
        p.position = origin;
        if (radius > 0) {
            // The square root spreads births evenly over the disc's area: a pick of 0.25 lands at
            // half the radius, which encloses a quarter of the area. A plain pick would crowd the
            // centre.
            const float r = radius * std::sqrt(Pick({0, 1}));
            const float b = Pick({0, 2 * kPi});
            p.position += Vec2{std::cos(b), std::sin(b)} * r;
        }
        p.velocity = dir * Pick(speed);
        p.age = 0;
        // A life above zero keeps the age / life divisions in Drawn and Draw valid.
        p.life = std::max(1e-3f, Pick(lifetime));
        p.size = std::max(0.0f, Pick(size));
        p.rotation = Pick(rotation);
        p.spin = Pick(spin);
        p.tint = palette.empty() ? Color::White()
                                 : palette[static_cast<size_t>(Next() % static_cast<uint32_t>(palette.size()))];
    }
}

// Cuts the time at cycle ends, so one long frame can span several cycles. With a looping cycle of
// 1 s at 0.9, a frame of 0.3 s runs 0.1 s to the end, then 0.2 s of the next cycle.
void ParticleSystem::EmitFor(float seconds) {
    // With a zero duration each step would be 0 and a looping system would never leave the loop.
    const float cycle = std::max(duration, 1e-3f);
    while (seconds > 0 && emitting_) {
        const float step = std::min(seconds, cycle - cycleTime_);
        const float from = cycleTime_, to = cycleTime_ + step;
        for (const ParticleBurst& b : bursts) {
            // A burst set at or past the cycle's end fires at its last moment.
            const float at = std::clamp(b.time, 0.0f, std::nextafter(cycle, 0.0f));
            // The start is included and the end is not, so a burst on the boundary between two
            // steps fires once, and one at time 0 fires in the first step.
            if (at >= from && at < to) Spawn(b.count);
        }
        // At rate 10 and steps of 0.016 s this grows by 0.16 a frame; the seventh frame reaches
        // 1.12, which gives one birth and carries 0.12 over.
        pendingBirths_ += std::max(0.0f, rate) * step;
        const int births = static_cast<int>(pendingBirths_);
        pendingBirths_ -= static_cast<float>(births);
        Spawn(births);
        cycleTime_ = to;
        seconds -= step;
        if (cycleTime_ >= cycle) {
            if (looping) {
                cycleTime_ = 0;
            } else {
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::Update() {
    const float dt = static_cast<float>(world().time().deltaTime);
    if (dt <= 0) return;
    // The living first, then the newborn: a particle born this frame starts where it was born.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (int i = 0; i < count_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The last living particle fills the gap, and i stays put because that particle has
            // not been aged yet. This keeps the living contiguous but changes their order.
            p = pool_[static_cast<size_t>(--count_)];
            continue;
        }
        // keep cannot go below 0, so strong drag or a long frame stops a particle rather than
        // reversing it. Drag 2 over 0.1 s keeps 0.8 of the velocity.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
    EmitFor(dt);
}

Vec2 ParticleSystem::Drawn(const Particle& p, float& drawnSize) const {
    const float t = p.age / p.life;
    drawnSize = p.size * Lerp(sizeOverLife.x, sizeOverLife.y, t);
    if (simulationSpace == SimulationSpace::World) return p.position;
    const Affine& m = transform().LocalToWorld();
    // The determinant is the factor by which the transform scales area, and its root is one even
    // size factor: a scale of 2 by 8 gives 16, so 4. The absolute value covers mirrored emitters.
    const float det = m.m[0][0] * m.m[1][1] - m.m[1][0] * m.m[0][1];
    drawnSize *= std::sqrt(std::fabs(det));
    return m.Apply({p.position.x, p.position.y, 0}).xy();
}

bool ParticleSystem::WorldBounds(Rect& out) const {
    if (count_ == 0) return false;
    // The box starts inside out, so the first particle sets all four sides.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int i = 0; i < count_; ++i) {
        float s = 0;
        const Vec2 c = Drawn(pool_[static_cast<size_t>(i)], s);
        const float h = s * 0.7072f;  // half the diagonal: any turn of the quad stays inside
        x0 = std::min(x0, c.x - h), x1 = std::max(x1, c.x + h);
        y0 = std::min(y0, c.y - h), y1 = std::max(y1, c.y + h);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void ParticleSystem::Draw(DrawContext& ctx) {
    const float ppu = ctx.view.PixelsPerUnit();
    const Texture* texture = nullptr;
    if (image.empty()) {
        texture = SoftDotTexture(world(), ctx.renderer);
    } else {
        float largest = 0;
        for (int i = 0; i < count_; ++i) largest = std::max(largest, pool_[static_cast<size_t>(i)].size);
        // One raster serves all particles, so it is sized for the largest birth size at the larger
        // end of sizeOverLife: 0.5 units at factor 1 and 100 pixels a unit ask for 50 pixels.
        const int px = std::max(1, static_cast<int>(std::ceil(largest * std::max(sizeOverLife.x, sizeOverLife.y) * ppu)));
        texture = picture_.Get(ctx, image, {static_cast<float>(px), static_cast<float>(px)});
        if (!texture) return;
    }
    const BlendMode blend = additive ? BlendMode::Additive : BlendMode::Blend;
    // Drawn carries only position and size through the transform, so a local particle's quad gets
    // the emitter's turn here.
    const float turn = simulationSpace == SimulationSpace::Local ? transform().eulerAngles().z : 0;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = pool_[static_cast<size_t>(i)];
        float s = 0;
        const Vec2 c = Drawn(p, s);
        if (s <= 0) continue;
        const float t = p.age / p.life;
        const Color over = Color::Lerp(startColor, endColor, t);
        const Rgba8 color = ToRgba8({over.r * p.tint.r, over.g * p.tint.g, over.b * p.tint.b, over.a * p.tint.a});
        if (color.a == 0) continue;
        const float a = (p.rotation + turn) * kDegToRad;
        const float h = s * 0.5f;
        // Half-edges of the turned quad. The corners go clockwise from the top-left in the
        // particle's own frame, with v = 0 along the top edge.
        const Vec2 ax = Vec2{std::cos(a), std::sin(a)} * h, ay = Vec2{-std::sin(a), std::cos(a)} * h;
        const Vertex quad[4] = {{ctx.ToPixel(Vec3(c - ax + ay)), color, {0, 0}},
                                {ctx.ToPixel(Vec3(c + ax + ay)), color, {1, 0}},
                                {ctx.ToPixel(Vec3(c + ax - ay)), color, {1, 1}},
                                {ctx.ToPixel(Vec3(c - ax - ay)), color, {0, 1}}};
        ctx.list.AddQuad(texture, quad, blend);
    }
}

}  // namespace ws
