"""Synthesises the game's sounds into small WAV files under assets/sounds/.

    python3 tools/sound/gen_sounds.py [OUT_DIR]

Plain Python, no libraries: every effect is a few sine partials, filtered
noise from a seeded generator and simple envelopes, written as 16-bit mono
PCM at 48 kHz, the rate the game mixes at, so that nothing is resampled when
the sounds load and every loop keeps its exact length. The tune is a
music-box melody over a soft pad, rendered into a ring so that notes ringing
past its end carry on at its start and the loop joins without a seam; its
tempo makes every beat a whole number of frames. The same script writes the same bytes on every run; the
files are committed, so every machine packages the same sounds.

Pitch and timing vary a little from play to play at run time (the host takes
the variation from each cue), so one file per effect is enough."""
import math
import os
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT_DIR = os.path.join(ROOT, 'assets', 'sounds')

RATE = 48000
TAU = 2.0 * math.pi


class Noise:
    """A small linear congruential generator: the same noise on every run."""

    def __init__(self, seed):
        self.state = seed & 0xffffffff

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xffffffff
        return (self.state >> 8) / float(1 << 23) - 1.0


def silence(seconds, rate=RATE):
    return [0.0] * int(round(seconds * rate))


def add(buf, start, samples):
    for i, s in enumerate(samples):
        j = start + i
        if 0 <= j < len(buf):
            buf[j] += s


def env_decay(t, attack, decay):
    """A quick linear attack, then an exponential fall with time constant decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone(seconds, freq_at, partials, attack, decay, rate=RATE):
    """A tone whose frequency follows freq_at(t); partials are (ratio, gain, decay factor)."""
    n = int(round(seconds * rate))
    out = []
    phases = [0.0] * len(partials)
    for i in range(n):
        t = i / rate
        f = freq_at(t)
        s = 0.0
        for k, (ratio, gain, dk) in enumerate(partials):
            phases[k] += TAU * f * ratio / rate
            s += gain * math.sin(phases[k]) * env_decay(t, attack, decay * dk)
        out.append(s)
    return out


def lowpass(samples, cutoff, rate=RATE):
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    y = 0.0
    out = []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff, rate=RATE):
    low = lowpass(samples, cutoff, rate)
    return [x - l for x, l in zip(samples, low)]


def fade_tail(samples, seconds, rate=RATE):
    n = min(len(samples), int(seconds * rate))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


# ---- effects -------------------------------------------------------------------

def pop():
    """A bubble popping: a bright upward blip with a tiny click at its front."""
    body = tone(0.14, lambda t: 520.0 + 5200.0 * t, [(1.0, 1.0, 1.0), (2.0, 0.25, 0.6)], 0.002, 0.035)
    noise = Noise(11)
    click = [noise.next() * math.exp(-i / (0.003 * RATE)) for i in range(int(0.02 * RATE))]
    click = highpass(click, 2500.0)
    add(body, 0, [c * 0.5 for c in click])
    return normalise(fade_tail(body, 0.02), 0.85)


def bell(freq, seconds, decay, bright=1.0):
    return tone(seconds, lambda t: freq,
                [(1.0, 1.0, 1.0), (2.0, 0.35 * bright, 0.5), (2.76, 0.2 * bright, 0.35), (5.4, 0.08 * bright, 0.2)],
                0.003, decay)


def chime():
    """Hearts arriving at the counter: two soft bell notes a fifth apart."""
    out = silence(0.75)
    add(out, 0, bell(1318.5, 0.7, 0.22))
    add(out, int(0.07 * RATE), [s * 0.8 for s in bell(1975.5, 0.6, 0.2)])
    return normalise(fade_tail(out, 0.05), 0.6)


def purchase():
    """Something bought: a rising pair of bright notes and a glint of shimmer."""
    out = silence(0.7)
    add(out, 0, bell(1046.5, 0.5, 0.12, 1.3))
    add(out, int(0.09 * RATE), bell(1568.0, 0.6, 0.2, 1.3))
    noise = Noise(23)
    shimmer = [noise.next() * env_decay(i / RATE, 0.01, 0.08) for i in range(int(0.35 * RATE))]
    shimmer = highpass(shimmer, 6000.0)
    add(out, int(0.09 * RATE), [s * 0.25 for s in shimmer])
    return normalise(fade_tail(out, 0.05), 0.7)


def goal():
    """A goal reached: a little marimba arpeggio up to the octave, the last note held."""
    out = silence(1.3)
    notes = [523.25, 659.25, 783.99, 1046.5]
    for k, f in enumerate(notes):
        last = k == len(notes) - 1
        note = tone(1.0 if last else 0.4, lambda t, f=f: f,
                    [(1.0, 1.0, 1.0), (4.0, 0.25, 0.25), (10.0, 0.05, 0.1)], 0.004, 0.35 if last else 0.12)
        add(out, int(k * 0.11 * RATE), note)
    add(out, int(3 * 0.11 * RATE), [s * 0.35 for s in bell(2093.0, 0.9, 0.3)])
    return normalise(fade_tail(out, 0.08), 0.7)


def refill():
    """Seeds poured into a dish: a quick patter of tiny grains."""
    out = silence(0.45)
    noise = Noise(37)
    grain_len = int(0.004 * RATE)
    t = 0.0
    while t < 0.33:
        start = int(t * RATE)
        level = 0.4 + 0.6 * math.exp(-t / 0.15)
        grain = [noise.next() * level * math.exp(-i / (0.0012 * RATE)) for i in range(grain_len)]
        add(out, start, grain)
        t += 0.006 + 0.012 * (noise.next() * 0.5 + 0.5)
    out = highpass(lowpass(out, 7000.0), 900.0)
    return normalise(fade_tail(out, 0.05), 0.55)


def squeak():
    """A gerbil's squeak: a high chirp that rises, wobbles and falls."""
    def f(t):
        rise = 2600.0 + 900.0 * math.sin(math.pi * min(t / 0.12, 1.0))
        return rise + 120.0 * math.sin(TAU * 38.0 * t)
    body = tone(0.15, f, [(1.0, 1.0, 1.0), (2.0, 0.18, 1.0), (3.0, 0.06, 1.0)], 0.012, 0.07)
    return normalise(fade_tail(body, 0.03), 0.5)


def sheet_open():
    """A sheet sliding up: a soft rising swoop with a pluck at its end."""
    body = tone(0.16, lambda t: 330.0 * math.pow(2.0, t / 0.16), [(1.0, 1.0, 1.0), (2.0, 0.3, 0.7)], 0.02, 0.06)
    add(body, int(0.06 * RATE), [s * 0.5 for s in bell(880.0, 0.1, 0.03, 0.5)])
    return normalise(fade_tail(body, 0.03), 0.45)


def sheet_close():
    """A sheet put away: the swoop falling."""
    body = tone(0.14, lambda t: 660.0 * math.pow(0.5, t / 0.14), [(1.0, 1.0, 1.0), (2.0, 0.3, 0.7)], 0.01, 0.05)
    return normalise(fade_tail(body, 0.03), 0.4)


def click():
    """A button: a short wooden tick."""
    body = tone(0.06, lambda t: 1250.0, [(1.0, 1.0, 1.0), (1.73, 0.5, 0.6), (2.9, 0.25, 0.4)], 0.001, 0.012)
    return normalise(fade_tail(body, 0.01), 0.5)


# ---- continuous sounds -------------------------------------------------------------

def wheel_loop():
    """A running wheel: a soft whirr with the rungs ticking past, one second long."""
    rate = RATE
    n = rate
    noise = Noise(41)
    # The hiss is made to wrap: its first 50 ms cross-fade with what follows
    # its end, filtered in one run with the rest so that the loop's last
    # sample leads straight into its first.
    fade = int(0.05 * rate)
    hiss = lowpass(highpass([noise.next() for _ in range(n + fade)], 300.0), 2500.0)
    for i in range(fade):
        w = i / fade
        hiss[i] = hiss[i] * w + hiss[n + i] * (1.0 - w)
    out = []
    rungs = 12.0  # ticks per second: a whole number, so the loop closes
    for i in range(n):
        t = i / rate
        tick_phase = (t * rungs) % 1.0
        tick = math.exp(-tick_phase / 0.012) * math.sin(TAU * 1900.0 * t)
        hum = 0.35 * math.sin(TAU * 96.0 * t) + 0.15 * math.sin(TAU * 192.0 * t)
        swell = 0.8 + 0.2 * math.sin(TAU * 2.0 * t)
        out.append(swell * (0.55 * hiss[i] + 0.25 * tick + 0.3 * hum))
    return normalise(out, 0.35)


def sand_loop():
    """Dust bathing: sand shuffled in slow waves, one second long."""
    rate = RATE
    n = rate
    noise = Noise(53)
    fade = int(0.08 * rate)
    grit = lowpass(highpass([noise.next() for _ in range(n + fade)], 1500.0), 6000.0)
    for i in range(fade):
        w = i / fade
        grit[i] = grit[i] * w + grit[n + i] * (1.0 - w)
    out = []
    for i in range(n):
        t = i / rate
        wave_ = 0.55 + 0.45 * math.sin(TAU * 3.0 * t) * math.sin(TAU * 1.0 * t + 0.6)
        out.append(grit[i] * max(0.0, wave_))
    return normalise(out, 0.3)


# ---- the tune ---------------------------------------------------------------------

NOTE = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def freq(name):
    """'E5' -> Hz (A4 = 440)."""
    semis = NOTE[name[0]] + 12 * (int(name[-1]) + 1)
    if len(name) == 3:
        semis += 1 if name[1] == '#' else -1
    return 440.0 * math.pow(2.0, (semis - 69) / 12.0)


# (beat, note, beats) for eight bars of 4/4: the melody, then the bass and chords.
MELODY = [
    (0, 'E5', 1), (1, 'G5', 1), (2, 'A5', 1.5), (3.5, 'G5', 0.5),
    (4, 'E5', 1), (5, 'D5', 1), (6, 'C5', 2),
    (8, 'D5', 1), (9, 'E5', 1), (10, 'G5', 1), (11, 'E5', 1),
    (12, 'D5', 3),
    (16, 'E5', 1), (17, 'G5', 1), (18, 'A5', 1.5), (19.5, 'C6', 0.5),
    (20, 'B5', 1), (21, 'A5', 1), (22, 'G5', 2),
    (24, 'A5', 1), (25, 'G5', 1), (26, 'E5', 1), (27, 'D5', 1),
    (28, 'C5', 3),
]
CHORDS = [  # one chord per bar: root for the bass, then the pad's notes
    ('C3', ['C4', 'E4', 'G4']), ('A2', ['A3', 'C4', 'E4']), ('F2', ['F3', 'A3', 'C4']), ('G2', ['G3', 'B3', 'D4']),
    ('C3', ['C4', 'E4', 'G4']), ('E3', ['E3', 'G3', 'B3']), ('F2', ['F3', 'A3', 'C4']), ('G2', ['G3', 'B3', 'D4']),
]
# 112.5 beats a minute: a beat is 25600 frames at 48 kHz and a half beat
# 12800, so every note starts on a whole frame and the 32 beats are exactly
# 819200 frames.
BEAT_FRAMES = 25600
BEATS = 32


def tune():
    rate = RATE
    beat = BEAT_FRAMES / rate
    n = BEATS * BEAT_FRAMES
    ring = [0.0] * n

    def ring_add(start_beats, samples):
        start = int(round(start_beats * BEAT_FRAMES))
        for i, s in enumerate(samples):
            ring[(start + i) % n] += s

    def music_box(f, seconds):
        return tone(seconds, lambda t: f, [(1.0, 1.0, 1.0), (3.0, 0.18, 0.4), (5.98, 0.06, 0.2)],
                    0.004, 0.55, rate)

    for b, name, _ in MELODY:
        ring_add(b, [s * 0.5 for s in music_box(freq(name), 2.2)])
    for bar, (root, pad) in enumerate(CHORDS):
        start = bar * 4
        # a soft plucked bass on beats 1 and 3
        for k in (0, 2):
            f = freq(root)
            ring_add(start + k, [s * 0.32 for s in tone(1.4, lambda t, f=f: f, [(1.0, 1.0, 1.0), (2.0, 0.3, 0.5)],
                                                               0.01, 0.4, rate)])
        # the pad swells in and out over the bar
        length = 4 * beat
        m = 4 * BEAT_FRAMES
        pad_samples = []
        for i in range(m):
            t = i / rate
            shape = math.sin(math.pi * t / length) ** 2
            s = 0.0
            for name in pad:
                f = freq(name)
                s += math.sin(TAU * f * t) + 0.2 * math.sin(TAU * 2.0 * f * t + 0.3)
            pad_samples.append(0.05 * shape * s)
        ring_add(start, pad_samples)
    return normalise(ring, 0.5)


# ---- writing --------------------------------------------------------------------

SOUNDS = [
    ('pop', pop),
    ('chime', chime),
    ('purchase', purchase),
    ('goal', goal),
    ('refill', refill),
    ('squeak', squeak),
    ('sheet_open', sheet_open),
    ('sheet_close', sheet_close),
    ('click', click),
    ('wheel_loop', wheel_loop),
    ('sand_loop', sand_loop),
    ('tune', tune),
]


def write_wav(path, samples, rate=RATE):
    frames = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * 32767.0))
        frames += struct.pack('<h', v)
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else OUT_DIR
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS:
        path = os.path.join(out_dir, name + '.wav')
        samples = make()
        write_wav(path, samples)
        print(f'{path}: {len(samples) / RATE:.2f} s, {os.path.getsize(path)} bytes')


if __name__ == '__main__':
    main()
