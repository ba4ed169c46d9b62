"""Every committed sound as the game's mixer takes it, read with Python's own
WAV reader (nothing of the generator): 48 kHz mono 16-bit PCM, so that no
sound is resampled at load; the continuous sounds and the tune lasting their
exact lengths; and every loop joining its end to its start without a click.

    sound_format_check.py SOUNDS_DIR"""
import os
import struct
import sys
import wave

RATE = 48000
# name -> frames the loop must last, or None for a sound played once.
# The wheel and sand loops last one second; the tune is 32 beats at
# 112.5 beats a minute: 32 x 60 / 112.5 s = 17 1/15 s = 819200 frames.
SOUNDS = {
    'pop': None,
    'chime': None,
    'purchase': None,
    'goal': None,
    'refill': None,
    'squeak': None,
    'sheet_open': None,
    'sheet_close': None,
    'click': None,
    'wheel_loop': RATE,
    'sand_loop': RATE,
    'tune': 819200,
}

failures = []


def fail(msg):
    failures.append(msg)


def samples_of(path):
    with wave.open(path, 'rb') as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        data = w.readframes(frames)
    return channels, width, rate, frames, data


def check(folder):
    names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith('.wav'))
    if names != sorted(SOUNDS):
        fail(f'sounds {names}, expected {sorted(SOUNDS)}')
    for name, loop_frames in SOUNDS.items():
        path = os.path.join(folder, name + '.wav')
        if not os.path.exists(path):
            continue
        channels, width, rate, frames, data = samples_of(path)
        if (channels, width, rate) != (1, 2, RATE):
            fail(f'{name}: {channels} channel(s), {8 * width}-bit, {rate} Hz; expected mono 16-bit at {RATE} Hz')
            continue
        if frames == 0 or len(data) != 2 * frames:
            fail(f'{name}: {frames} frames, {len(data)} bytes of them')
            continue
        s = struct.unpack(f'<{frames}h', data)
        if max(abs(v) for v in s) == 0:
            fail(f'{name}: silent')
        if loop_frames is None:
            continue
        if frames != loop_frames:
            fail(f'{name}: {frames} frames, a loop of {loop_frames}')
        # The step from the last sample back to the first is heard once per
        # turn: a loop that does not continue into its start clicks there.
        seam = abs(s[0] - s[-1])
        largest = max(abs(s[i + 1] - s[i]) for i in range(frames - 1))
        if seam > largest:
            fail(f'{name}: the seam steps by {seam}, more than any step inside the loop ({largest})')


def self_test():
    """The checks catch what they are for, on made-up files."""
    import tempfile
    folder = tempfile.mkdtemp(prefix='kelvra_sound_check_')

    def write(name, samples, rate=RATE, channels=1):
        with wave.open(os.path.join(folder, name + '.wav'), 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(struct.pack(f'<{len(samples)}h', *samples))

    # A smooth ramp up and down: every step 10, the seam 10 too.
    tri = [abs((i % 200) - 100) * 10 for i in range(RATE)]
    for name, frames in SOUNDS.items():
        write(name, tri if frames == RATE else [100] * (frames or 480))
    cases = [
        ('all well', None, 0),
        ('a 44.1 kHz effect', lambda: write('pop', [100] * 441, rate=44100), 1),
        ('a stereo effect', lambda: write('click', [100] * 960, channels=2), 1),
        ('a loop that jumps at its seam', lambda: write('wheel_loop', tri[50:] + tri[:50][::-1]), 1),
        ('a loop a frame short', lambda: write('sand_loop', [100] * (RATE - 1)), 1),
    ]
    for what, spoil, expected in cases:
        for name, frames in SOUNDS.items():
            write(name, tri if frames == RATE else [100] * (frames or 480))
        if spoil:
            spoil()
        failures.clear()
        check(folder)
        if len(failures) != expected:
            print(f'FAIL: self-test "{what}": {failures}', file=sys.stderr)
            sys.exit(1)
    failures.clear()


if __name__ == '__main__':
    self_test()
    check(sys.argv[1])
    for f in failures:
        print('FAIL: ' + f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print('ok')
