#!/usr/bin/env python3
"""Generates every sound of Wok Street into assets/audio: the effects, the six voice lines and the
background music loop. The outputs are committed; run this again after changing a sound:

    python3 tools/gen_sounds.py            # everything
    python3 tools/gen_sounds.py sizzle_loop music_loop   # just these

Effects are synthesised with Python's standard library only (wave, math, random, struct): filtered
noise, resonators, plucked strings and bell partials, all from one fixed seed per sound, so a run
reproduces the committed files sample for sample (with the same versions of the tools below).

Tools used at generation time only (the game needs none of them at run time):
  espeak-ng   (Debian package espeak-ng)     speaks the six voice lines
  sox         (Debian package sox)           raises their pitch and brightens them
  oggenc      (Debian package vorbis-tools)  encodes the music loop as Ogg Vorbis

Loudness. Effects are normalised to -16 LUFS and the music to -24 LUFS (8 dB under), measured the
ITU-R BS.1770 way: K-weighting (the standard high shelf and high pass), mean square over 400 ms
blocks with 75 % overlap, the -70 LUFS absolute gate and the -10 LU relative gate. A clip shorter
than one block is measured as one 400 ms block, silence included, so a click is as loud as a
listener's ear makes it, not as loud as its few milliseconds. Peaks stay under -1 dBFS: a sound
that would go over passes a look-ahead limiter (at most 6 dB of gain reduction; a sound needing
more ends up quieter than the target, which the summary shows). Files are mono, 16-bit, 44.1 kHz.

Loops (names ending in _loop) are seamless: their parts are built periodic in the loop length
(events wrap around the end, noise beds are cross-faded into their own start, filters and effects
are run over two passes and the second kept), so the last sample flows into the first.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio"))
EFFECT_LUFS = -16.0
MUSIC_LUFS = -24.0
CEILING = 10 ** (-1.0 / 20)  # -1 dBFS
TAU = 2 * math.pi


# ---------------------------------------------------------------------------------------------
# Building blocks


def zeros(seconds):
    return [0.0] * int(round(seconds * RATE))


def white(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def mix_into(dst, src, at, gain=1.0, wrap=False):
    """Adds src into dst from sample `at`; with wrap, what runs past the end comes in at the start."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def scale(x, g):
    return [v * g for v in x]


def add(a, b):
    return [x + y for x, y in zip(a, b)]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def db(x):
    return 20 * math.log10(max(x, 1e-12))


# --- filters (RBJ biquads, and a state-variable filter for sweeps) ---


def _biquad_coeffs(kind, f, q, gain_db=0.0):
    f = min(f, RATE * 0.45)
    w = TAU * f / RATE
    c, s = math.cos(w), math.sin(w)
    alpha = s / (2 * q)
    a = 10 ** (gain_db / 40)
    if kind == "lp":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        aa = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "hp":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        aa = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "bp":  # 0 dB at the centre
        b = [alpha, 0.0, -alpha]
        aa = [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "peak":
        b = [1 + alpha * a, -2 * c, 1 - alpha * a]
        aa = [1 + alpha / a, -2 * c, 1 - alpha / a]
    elif kind == "highshelf":
        sa = 2 * math.sqrt(a) * alpha
        b = [a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - sa)]
        aa = [(a + 1) - (a - 1) * c + sa, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sa]
    else:
        raise ValueError(kind)
    return [v / aa[0] for v in b] + [aa[1] / aa[0], aa[2] / aa[0]]


def _run_biquad(x, b0, b1, b2, a1, a2):
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y[i] = o
    return y


def biquad(x, kind, f, q=0.707, gain_db=0.0):
    return _run_biquad(x, *_biquad_coeffs(kind, f, q, gain_db))


def svf(x, cutoff, q, mode="bp"):
    """Topology-preserving state-variable filter; `cutoff` is a number or a per-sample list."""
    k = 1.0 / q
    ic1 = ic2 = 0.0
    y = [0.0] * len(x)
    fixed = not isinstance(cutoff, list)
    if fixed:
        g = math.tan(math.pi * min(cutoff, RATE * 0.45) / RATE)
        a1 = 1 / (1 + g * (g + k))
        a2, a3 = g * a1, g * g * a1
    for i, v0 in enumerate(x):
        if not fixed:
            g = math.tan(math.pi * min(cutoff[i], RATE * 0.45) / RATE)
            a1 = 1 / (1 + g * (g + k))
            a2, a3 = g * a1, g * g * a1
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2 * v1 - ic1
        ic2 = 2 * v2 - ic2
        y[i] = v1 if mode == "bp" else v2 if mode == "lp" else v0 - k * v1 - v2
    return y


def onepole_lp(x, f):
    a = math.exp(-TAU * f / RATE)
    y, s = [0.0] * len(x), 0.0
    for i, v in enumerate(x):
        s = v + a * (s - v)
        y[i] = s
    return y


def slow_noise(n, rate_hz, rng, lo=0.0, hi=1.0):
    """A smooth random curve (interpolated random points `rate_hz` apart) between lo and hi."""
    step = max(1, int(RATE / rate_hz))
    pts = [rng.uniform(lo, hi) for _ in range(n // step + 3)]
    out = [0.0] * n
    for i in range(n):
        j, f = divmod(i, step)
        t = f / step
        t = t * t * (3 - 2 * t)
        out[i] = pts[j] * (1 - t) + pts[j + 1] * t
    return out


# --- tones ---


def tone(freq, seconds, decay, amp=1.0, phase=0.0, glide_to=None, glide_time=None, attack=0.001):
    """A sine with an exponential decay (seconds to 1/e), optionally gliding in pitch."""
    n = int(seconds * RATE)
    out = [0.0] * n
    ph = phase
    att = max(1, int(attack * RATE))
    for i in range(n):
        t = i / RATE
        f = freq
        if glide_to is not None:
            u = min(1.0, t / glide_time)
            f = freq * (glide_to / freq) ** u
        ph += TAU * f / RATE
        env = math.exp(-t / decay) * (min(1.0, i / att))
        out[i] = amp * env * math.sin(ph)
    return out


def partials(freqs, amps, decays, seconds, attack=0.0005, rng=None):
    out = [0.0] * int(seconds * RATE)
    for f, a, d in zip(freqs, amps, decays):
        ph = rng.uniform(0, TAU) if rng else 0.0
        mix_into(out, tone(f, seconds, d, a, phase=ph, attack=attack), 0)
    return out


def burst(seconds, decay, rng, kind=None, f=None, q=0.8, attack=0.0003):
    """A noise burst with an exponential decay, optionally filtered."""
    n = max(1, int(seconds * RATE))
    att = max(1, int(attack * RATE))
    x = [rng.uniform(-1, 1) * math.exp(-(i / RATE) / decay) * min(1.0, i / att) for i in range(n)]
    if kind:
        x = biquad(x, kind, f, q)
    return x


def bell(freq, seconds, amp=1.0, decay=0.9, rng=None):
    """Glockenspiel-like bar: the inharmonic partials of a free bar, the high ones dying fast."""
    ratios = [1.0, 2.756, 5.404, 8.933]
    amps = [1.0, 0.42, 0.22, 0.08]
    decays = [decay, decay * 0.38, decay * 0.16, decay * 0.07]
    x = partials([freq * r for r in ratios], [a * amp for a in amps], decays, seconds, rng=rng)
    if rng:  # the mallet's tick
        mix_into(x, burst(0.004, 0.0008, rng, "bp", min(freq * 3, 9000), 1.0), 0, 0.15 * amp)
    return x


def marimba(freq, seconds, amp=1.0, rng=None):
    """Wooden bar over a tuned tube: a strong fundamental, the 4th and 10th partials brief."""
    x = partials([freq, freq * 3.93, freq * 9.8], [amp, 0.28 * amp, 0.06 * amp],
                 [0.32 * (440 / freq) ** 0.3, 0.06, 0.02], seconds, attack=0.002, rng=rng)
    if rng:
        mix_into(x, burst(0.006, 0.0012, rng, "lp", 2500), 0, 0.12 * amp)
    return x


def pluck(freq, seconds, rng, amp=1.0, brightness=0.5, damping=0.996):
    """Karplus-Strong string: a noise-filled delay line with a gentle averaging loss."""
    period = RATE / freq
    n0 = int(period)
    frac = period - n0
    buf = onepole_lp([rng.uniform(-1, 1) for _ in range(n0 + 1)], 2000 + 8000 * brightness)
    m = peak(buf) or 1.0
    buf = [v / m for v in buf]
    n = int(seconds * RATE)
    out = [0.0] * n
    idx = 0
    size = len(buf)
    for i in range(n):
        a = buf[idx % size]
        b = buf[(idx + 1) % size]
        v = a + (b - a) * frac
        out[i] = v * amp
        buf[idx % size] = damping * 0.5 * (a + b)
        idx += 1
    # a short fade at the start removes the pick click
    for i in range(min(n, 40)):
        out[i] *= i / 40
    return out


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C4', 'F#5', 'Bb3' -> Hz (A4 = 440)."""
    pitch = NOTE_INDEX[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        pitch += 1
        rest = rest[1:]
    elif rest[0] == "b":
        pitch -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + pitch
    return 440.0 * 2 ** ((midi - 69) / 12)


# --- envelopes and loops ---


def envelope(x, points):
    """Multiplies by a piecewise-linear envelope given as (seconds, gain) pairs."""
    out = list(x)
    pts = sorted(points)
    for i in range(len(out)):
        t = i / RATE
        if t <= pts[0][0]:
            g = pts[0][1]
        elif t >= pts[-1][0]:
            g = pts[-1][1]
        else:
            for (t0, g0), (t1, g1) in zip(pts, pts[1:]):
                if t0 <= t <= t1:
                    g = g0 + (g1 - g0) * (t - t0) / (t1 - t0) if t1 > t0 else g1
                    break
        out[i] *= g
    return out


def fade(x, fade_in=0.001, fade_out=0.01):
    out = list(x)
    a, b = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(a, len(out))):
        out[i] *= i / a
    for i in range(min(b, len(out))):
        out[-1 - i] *= i / b
    return out


def looped_bed(n, make, fade_seconds=0.25):
    """A stationary bed made periodic: render n + fade samples, cross-fade the tail into the start
    (equal power, as the two ends are uncorrelated)."""
    c = int(fade_seconds * RATE)
    x = make(n + c)
    y = x[:n]
    for i in range(c):
        u = i / c
        y[i] = x[i] * math.sin(0.5 * math.pi * u) + x[n + i] * math.cos(0.5 * math.pi * u)
    return y


def periodic(x, process):
    """Runs a filter or effect over two passes of a loop and keeps the second, so its state at the
    loop point is the steady one."""
    n = len(x)
    return process(x + x)[n:]


# ---------------------------------------------------------------------------------------------
# Loudness (BS.1770-style) and the limiter


def k_weight(x):
    """The BS.1770 K-weighting at our rate: the stage-1 shelf and stage-2 high pass, designed from
    the analogue prototypes the standard's 48 kHz coefficients come from."""
    k = math.tan(math.pi * 1681.974450955533 / RATE)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    y = _run_biquad(x, (vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                    2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    k = math.tan(math.pi * 38.13547087602444 / RATE)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    return _run_biquad(y, 1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)


def lufs(x, loop=False):
    if loop:  # a loop is heard over and over: measure it with its own start after its end
        x = x + x[: int(0.4 * RATE)]
    block = int(0.4 * RATE)
    hop = int(0.1 * RATE)
    y = k_weight(x)
    if len(y) < block:
        y = y + [0.0] * (block - len(y))
    energies = []
    for start in range(0, len(y) - block + 1, hop):
        s = 0.0
        for v in y[start:start + block]:
            s += v * v
        energies.append(s / block)

    def loud(e):
        return -0.691 + 10 * math.log10(max(e, 1e-20))

    gated = [e for e in energies if loud(e) > -70]
    if not gated:
        return -100.0
    rel = loud(sum(gated) / len(gated)) - 10
    gated = [e for e in gated if loud(e) > rel]
    return loud(sum(gated) / len(gated))


def limit(x, ceiling=CEILING, lookahead=0.0015, release=0.06):
    """Look-ahead peak limiter: the gain is never above what keeps a sample under the ceiling."""
    n = len(x)
    la = max(1, int(lookahead * RATE))
    need = [min(1.0, ceiling / abs(v)) if v else 1.0 for v in x]
    # sliding minimum over [i, i + la] (a monotonic deque)
    from collections import deque
    dq = deque()
    mins = [1.0] * n
    for i in range(n + la):
        if i < n:
            while dq and need[dq[-1]] >= need[i]:
                dq.pop()
            dq.append(i)
        j = i - la
        if j >= 0:
            while dq and dq[0] < j:
                dq.popleft()
            mins[j] = need[dq[0]]
    # smooth the attack over the look-ahead (a trailing average of minima stays under each need)
    acc = 0.0
    sm = [1.0] * n
    for i in range(n):
        acc += mins[i]
        if i >= la:
            acc -= mins[i - la]
        sm[i] = acc / min(i + 1, la)
    rel = 1 - math.exp(-1 / (release * RATE))
    g = 1.0
    out = [0.0] * n
    for i in range(n):
        g = min(sm[i], g + (1 - g) * rel)
        out[i] = x[i] * g
    return out


def normalise(x, target, loop=False, max_reduction_db=6.0):
    """Gain to the target loudness, peaks limited under the ceiling; returns (signal, lufs, gr)."""
    base = lufs(x, loop)
    g = 10 ** ((target - base) / 20)
    p = peak(x) or 1.0
    g_max = CEILING * 10 ** (max_reduction_db / 20) / p
    g = min(g, g_max)
    for _ in range(4):
        y = [v * g for v in x]
        if peak(y) > CEILING:
            y = periodic(y, limit) if loop else limit(y)
        got = lufs(y, loop)
        if abs(got - target) < 0.25 or g >= g_max:
            break
        g = min(g * 10 ** ((target - got) / 20), g_max)
    gr = db(peak(x) * g / CEILING) if peak(x) * g > CEILING else 0.0
    return y, got, gr


# ---------------------------------------------------------------------------------------------
# Output


def write_wav(path, x, rng):
    frames = bytearray()
    for v in x:
        d = (rng.random() - rng.random()) / 32768.0  # TPDF dither, one LSB
        s = int(round((v + d) * 32767))
        frames += struct.pack("<h", max(-32767, min(32767, s)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        n, ch, rate = w.getnframes(), w.getnchannels(), w.getframerate()
        data = struct.unpack("<%dh" % (n * ch), w.readframes(n))
    mono = [sum(data[i * ch:(i + 1) * ch]) / (ch * 32768.0) for i in range(n)]
    return mono, rate


def trim_tail(x, threshold=10 ** (-66 / 20), keep=0.02, minimum=0.05):
    """Drops the inaudible end of a one-shot, keeping a short run-out for the fade."""
    end = len(x)
    while end > 0 and abs(x[end - 1]) < threshold:
        end -= 1
    end = min(len(x), max(end + int(keep * RATE), int(minimum * RATE)))
    return x[:end]


# ---------------------------------------------------------------------------------------------
# The effects. Each takes its own seeded generator and returns (samples, is_loop).

SOUNDS = {}


def sound(name, what):
    def register(fn):
        SOUNDS[name] = (fn, what)
        return fn
    return register


def transient_click(rng, f=1750.0, amp=1.0):
    x = zeros(0.08)
    mix_into(x, burst(0.004, 0.0008, rng, "bp", 3500, 1.2), 0, 0.6 * amp)
    mix_into(x, tone(f, 0.08, 0.012, 0.5 * amp), 0)
    mix_into(x, tone(f * 1.66, 0.05, 0.006, 0.25 * amp), 0)
    mix_into(x, tone(420, 0.08, 0.015, 0.3 * amp), 0)
    return x


@sound("click", "pick-up click when a drag starts")
def _click(rng):
    x = transient_click(rng)
    return biquad(x, "hp", 250), False


@sound("button", "user-interface button press: a soft rounded blip")
def _button(rng):
    x = tone(520, 0.16, 0.035, 0.9, glide_to=800, glide_time=0.04, attack=0.002)
    mix_into(x, tone(1040, 0.1, 0.02, 0.15, glide_to=1600, glide_time=0.04), 0)
    mix_into(x, burst(0.003, 0.0006, rng, "bp", 3000, 1.0), 0, 0.25)
    return x, False


@sound("pop", "placement pop: an object lands in its place")
def _pop(rng):
    x = tone(320, 0.18, 0.035, 1.0, glide_to=1150, glide_time=0.025, attack=0.0015)
    mix_into(x, burst(0.003, 0.0006, rng, "hp", 2000), 0, 0.2)
    return x, False


@sound("whoosh", "whoosh: a scene change starts, something slides in")
def _whoosh(rng):
    n = int(0.6 * RATE)
    cut = []
    for i in range(n):
        u = i / n
        f = 350 * (2200 / 350) ** (u / 0.45) if u < 0.45 else 2200 * (700 / 2200) ** ((u - 0.45) / 0.55)
        cut.append(f)
    x = svf(white(n, rng), cut, 1.3)
    body = onepole_lp(white(n, rng), 500)
    x = add(x, scale(body, 0.6))
    return envelope(x, [(0, 0), (0.24, 1.0), (0.6, 0)]), False


@sound("stove_click", "stove switch: igniter clicks and the gas catching")
def _stove_click(rng):
    x = zeros(1.1)
    for t in (0.0, 0.1, 0.2):
        c = burst(0.002, 0.0004, rng, "hp", 2500)
        c = c + zeros(0.03)
        mix_into(c, partials([4200, 6100, 900], [0.35, 0.2, 0.4], [0.004, 0.003, 0.008], 0.03, rng=rng), 0)
        mix_into(x, c, int(t * RATE), 0.9)
    # the burner catching: a low rush that opens and settles into a soft hiss
    n = int(0.8 * RATE)
    cut = [200 + 1300 * min(1.0, i / (0.1 * RATE)) * math.exp(-max(0, i - 0.1 * RATE) / (0.3 * RATE)) + 300
           for i in range(n)]
    rush = svf(white(n, rng), cut, 0.8, "lp")
    rush = envelope(rush, [(0, 0), (0.04, 1.0), (0.25, 0.5), (0.8, 0)])
    mix_into(x, rush, int(0.24 * RATE), 0.9)
    hiss = biquad(white(int(0.7 * RATE), rng), "hp", 3000)
    mix_into(x, envelope(hiss, [(0, 0), (0.15, 0.12), (0.7, 0)]), int(0.3 * RATE))
    return x, False


def crackles(n, rate, rng, f_lo, f_hi, length=(0.0003, 0.002), loud=1.0):
    """Fat spitting and popping: short filtered bursts at random times, wrapped around the loop."""
    x = [0.0] * n
    count = int(rate * n / RATE)
    for _ in range(count):
        at = rng.randrange(n)
        d = rng.uniform(*length)
        a = loud * min(1.0, rng.expovariate(3.0))
        b = burst(d * 3, d, rng, "bp", math.exp(rng.uniform(math.log(f_lo), math.log(f_hi))), 1.2)
        mix_into(x, b, at, a, wrap=True)
    return x


@sound("sizzle_loop", "sizzling in a pan (loop)")
def _sizzle(rng):
    n = int(2.5 * RATE)

    def bed(m):
        h = biquad(biquad(white(m, rng), "hp", 2500), "hp", 2500)
        h = biquad(h, "peak", 6500, 1.0, 5)
        am = slow_noise(m, 5, rng, 0.55, 1.0)
        return [a * b for a, b in zip(h, am)]

    x = scale(looped_bed(n, bed), 0.5)
    x = add(x, crackles(n, 110, rng, 2500, 9000))
    return x, True


@sound("fry_loop", "stir-frying: hot oil spitting, louder and busier than the sizzle (loop)")
def _fry(rng):
    n = int(2.5 * RATE)

    def bed(m):
        h = biquad(white(m, rng), "hp", 1200)
        am = slow_noise(m, 8, rng, 0.5, 1.0)
        roar = onepole_lp(white(m, rng), 450)
        return [a * b * 0.6 + r * 0.8 for a, b, r in zip(h, am, roar)]

    x = scale(looped_bed(n, bed), 0.45)
    x = add(x, crackles(n, 170, rng, 2000, 8000))
    x = add(x, crackles(n, 25, rng, 900, 3500, (0.002, 0.006), 1.3))  # the bigger spits
    return x, True


def bubble(rng, f0, tau, rise=1.4, amp=1.0):
    """A bubble's ring: a sine whose pitch rises as it nears the surface."""
    life = tau * 5
    return tone(f0, life, tau, amp, glide_to=f0 * rise, glide_time=life, attack=0.0008)


@sound("boil_loop", "a pot of water at a rolling boil (loop)")
def _boil(rng):
    n = int(3.0 * RATE)
    x = [0.0] * n
    for _ in range(int(38 * 3.0)):
        f0 = math.exp(rng.uniform(math.log(250), math.log(900)))
        mix_into(x, bubble(rng, f0, rng.uniform(0.008, 0.025), rng.uniform(1.2, 1.7), rng.uniform(0.2, 0.7)),
                 rng.randrange(n), wrap=True)
    for _ in range(int(4 * 3.0)):  # a few big lazy ones
        f0 = rng.uniform(150, 260)
        mix_into(x, bubble(rng, f0, rng.uniform(0.03, 0.05), 1.3, 0.8), rng.randrange(n), wrap=True)

    def rumble(m):
        lo = onepole_lp(white(m, rng), 300)
        mid = biquad(white(m, rng), "bp", 700, 0.7)
        am = slow_noise(m, 3, rng, 0.6, 1.0)
        return [(a * 1.5 + b * 0.3) * c for a, b, c in zip(lo, mid, am)]

    x = add(x, scale(looped_bed(n, rumble), 0.5))
    return x, True


@sound("pour_loop", "liquid pouring into a pot (loop)")
def _pour(rng):
    n = int(2.4 * RATE)

    def stream(m):
        a = biquad(white(m, rng), "bp", 900, 0.7)
        b = biquad(white(m, rng), "bp", 2600, 1.0)
        am = slow_noise(m, 14, rng, 0.6, 1.0)
        return [(p + 0.5 * q) * r for p, q, r in zip(a, b, am)]

    x = scale(looped_bed(n, stream), 0.8)
    for _ in range(int(130 * 2.4)):
        f0 = math.exp(rng.uniform(math.log(600), math.log(2300)))
        mix_into(x, bubble(rng, f0, rng.uniform(0.003, 0.008), 1.5, rng.uniform(0.05, 0.25)), rng.randrange(n),
                 wrap=True)
    for _ in range(int(9 * 2.4)):  # the gurgle underneath
        mix_into(x, bubble(rng, rng.uniform(200, 380), rng.uniform(0.015, 0.03), 1.3, 0.35), rng.randrange(n),
                 wrap=True)
    return x, True


@sound("pour_dry_loop", "flour or rice poured from a packet (loop)")
def _pour_dry(rng):
    n = int(2.0 * RATE)
    grains = [0.0] * n
    for _ in range(int(900 * 2.0)):
        at = rng.randrange(n)
        grains[at] += rng.uniform(-1, 1) * rng.uniform(0.2, 1.0)
    grains = periodic(grains, lambda s: biquad(biquad(s, "bp", 3800, 0.8), "hp", 1200))

    def hiss(m):
        h = biquad(white(m, rng), "bp", 5000, 0.7)
        am = slow_noise(m, 6, rng, 0.5, 1.0)
        return [a * b for a, b in zip(h, am)]

    x = add(scale(grains, 2.5), scale(looped_bed(n, hiss), 0.35))
    return x, True


@sound("stir_loop", "a spoon stirring round a bowl (loop)")
def _stir(rng):
    n = int(2.4 * RATE)
    rounds = 3

    def phase(i):
        return (i * rounds / n) % 1.0

    noise = looped_bed(n, lambda m: white(m, rng))
    cut = [500 + 900 * (0.5 - 0.5 * math.cos(TAU * phase(i))) for i in range(n)]
    swish = periodic(noise, lambda s: svf(s, cut + cut, 1.6))
    wet = periodic(looped_bed(n, lambda m: white(m, rng)), lambda s: onepole_lp(s, 380))
    x = [0.0] * n
    for i in range(n):
        p = phase(i)
        a = (0.5 - 0.5 * math.cos(TAU * p)) ** 1.5
        w = (0.5 - 0.5 * math.cos(TAU * ((p + 0.35) % 1.0))) ** 2
        x[i] = swish[i] * (0.25 + 0.75 * a) + wet[i] * 1.2 * w
    for r in range(rounds):  # the spoon touching the bowl once a round
        at = int((r + 0.72 + rng.uniform(-0.03, 0.03)) * n / rounds)
        clink = partials([2900, 4700, 7300], [0.3, 0.18, 0.08], [0.025, 0.015, 0.008], 0.12, rng=rng)
        mix_into(x, clink, at, rng.uniform(0.7, 1.0), wrap=True)
    return x, True


@sound("mash_loop", "mashing tomatoes with a masher (loop)")
def _mash(rng):
    n = int(2.0 * RATE)
    x = [0.0] * n
    squishes = 4
    for k in range(squishes):
        at = int((k + rng.uniform(-0.04, 0.04)) * n / squishes)
        m = int(0.26 * RATE)
        cut = [300 + 700 * math.sin(math.pi * i / m) ** 0.7 for i in range(m)]
        s = svf(white(m, rng), cut, 2.5)
        s = envelope(s, [(0, 0), (0.03, 1.0), (0.12, 0.7), (0.26, 0)])
        mix_into(x, s, at, 1.0, wrap=True)
        mix_into(x, bubble(rng, rng.uniform(150, 220), 0.02, 1.4, 0.6), at + int(0.02 * RATE), wrap=True)
        for _ in range(6):  # wet pops as the pulp gives
            mix_into(x, burst(0.004, 0.001, rng, "bp", rng.uniform(1500, 4000), 1.5),
                     at + rng.randrange(int(0.2 * RATE)), rng.uniform(0.1, 0.35), wrap=True)
    return x, True


@sound("machine_hum_loop", "the noodle machine running: motor hum and gear clatter (loop)")
def _machine(rng):
    seconds = 2.0
    n = int(seconds * RATE)
    x = [0.0] * n
    base = 100.0  # whole cycles in the loop length, so the hum itself repeats exactly
    for h in range(1, 13):
        a = 1.0 / h ** 1.2
        ph = rng.uniform(0, TAU)
        for i in range(n):
            x[i] += a * math.sin(TAU * base * h * i / RATE + ph)
    for i in range(n):
        t = i / RATE
        am = 1 - 0.15 * (0.5 + 0.5 * math.sin(TAU * 5 * t))
        whine = 0.08 * math.sin(TAU * 1200 * t + 2.0 * math.sin(TAU * 3 * t))
        x[i] = x[i] * am * 0.35 + whine
    ticks = int(12 * seconds)
    for k in range(ticks):
        at = int(k * n / ticks)
        mix_into(x, partials([2300, 3500], [0.25, 0.12], [0.005, 0.003], 0.03, rng=rng), at,
                 rng.uniform(0.6, 1.0), wrap=True)
    bed = periodic(looped_bed(n, lambda m: white(m, rng)), lambda s: biquad(s, "bp", 400, 0.8))
    x = add(x, scale(bed, 0.35))
    return x, True


@sound("chop", "a knife chopping on a wooden board")
def _chop(rng):
    x = partials([190, 420, 780], [1.0, 0.6, 0.35], [0.05, 0.025, 0.012], 0.3, attack=0.0015, rng=rng)
    mix_into(x, burst(0.006, 0.0015, rng, "hp", 1500), 0, 0.6)
    for _ in range(5):  # the vegetable giving way under the blade
        mix_into(x, burst(0.003, 0.0008, rng, "bp", rng.uniform(2000, 5000), 1.2), rng.randrange(int(0.02 * RATE)),
                 0.3)
    return x, False


@sound("crunch", "a crisp vegetable crunch")
def _crunch(rng):
    x = zeros(0.4)
    for k in range(70):
        t = 0.22 * (k / 70) ** 1.4
        d = rng.uniform(0.0005, 0.003)
        b = burst(d * 4, d, rng, "bp", rng.uniform(1500, 6000), 1.0)
        mix_into(x, b, int(t * RATE), rng.uniform(0.3, 1.0) * math.exp(-t / 0.12))
    mix_into(x, tone(150, 0.1, 0.02, 0.5), 0)
    return x, False


@sound("splash", "a splash into water")
def _splash(rng):
    x = zeros(0.8)
    mix_into(x, tone(180, 0.15, 0.03, 0.8, glide_to=90, glide_time=0.1), 0)
    mix_into(x, envelope(biquad(white(int(0.5 * RATE), rng), "bp", 1200, 0.6), [(0, 0), (0.005, 1), (0.5, 0)]), 0,
             0.8)
    spray = biquad(white(int(0.6 * RATE), rng), "hp", 3000)
    mix_into(x, [v * math.exp(-(i / RATE) / 0.15) for i, v in enumerate(spray)], int(0.01 * RATE), 0.4)
    for _ in range(22):
        at = int(rng.uniform(0.05, 0.55) * RATE)
        mix_into(x, bubble(rng, rng.uniform(500, 1500), rng.uniform(0.005, 0.015), 1.5, rng.uniform(0.1, 0.4)), at)
    return x, False


@sound("drop", "ingredients dropped into a bowl or pan")
def _drop(rng):
    x = tone(140, 0.35, 0.04, 1.0, glide_to=70, glide_time=0.1)
    mix_into(x, burst(0.15, 0.025, rng, "lp", 800), 0, 0.7)
    mix_into(x, tone(1200, 0.05, 0.006, 0.25), 0)
    return x, False


CHIMES = [
    ["C6", "E6", "G6", "C7"],
    ["G5", "C6", "E6", "G6"],
    ["E6", "G6", "C7", "E7"],
    ["D6", "G6", "B6", "D7"],
    ["F5", "A5", "C6", "F6"],
    ["C6", "G6", "E7", "G7"],
]


def chime(rng, notes, step=0.075, ring=1.3):
    x = zeros(ring + step * len(notes))
    for k, name in enumerate(notes):
        last = k == len(notes) - 1
        mix_into(x, bell(note(name), ring, 1.0 if last else 0.75, 0.9 if last else 0.5, rng), int(k * step * RATE))
    return x


for _k, _notes in enumerate(CHIMES, 1):
    def _make(rng, notes=_notes):
        return chime(rng, notes), False
    sound("task_chime_%d" % _k, "task-complete chime %d of 6: a bright arpeggio (%s)" % (_k, " ".join(_notes)))(_make)


def tinkles(rng, count, span, seconds, amp=0.5):
    x = zeros(seconds)
    scale_notes = ["C7", "D7", "E7", "G7", "A7", "C8"]
    for k in range(count):
        t = span * (k / count) ** 0.8 + rng.uniform(0, 0.02)
        mix_into(x, bell(note(rng.choice(scale_notes)), 0.35, amp * rng.uniform(0.5, 1.0), 0.2, rng), int(t * RATE))
    return x


@sound("sparkle", "the selection sparkle: a shimmer of tiny bells")
def _sparkle(rng):
    x = tinkles(rng, 11, 0.5, 0.95)
    shimmer = biquad(white(int(0.8 * RATE), rng), "hp", 6500)
    mix_into(x, envelope(shimmer, [(0, 0), (0.1, 0.12), (0.8, 0)]), 0)
    return x, False


@sound("trolley_drop", "an item landing in the shopping trolley's wire basket")
def _trolley_drop(rng):
    x = partials([600, 1520, 2650], [0.8, 0.5, 0.25], [0.05, 0.03, 0.015], 0.6, rng=rng)
    mix_into(x, tone(130, 0.12, 0.03, 0.6), 0)
    for k in range(9):  # the wires rattling on
        t = 0.02 + 0.3 * (k / 9) ** 1.3 + rng.uniform(0, 0.01)
        clank = partials([rng.uniform(1000, 1300), rng.uniform(2500, 2900), rng.uniform(3700, 4100)],
                         [0.3, 0.2, 0.1], [0.008, 0.005, 0.003], 0.04, rng=rng)
        mix_into(x, clank, int(t * RATE), math.exp(-t / 0.15))
    return x, False


@sound("trolley_roll", "the shopping trolley rolling along")
def _trolley_roll(rng):
    seconds = 1.2
    n = int(seconds * RATE)
    rumble = onepole_lp(white(n, rng), 250)
    wheel = [0.6 + 0.4 * abs(math.sin(math.pi * 9 * i / RATE)) for i in range(n)]
    x = [r * w * 2.5 for r, w in zip(rumble, wheel)]
    for _ in range(30):
        clank = partials([rng.uniform(1000, 1250), rng.uniform(2500, 2900), rng.uniform(3600, 4000)],
                         [0.25, 0.15, 0.08], [0.006, 0.004, 0.003], 0.03, rng=rng)
        mix_into(x, clank, rng.randrange(n - int(0.03 * RATE)), rng.uniform(0.2, 0.8))
    return envelope(x, [(0, 0), (0.12, 1), (0.85, 1), (1.2, 0)]), False


@sound("cash_register", "the till: a ratchet, the drawer and a bright ding")
def _cash(rng):
    x = zeros(1.4)
    for k in range(6):
        mix_into(x, transient_click(rng, 1300 + 150 * k, 0.35), int(k * 0.02 * RATE))
    mix_into(x, envelope(biquad(white(int(0.1 * RATE), rng), "bp", 2000, 0.9), [(0, 0), (0.01, 1), (0.1, 0)]),
             int(0.1 * RATE), 0.4)
    mix_into(x, tone(160, 0.15, 0.04, 0.7), int(0.15 * RATE))
    mix_into(x, bell(note("C7"), 1.2, 0.9, 0.6, rng), int(0.18 * RATE))
    mix_into(x, bell(note("E7"), 1.1, 0.7, 0.6, rng), int(0.23 * RATE))
    return x, False


@sound("tick", "an item ticked off the shopping list")
def _tick(rng):
    x = zeros(0.45)
    mix_into(x, marimba(note("G6"), 0.35, 0.7, rng), 0)
    mix_into(x, marimba(note("C7"), 0.4, 0.9, rng), int(0.06 * RATE))
    return x, False


@sound("dish_done", "a dish finished: marimba and bells, a warm chord and sparkles")
def _dish_done(rng):
    x = zeros(2.4)
    arp = ["C5", "E5", "G5", "C6", "E6"]
    for k, name in enumerate(arp):
        mix_into(x, marimba(note(name), 0.6, 0.8, rng), int(k * 0.09 * RATE))
    at = int(0.45 * RATE)
    for name in ("C5", "E5", "G5", "C6"):
        mix_into(x, bell(note(name), 1.8, 0.45, 1.1, rng), at)
        pad = [0.0] * int(1.8 * RATE)
        f = note(name)
        for i in range(len(pad)):
            t = i / RATE
            pad[i] = 0.12 * (math.sin(TAU * f * t) + 0.3 * math.sin(TAU * 2 * f * t)) * min(1, t / 0.08) * \
                math.exp(-t / 0.7)
        mix_into(x, pad, at)
    mix_into(x, tinkles(rng, 9, 0.7, 1.3, 0.35), int(0.5 * RATE))
    return x, False


@sound("confetti", "a party popper and paper confetti fluttering down")
def _confetti(rng):
    x = zeros(1.1)
    mix_into(x, burst(0.012, 0.0025, rng, "bp", 1800, 0.7), 0, 0.5)
    mix_into(x, tone(200, 0.08, 0.015, 0.35), 0)
    for _ in range(320):  # paper flutter: many soft ticks, thinning out as the pieces land
        t = 0.02 + rng.uniform(0, 1) ** 1.6 * 0.9
        d = rng.uniform(0.0005, 0.002)
        mix_into(x, burst(d * 4, d, rng, "bp", rng.uniform(2500, 7000), 0.9), int(t * RATE),
                 rng.uniform(0.3, 0.9) * math.exp(-t / 0.5))
    return x, False


@sound("unlock", "a dish unlocked: the lock clicks open and a rising sparkle")
def _unlock(rng):
    x = zeros(1.1)
    mix_into(x, transient_click(rng, 1100, 0.8), 0)
    mix_into(x, transient_click(rng, 1500, 0.6), int(0.07 * RATE))
    for k, name in enumerate(["G5", "C6", "E6", "G6", "C7"]):
        mix_into(x, bell(note(name), 0.7, 0.6 + 0.1 * k, 0.35 if k < 4 else 0.7, rng), int((0.15 + k * 0.045) * RATE))
    return x, False


@sound("lid", "a metal pot lid put on: clank and a little rattle")
def _lid(rng):
    x = zeros(0.7)
    freqs = [420, 1090, 1870, 2760, 3900]
    for k, (t, a) in enumerate([(0, 1.0), (0.045, 0.45), (0.085, 0.2)]):
        hit = partials([f * (1 + rng.uniform(-0.01, 0.01)) for f in freqs], [0.7, 0.5, 0.35, 0.25, 0.15],
                       [0.25, 0.18, 0.12, 0.08, 0.05], 0.6, rng=rng)
        mix_into(hit, burst(0.004, 0.001, rng, "hp", 2000), 0, 0.4)
        mix_into(x, hit, int(t * RATE), a)
    return x, False


@sound("clink", "a pot, pan or plate set down")
def _clink(rng):
    x = partials([780, 1930, 3400], [0.6, 0.4, 0.25], [0.06, 0.035, 0.02], 0.35, rng=rng)
    mix_into(x, tone(120, 0.12, 0.03, 0.8), 0)
    mix_into(x, burst(0.005, 0.001, rng, "lp", 3000), 0, 0.5)
    return x, False


@sound("return", "an object sliding back to where it started")
def _return(rng):
    x = tone(620, 0.3, 0.08, 0.8, glide_to=330, glide_time=0.2, attack=0.01)
    mix_into(x, tone(1240, 0.2, 0.05, 0.12, glide_to=660, glide_time=0.2, attack=0.01), 0)
    mix_into(x, envelope(biquad(white(int(0.2 * RATE), rng), "bp", 900, 1.0), [(0, 0), (0.05, 0.3), (0.2, 0)]), 0)
    return x, False


@sound("switch", "the noodle machine's button: a chunky switch")
def _switch(rng):
    x = zeros(0.25)
    mix_into(x, partials([700, 3200], [0.8, 0.3], [0.008, 0.003], 0.05, rng=rng), 0)
    mix_into(x, burst(0.003, 0.0006, rng, "hp", 2500), 0, 0.4)
    mix_into(x, partials([520, 2600], [0.6, 0.25], [0.01, 0.004], 0.06, rng=rng), int(0.06 * RATE))
    return x, False


@sound("sizzle_hit", "food landing in hot oil: a soft thud and a sizzle that flares and dies away")
def _sizzle_hit(rng):
    seconds = 0.9
    n = int(seconds * RATE)
    x = zeros(seconds)
    mix_into(x, tone(160, 0.2, 0.03, 0.5, glide_to=90, glide_time=0.08), 0)
    mix_into(x, burst(0.08, 0.015, rng, "lp", 900), 0, 0.35)
    hiss = biquad(biquad(white(n, rng), "hp", 2800), "peak", 6500, 1.0, 5)
    hiss = envelope(hiss, [(0, 0), (0.03, 1.0), (0.12, 0.8), (0.45, 0.3), (seconds, 0)])
    mix_into(x, hiss, int(0.01 * RATE), 0.45)
    # fat popping and spitting, thick at first and thinning out as the oil calms
    for _ in range(70):
        at = min(rng.expovariate(1 / 0.18), seconds - 0.05)
        d = rng.uniform(0.0004, 0.002)
        pop = burst(d * 3, d, rng, "bp", math.exp(rng.uniform(math.log(2500), math.log(9000))), 1.2)
        mix_into(x, pop, int((0.01 + at) * RATE), min(1.0, rng.expovariate(3.0)) * (1 - at / seconds))
    return fade(x, 0.001, 0.08), False

def squish(rng, seconds, f_from, f_to, q=2.2):
    """A wet squish: noise through a resonance that sweeps as the soft stuff gives way."""
    m = int(seconds * RATE)
    cut = [f_from + (f_to - f_from) * math.sin(0.5 * math.pi * i / m) for i in range(m)]
    s = svf(white(m, rng), cut, q)
    return envelope(s, [(0, 0), (seconds * 0.15, 1.0), (seconds * 0.5, 0.6), (seconds, 0)])


@sound("mincer_loop", "a hand-cranked meat mincer turning: the screw grinding, squelching meat (loop)")
def _mincer(rng):
    seconds = 2.4
    n = int(seconds * RATE)
    turns = 3
    x = [0.0] * n
    for k in range(turns):
        at = int(k * n / turns)
        # the meat pressed through the plate, twice a turn
        for half in (0.0, 0.5):
            t = at + int((half + rng.uniform(-0.02, 0.02)) * n / turns)
            mix_into(x, squish(rng, 0.3, 260, 900), t, rng.uniform(0.8, 1.0), wrap=True)
            for _ in range(5):  # little wet pops
                mix_into(x, burst(0.004, 0.001, rng, "bp", rng.uniform(1200, 3200), 1.5),
                         t + rng.randrange(int(0.25 * RATE)), rng.uniform(0.1, 0.3), wrap=True)
        # the crank's squeak at the top of its turn and the screw's clicks
        squeak = tone(rng.uniform(880, 940), 0.12, 0.05, 0.12, glide_to=1050, glide_time=0.1, attack=0.02)
        mix_into(x, squeak, at + int(0.3 * n / turns), wrap=True)
        for c in range(4):
            clank = partials([1900, 3100], [0.2, 0.1], [0.006, 0.004], 0.03, rng=rng)
            mix_into(x, clank, at + int((c + 0.5) * n / turns / 4), rng.uniform(0.4, 0.7), wrap=True)
    phase = [0.55 + 0.45 * (0.5 - 0.5 * math.cos(TAU * turns * i / n)) for i in range(n)]
    grind = periodic(looped_bed(n, lambda m: white(m, rng)), lambda s: biquad(s, "bp", 520, 0.7))
    x = add(x, [g * p * 0.45 for g, p in zip(grind, phase)])
    return x, True


@sound("steam_loop", "steam rising from a bamboo steamer: a soft hiss over simmering water (loop)")
def _steam(rng):
    n = int(3.0 * RATE)

    def hiss(m):
        h = biquad(biquad(white(m, rng), "hp", 2200), "lp", 9000)
        am = slow_noise(m, 2.5, rng, 0.6, 1.0)
        return [a * b for a, b in zip(h, am)]

    x = scale(looped_bed(n, hiss), 0.6)
    for _ in range(int(14 * 3.0)):  # the water simmering under the basket
        f0 = math.exp(rng.uniform(math.log(220), math.log(600)))
        mix_into(x, bubble(rng, f0, rng.uniform(0.01, 0.03), 1.3, rng.uniform(0.1, 0.35)), rng.randrange(n), wrap=True)
    return x, True


@sound("roll_loop", "a wooden rolling pin rolled over dough on a board (loop)")
def _roll(rng):
    seconds = 2.0
    n = int(seconds * RATE)
    strokes = 4
    stroke = [0.25 + 0.75 * math.sin(math.pi * ((i * strokes / n) % 1.0)) ** 1.5 for i in range(n)]
    body = periodic(looped_bed(n, lambda m: white(m, rng)), lambda s: onepole_lp(biquad(s, "bp", 380, 0.6), 900))
    grain = periodic(looped_bed(n, lambda m: white(m, rng)), lambda s: biquad(s, "bp", 1800, 1.2))
    x = [(b * 1.4 + g * 0.25) * s for b, g, s in zip(body, grain, stroke)]
    for k in range(strokes):  # the pin turning back at the end of each stroke
        mix_into(x, partials([180, 410], [0.5, 0.2], [0.03, 0.015], 0.12, rng=rng), int(k * n / strokes), 0.6, wrap=True)
    return x, True


@sound("pinch", "a dumpling wrapper pinched shut: a soft doughy squish")
def _pinch(rng):
    x = zeros(0.3)
    mix_into(x, squish(rng, 0.14, 500, 1600, 1.8), 0, 0.9)
    mix_into(x, tone(300, 0.12, 0.03, 0.35, glide_to=520, glide_time=0.05, attack=0.004), int(0.03 * RATE))
    mix_into(x, squish(rng, 0.1, 900, 2200, 2.0), int(0.09 * RATE), 0.5)
    return onepole_lp(x, 2800), False


@sound("sizzle_hiss", "something wet poured into a hot wok: a loud hiss and spitting that die down")
def _sizzle_hiss(rng):
    seconds = 1.6
    n = int(seconds * RATE)
    hiss = biquad(biquad(white(n, rng), "hp", 2200), "peak", 6000, 1.0, 4)
    # A sharp rise as the liquid hits the oil, then the hiss settles over a second or so.
    hiss = envelope(hiss, [(0, 0), (0.02, 1.0), (0.25, 0.75), (seconds, 0)])
    spits = crackles(n, 240, rng, 2500, 9000)
    spits = [v * math.exp(-(i / RATE) / 0.45) for i, v in enumerate(spits)]
    steam = envelope(onepole_lp(white(n, rng), 600), [(0, 0), (0.04, 0.5), (seconds, 0)])
    return add(add(scale(hiss, 0.55), spits), scale(steam, 0.4)), False


# ---------------------------------------------------------------------------------------------
# Voice lines: espeak-ng, then brightened with sox (pitch up, presence lift, gentle compression).

VOICES = {
    "voice_great": "Great!",
    "voice_awesome": "Awesome!",
    "voice_yummy": "Yummy!",
    "voice_well_done": "Well done!",
    "voice_perfect": "Perfect!",
    "voice_super": "Super!",
}


def need_tool(name, package):
    if not shutil.which(name):
        sys.exit("gen_sounds: %s is needed (apt-get install %s)" % (name, package))


def make_voice(text):
    need_tool("espeak-ng", "espeak-ng")
    need_tool("sox", "sox")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        bright = os.path.join(tmp, "bright.wav")
        # a bright, friendly female variant, a little quick and high, with lively intonation
        subprocess.run(["espeak-ng", "-v", "en-us+f3", "-s", "150", "-p", "70", "-g", "2", "-w", raw, text], check=True)
        subprocess.run(["sox", "-R", raw, "-r", str(RATE), "-b", "16", bright,  # -R: repeatable dither
                        "highpass", "140",
                        "pitch", "300",
                        "equalizer", "3200", "1.2q", "+5",
                        "treble", "+3", "8000",
                        "compand", "0.003,0.12", "6:-60,-60,-24,-14,-6,-6", "-3", "-60", "0.01",
                        "reverse", "silence", "1", "0.01", "-50d", "reverse",
                        "silence", "1", "0.005", "-50d",
                        "pad", "0.01", "0.04"], check=True)
        x, rate = read_wav(bright)
    assert rate == RATE
    return fade(x, 0.003, 0.03)


# ---------------------------------------------------------------------------------------------
# Music: a gentle 30-second loop in C major, 96 beats a minute, 12 bars.
#   marimba melody, plucked arpeggios and bass, a soft pad, shaker, rim and a light kick.

BPM = 96
BEAT = 60.0 / BPM
BAR = 4 * BEAT
BARS = 12
EIGHTH = BEAT / 2

PROGRESSION = ["C", "Am", "F", "G", "C", "Em", "F", "G", "Am", "F", "Dm", "G7"]
CHORD_TONES = {
    "C": ["C4", "E4", "G4"], "Am": ["A3", "C4", "E4"], "F": ["F3", "A3", "C4"], "G": ["G3", "B3", "D4"],
    "Em": ["E3", "G3", "B3"], "Dm": ["D3", "F3", "A3"], "G7": ["G3", "B3", "D4", "F4"],
}
BASS = {"C": "C3", "Am": "A2", "F": "F2", "G": "G2", "Em": "E2", "Dm": "D2", "G7": "G2"}

# (note, eighths); R is a rest. Three four-bar phrases, the last leading back into the first.
MELODY = [
    [("E5", 2), ("G5", 2), ("C6", 2), ("G5", 1), ("E5", 1)],
    [("A5", 3), ("G5", 1), ("E5", 2), ("R", 2)],
    [("F5", 2), ("A5", 2), ("C6", 2), ("A5", 2)],
    [("G5", 3), ("A5", 1), ("G5", 2), ("R", 2)],
    [("C6", 2), ("G5", 2), ("E5", 2), ("G5", 2)],
    [("B5", 3), ("G5", 1), ("E5", 2), ("R", 2)],
    [("A5", 2), ("C6", 2), ("F6", 2), ("E6", 1), ("D6", 1)],
    [("D6", 4), ("B5", 2), ("G5", 2)],
    [("E6", 2), ("C6", 2), ("A5", 2), ("C6", 2)],
    [("F6", 3), ("E6", 1), ("C6", 2), ("A5", 2)],
    [("D6", 2), ("F6", 2), ("A5", 2), ("D6", 2)],
    [("B5", 2), ("D6", 2), ("G5", 2), ("F5", 1), ("D5", 1)],
]


def pad_chord(names, seconds, rng):
    """Soft pad: three slightly detuned voices per note from a mellow wavetable."""
    size = 2048
    table = [sum(math.sin(TAU * h * i / size) / h ** 2 for h in range(1, 7)) for i in range(size)]
    m = peak(table)
    table = [v / m for v in table]
    n = int(seconds * RATE)
    out = [0.0] * n
    for name in names:
        f = note(name)
        for cents in (-7, 0, 7):
            inc = size * f * 2 ** (cents / 1200) / RATE
            ph = rng.uniform(0, size)
            for i in range(n):
                j = int(ph)
                fr = ph - j
                a = table[j % size]
                out[i] += a + (table[(j + 1) % size] - a) * fr
                ph += inc
    return onepole_lp(out, 1800)


def reverb(x, wet=0.22):
    """Small Schroeder room: four combs in parallel, two all-passes in series."""
    def comb(s, delay, fb):
        d = int(delay * RATE)
        buf = [0.0] * d
        out = [0.0] * len(s)
        k = 0
        lp = 0.0
        for i, v in enumerate(s):
            o = buf[k]
            lp = o * 0.7 + lp * 0.3  # damping: the room absorbs highs
            buf[k] = v + lp * fb
            out[i] = o
            k = (k + 1) % d
        return out

    def allpass(s, delay, g):
        d = int(delay * RATE)
        buf = [0.0] * d
        out = [0.0] * len(s)
        k = 0
        for i, v in enumerate(s):
            b = buf[k]
            o = -g * v + b
            buf[k] = v + g * o
            out[i] = o
            k = (k + 1) % d
        return out

    acc = [0.0] * len(x)
    for delay, fb in ((0.0297, 0.78), (0.0371, 0.77), (0.0411, 0.76), (0.0437, 0.75)):
        acc = add(acc, comb(x, delay, fb))
    acc = allpass(allpass(acc, 0.005, 0.7), 0.0017, 0.7)
    return [d + wet * 0.25 * w for d, w in zip(x, acc)]


def make_music(rng):
    length = BARS * BAR
    n = int(round(length * RATE))
    tail = int(3 * RATE)
    dry = [0.0] * (n + tail)  # sounds that ring past the end come back in at the start
    send = [0.0] * (n + tail)

    def place(buf, sig, t, gain):
        # a sound placed before the start (the first pad's early swell) belongs to the loop's end
        mix_into(buf, sig, int(round(t * RATE)) % n, gain)

    cache = {}

    def cached(key, make):
        if key not in cache:
            cache[key] = make()
        return cache[key]

    for bar, chord in enumerate(PROGRESSION):
        t0 = bar * BAR
        # pad: each bar's chord swells in and hands over to the next
        p = cached(("pad", chord), lambda: pad_chord(CHORD_TONES[chord], BAR + 0.6, random.Random(seed_of(chord))))
        p = envelope(p, [(0, 0), (0.35, 1), (BAR, 0.85), (BAR + 0.6, 0)])
        place(dry, p, t0 - 0.1, 0.07)
        place(send, p, t0 - 0.1, 0.05)
        # bass: root on 1 and 3, a fifth's pickup before the next bar
        root = BASS[chord]
        b = cached(("bass", root), lambda: pluck(note(root), 1.2, random.Random(7), 1.0, 0.25, 0.994))
        place(dry, b, t0, 0.45)
        place(dry, b, t0 + 2 * BEAT, 0.35)
        fifth = note(root) * 1.5
        b5 = cached(("bass5", root), lambda: pluck(fifth, 0.6, random.Random(8), 1.0, 0.25, 0.994))
        place(dry, b5, t0 + 3.5 * BEAT, 0.25)
        # plucked arpeggio on the off-beats, an octave up
        tones = CHORD_TONES[chord]
        pattern = [0, 1, 2, 1, 0, 2, 1, 2] if len(tones) == 3 else [0, 1, 2, 3, 2, 1, 3, 2]
        for k, idx in enumerate(pattern):
            if k % 2 == 0 and k != 4:
                continue
            f = note(tones[idx]) * 2
            s = cached(("arp", f), lambda: pluck(f, 0.7, random.Random(int(f)), 1.0, 0.55, 0.993))
            place(dry, s, t0 + k * EIGHTH, 0.12)
            place(send, s, t0 + k * EIGHTH, 0.12)
        # melody
        t = t0
        for name, eighths in MELODY[bar]:
            if name != "R":
                ring = min(1.2, eighths * EIGHTH + 0.5)
                m = cached(("mar", name, ring), lambda: marimba(note(name), ring, 1.0, random.Random(seed_of(name))))
                accent = 1.0 if abs((t - t0) % BEAT) < 1e-6 else 0.85
                place(dry, m, t, 0.32 * accent)
                place(send, m, t, 0.3 * accent)
            t += eighths * EIGHTH
        # percussion: shaker eighths, rim on 2 and 4, a soft kick on 1 and 3
        shaker = cached("shaker", lambda: biquad(burst(0.06, 0.018, random.Random(3), None), "hp", 6000))
        rim = cached("rim", lambda: add(burst(0.04, 0.006, random.Random(4), "bp", 1800, 1.5),
                                        tone(900, 0.04, 0.012, 0.5)))
        kick = cached("kick", lambda: tone(110, 0.25, 0.08, 1.0, glide_to=48, glide_time=0.06, attack=0.002))
        for k in range(8):
            place(dry, shaker, t0 + k * EIGHTH, 0.09 if k % 2 else 0.05)
        for beat in (1, 3):
            place(dry, rim, t0 + beat * BEAT, 0.12)
            place(send, rim, t0 + beat * BEAT, 0.05)
        for beat in (0, 2):
            place(dry, kick, t0 + beat * BEAT, 0.3)

    def fold(buf):
        loop = buf[:n]
        for i in range(tail):
            loop[i] += buf[n + i]
        return loop

    dry, send = fold(dry), fold(send)
    wet = periodic(send, lambda s: reverb(s, 1.0))
    # reverb() returns dry + wet; keep only the tail part of the send
    wet = [w - s for w, s in zip(wet, send)]
    mix = [d + 0.8 * w for d, w in zip(dry, wet)]
    return periodic(mix, lambda s: biquad(s, "hp", 45))


def write_music(path, x, rng):
    need_tool("oggenc", "vorbis-tools")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "music.wav")
        write_wav(wav, x, rng)
        subprocess.run(["oggenc", "-Q", "-q", "3", "-s", "7001", "-o", path, wav], check=True)  # fixed stream serial: reproducible


# ---------------------------------------------------------------------------------------------


def seam(x):
    """Jump at the loop point against the clip's typical sample-to-sample step (1 = seamless)."""
    steps = [abs(b - a) for a, b in zip(x, x[1:])]
    typical = sum(steps) / len(steps) or 1e-9
    return abs(x[0] - x[-1]) / typical


def seed_of(name):
    return sum((i + 1) * ord(c) for i, c in enumerate(name)) * 7919 + 2024


def main(argv):
    wanted = set(argv)
    os.makedirs(ROOT, exist_ok=True)
    jobs = [(name, "effect") for name in SOUNDS] + [(name, "voice") for name in VOICES] + [("music_loop", "music")]
    unknown = wanted - {name for name, _ in jobs}
    if unknown:
        sys.exit("gen_sounds: no such sound: " + ", ".join(sorted(unknown)))
    for name, kind in jobs:
        if wanted and name not in wanted:
            continue
        rng = random.Random(seed_of(name))
        if kind == "music":
            x = make_music(rng)
            y, got, gr = normalise(x, MUSIC_LUFS, loop=True, max_reduction_db=0.0)
            write_music(os.path.join(ROOT, name + ".ogg"), y, rng)
            print("%-20s %6.2f s  %6.1f LUFS  peak %5.1f dBFS  seam %.2f" % (name + ".ogg", len(y) / RATE, got,
                                                                             db(peak(y)), seam(y)))
            continue
        if kind == "voice":
            x, loop = make_voice(VOICES[name]), False
        else:
            x, loop = SOUNDS[name][0](rng)
        if not loop:
            x = fade(trim_tail(x), 0.0005, 0.01)
        y, got, gr = normalise(x, EFFECT_LUFS, loop=loop)
        write_wav(os.path.join(ROOT, name + ".wav"), y, rng)
        extra = ("  seam %.2f" % seam(y)) if loop else ""
        print("%-20s %6.2f s  %6.1f LUFS  peak %5.1f dBFS  limited %4.1f dB%s" % (name + ".wav", len(y) / RATE, got,
                                                                                  db(peak(y)), gr, extra))


if __name__ == "__main__":
    main(sys.argv[1:])
