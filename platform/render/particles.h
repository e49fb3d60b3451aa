#pragma once
// A particle effect: steam puffs, splashes, sparkles, confetti. Particles are born in bursts and at
// a steady rate while the system emits, fly out in a cone, fall with gravity, change size and
// colour over their life and die; each is a quad of the sprite picture (a soft round dot when none
// is named), sorted with the other drawables.
//
//   "particles": { "image": "fx/sparkle.svg", "looping": false, "duration": 0.5, "rate": 0,
//                  "bursts": [ { "time": 0, "count": 24 } ], "lifetime": [0.5, 0.9],
//                  "speed": [2, 4], "spread": 360, "size": [0.2, 0.4], "sizeOverLife": [1, 0.2],
//                  "startColor": "#fff6c0", "endColor": "#f2c94c00", "gravity": [0, -3],
//                  "layer": "Front" }
//
// Ranges are [min, max]; each particle picks its own value in them. The pool holds maxParticles
// from creation on and never grows: when it is full, new particles are not born.
//
// Play starts an emission cycle (a no-op while one runs); Stop ends emitting and lets the live
// particles finish; the system is playing while it emits or any particle is alive. A looping
// system emits until stopped, cycle after cycle of `duration` (its bursts again each cycle); one
// that does not loop stops emitting after one cycle. Randomness comes from world.random(), so a
// seed repeats an effect.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/drawable.h"
#include "platform/render/picture_texture.h"

namespace ws {

enum class SimulationSpace { World, Local };

template <>
struct EnumNames<SimulationSpace> {
    static std::vector<std::pair<std::string, int>> values() { return {{"World", 0}, {"Local", 1}}; }
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;

    static constexpr const char* kTypeName = "ParticleBurst";
    static void Describe(TypeInfo<ParticleBurst>& t);
};

class ParticleSystem : public Drawable {
public:
    // --- authored fields: emission ---
    bool playOnAwake = true;      // plays each time the object becomes active
    bool looping = true;
    float duration = 1;           // seconds a cycle
    float rate = 10;              // particles a second while emitting
    std::vector<ParticleBurst> bursts;
    int maxParticles = 100;       // the pool's size, fixed when the component is created
    float radius = 0;             // born anywhere in a disc of this radius (world units)
    // --- each particle at birth ---
    Vec2 lifetime{1, 1};          // seconds
    Vec2 speed{2, 2};             // world units a second
    float angle = 90;             // degrees, the cone's direction (90 is up) in the emitter's turn
    float spread = 30;            // degrees, the cone's full width; 360 all round
    Vec2 size{0.3f, 0.3f};        // world units
    Vec2 rotation{0, 0};          // degrees
    Vec2 spin{0, 0};              // degrees a second
    std::vector<Color> palette;   // when set, each particle takes one of these as a tint
    // --- over a particle's life ---
    Vec2 sizeOverLife{1, 1};      // size factor at birth and at death
    Color startColor;
    Color endColor{1, 1, 1, 0};
    Vec2 gravity{0, 0};           // world units a second squared
    float drag = 0;               // share of the speed lost a second
    // World: particles stay where they were born when the emitter moves. Local: they move, turn
    // and scale with it (gravity then acts in its frame).
    SimulationSpace simulationSpace = SimulationSpace::World;
    std::string image;            // sprite path; empty: a soft round dot
    bool additive = false;        // glow: colours add up where particles overlap

    static void Describe(TypeInfo<ParticleSystem>& t);

    void Play();
    void Stop();
    void Clear();                 // kills every live particle at once
    void Emit(int count);         // births now, emitting or not
    bool isPlaying() const { return emitting_ || count_ > 0; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return count_; }
    int capacity() const { return static_cast<int>(pool_.size()); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool WorldBounds(Rect& out) const override;
    void Draw(DrawContext& context) override;

private:
    bool CheckLoaded(LoadProblem& problem);
    struct Particle {
        Vec2 position;   // world, or the emitter's local frame
        Vec2 velocity;
        float age = 0;
        float life = 1;
        float size = 1;
        float rotation = 0;
        float spin = 0;
        Color tint;
    };
    void Spawn(int count);
    void EmitFor(float seconds);
    float Pick(Vec2 range);
    uint32_t Next();
    Vec2 Drawn(const Particle& p, float& drawnSize) const;  // world position and size

    std::vector<Particle> pool_;  // capacity maxParticles; [0, count_) alive
    int count_ = 0;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float pendingBirths_ = 0;     // fractional births carried over between frames
    uint32_t random_ = 1;
    PictureTexture picture_{PictureTexture::Fit::Bucket};  // one raster for particles of many sizes
};

}  // namespace ws
