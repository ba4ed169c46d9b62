"""The game's real audio output, written by SDL's disk audio driver.

    sound_disk_output.py KELVRA_REPLAY TOBREL_RAROZ KELVRA_STATE

A scripted session from a restored game: the music switched off with N,
then a heart bubble tapped at a tick found by dry runs. The
session is recorded without any audio device, then replayed by the game at
60 ticks a second with the disk driver as its audio device: the replay must
verify, and the pop must begin within 50 ms of its tick's time. The same
session with M pressed first must leave that stretch silent. A live session
recorded with an audio device open verifies headless and without a device.

The disk driver paces itself with a sleep per buffer, so its clock runs a
few per cent off the wall clock. The file's timeline is therefore mapped onto
the session's ticks by proportion: the device opens once tick 1 is presented
and closes after the last tick."""
import array
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

TOOL, GAME, STATE = sys.argv[1:4]
CODE = '100CB01H^01S4021K346034'
RATE = 48000
WORK = tempfile.mkdtemp(prefix='kelvra_sound_')
atexit.register(shutil.rmtree, WORK, True)
HOME = os.path.join(WORK, 'home')
os.makedirs(HOME)
AFTER_TAP = 60


def fail(msg):
    print('FAIL: ' + msg, file=sys.stderr)
    sys.exit(1)


def run(args, env=None, check=True):
    e = dict(os.environ, HOME=HOME, XDG_DATA_HOME=HOME)
    e.update(env or {})
    p = subprocess.run(args, env=e, capture_output=True, text=True)
    if check and p.returncode != 0:
        fail(f'{" ".join(args)} exited {p.returncode}: {p.stderr[-600:]}')
    return p


def write_script(name, lines):
    path = os.path.join(WORK, name)
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return path


def state_after(script, ticks):
    out = os.path.join(WORK, 'state.bin')
    run([TOOL, 'run', '--ticks', str(ticks), '--code', CODE, '--script', script, '--state-out', out])
    values = {}
    for line in run([STATE, 'dump', out]).stdout.splitlines():
        name, _, value = line.partition(' = ')
        values[name] = value
    return values


def key(tick, scancode):
    return [f'{tick} key {scancode} down', f'{tick + 1} key {scancode} up']


prelude = key(35, 17)  # N: the music off, so the pop stands clear of it

# The first tick at which a live bubble floats well inside the canvas.
tap = None
for n in range(600, 2400, 25):
    s = state_after(write_script('dry.txt', prelude), n)
    zoom, cx, cy = float(s['app.ui.zoom']), float(s['app.ui.cam_x']), float(s['app.ui.cam_y'])
    for i in range(16):
        if s[f'app.game.bubbles.active[{i}]'] != '1' or s[f'app.game.bubbles.fly[{i}]'] != '0':
            continue
        sx = (float(s[f'app.game.bubbles.x[{i}]']) - cx) * zoom
        sy = (float(s[f'app.game.bubbles.y[{i}]']) - cy) * zoom
        if 150 < sx < 1650 and 180 < sy < 720:
            tap = (n + 1, sx, sy - 1)
            break
    if tap:
        break
if tap is None:
    fail('no bubble to tap')
T, sx, sy = tap
tap_lines = [f'{T} move {sx:.1f} {sy:.1f}', f'{T} press', f'{T + 2} release']
last = T + AFTER_TAP


def record(name, lines):
    out = os.path.join(WORK, name + '.json')
    state = os.path.join(WORK, name + '.tap.bin')
    script = write_script(name + '.txt', lines)
    run([TOOL, 'record', '--ticks', str(last), '--out', out, '--code', CODE, '--script', script])
    # The tap itself, read back by name: the pop is the tick's first cue.
    run([TOOL, 'run', '--ticks', str(T), '--code', CODE, '--script', script, '--state-out', state])
    values = dict(l.split(' = ', 1) for l in run([STATE, 'dump', state]).stdout.splitlines())
    if values['app.sound.count'] == '0' or values['app.sound.cues.kind[0]'] != '1':
        fail(f'{name}: tick {T} did not pop a bubble')
    return out


def replay_with_disk(name, recording):
    raw = os.path.join(WORK, name + '.raw')
    p = run([GAME, '--replay', recording], env={
        'SDL_VIDEO_DRIVER': 'dummy', 'SDL_RENDER_DRIVER': 'software',
        'SDL_AUDIO_DRIVER': 'disk', 'SDL_AUDIO_DISK_OUTPUT_FILE': raw}, check=False)
    if p.returncode != 0 or f'code=replay_complete tick={last}' not in p.stderr:
        fail(f'{name}: the replay with sound did not verify ({p.returncode}): {p.stderr[-600:]}')
    if 'Kelvra audio device: driver=disk rate=48000 channels=2' not in p.stderr:
        fail(f'{name}: no disk audio device: {p.stderr[-600:]}')
    samples = array.array('f')
    with open(raw, 'rb') as f:
        samples.frombytes(f.read())
    return samples


def peak(samples, t0, t1):
    i0, i1 = max(0, int(t0 * RATE)), min(len(samples) // 2, int(t1 * RATE))
    return max((abs(samples[k]) for k in range(2 * i0, 2 * i1)), default=0.0)


def expected_time(samples):
    seconds = len(samples) / 2 / RATE
    return (T - 1) / (last - 1) * seconds


sound = replay_with_disk('sound', record('sound', prelude + tap_lines))
muted = replay_with_disk('muted', record('muted', prelude + key(40, 16) + tap_lines))

# The file's length tells whether the game kept its 60 ticks a second (the
# disk driver's own clock is within a few per cent of the wall clock). On a
# machine too busy for that, ticks have no fixed time and the pop's timing
# is not judged.
nominal = (last - 1) / 60.0
seconds = len(sound) / 2 / RATE
real_time = seconds < 1.1 * nominal
print(f'session: {last} ticks, {nominal:.2f} s at 60 Hz; audio written: {seconds:.2f} s')

# The onset: the first millisecond after the search starts whose peak is
# loud and at least twice the loudest of the 50 ms that ended 10 ms before
# it (the pop's own attack takes a few milliseconds).
expected = expected_time(sound)
onset = None
t = expected - 0.25
while t < expected + 0.25:
    p = peak(sound, t, t + 0.001)
    if p > 0.3 and p > 2.0 * peak(sound, t - 0.06, t - 0.01):
        onset = t
        break
    t += 0.001
if real_time:
    if onset is None:
        fail(f'no pop near {expected:.3f} s (tick {T})')
    print(f'tick {T}: expected at {expected:.3f} s, pop begins at {onset:.3f} s ({(onset - expected) * 1000:+.1f} ms)')
    if abs(onset - expected) > 0.05:
        fail(f'the pop begins {(onset - expected) * 1000:+.1f} ms from its tick')
elif peak(sound, 0.0, seconds) < 0.3:
    fail('nothing loud was heard at all')

stretch = peak(muted, expected_time(muted) - 0.5, expected_time(muted) + 0.5)
print(f'muted: peak {stretch:g} around the tap')
if stretch > 1e-6:
    fail(f'muted output is not silent around the tap (peak {stretch})')

# A live session recorded with an audio device open verifies without SDL
# and in the game without any audio device.
live = os.path.join(WORK, 'live.json')
p = run([GAME], env={
    'SDL_VIDEO_DRIVER': 'dummy', 'SDL_RENDER_DRIVER': 'software', 'SDL_AUDIO_DRIVER': 'disk',
    'SDL_AUDIO_DISK_OUTPUT_FILE': os.path.join(WORK, 'live.raw'), 'KELVRA_RECORD_REPLAY': live,
    'KELVRA_SCREENSHOT_ONCE': os.path.join(WORK, 'live.bmp'), 'KELVRA_SCREENSHOT_FRAME': '240',
    'KELVRA_EXIT_AFTER_SCREENSHOT': '1'}, check=False)
if 'Kelvra audio device: driver=disk' not in p.stderr or not os.path.exists(live):
    fail(f'the live session with sound was not recorded: {p.stderr[-600:]}')
p = run([TOOL, 'verify', live], check=False)
if p.returncode != 0:
    fail(f'the live session does not verify headless: {p.stderr[-400:]}')
p = run([GAME, '--replay', live], env={
    'SDL_VIDEO_DRIVER': 'dummy', 'SDL_RENDER_DRIVER': 'software', 'KELVRA_AUDIO': '0'}, check=False)
if p.returncode != 0 or 'code=replay_complete' not in p.stderr:
    fail(f'the live session does not verify without audio: {p.stderr[-400:]}')
if not real_time:
    print('the game ran slower than 60 ticks a second: the timing of the pop was not judged')
    sys.exit(77)
print('ok')
