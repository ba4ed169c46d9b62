"""The six gerbil coats, one per part sheet (look 0..5), and the body
measures the rig gives each look, in part-cell pixels (one scale unit of
the rig is two cell pixels)."""
from svg import hexrgb, rgbhex

# Body length (hip to shoulder) and tail segment length per look, in rig
# scale units; the cell holds them at two pixels per unit.
BODY_LENGTH = [31.016, 30.154, 33.043, 29.381, 28.912, 29.182]
TAIL_LENGTH = [10.943, 14.172, 11.093, 11.454, 13.053, 13.019]
PX = 2.0  # cell pixels per scale unit

COATS = [
    dict(name='golden agouti',
         back='#c98b4f', dark='#a56a36', belly='#f7ecda', leg='#e9c9a0', paw='#f6dcc8',
         ear='#b07646', inner='#f2ada2', eye='#2a1b18', ring='#e9c9a0', nose='#e58f93',
         tuft='#5e3f27', line='#3a241d', whisker='#5a4034', tick='#8a5a30', pied=False),
    dict(name='black',
         back='#433a3d', dark='#2f2829', belly='#6a5f61', leg='#4d4346', paw='#8a7b7e',
         ear='#3a3133', inner='#9a7378', eye='#0e0a0b', ring='#8f8284', nose='#b77d86',
         tuft='#1f1a1b', line='#120d0e', whisker='#b8acae', tick='#2a2324', pied=False),
    dict(name='white',
         back='#fbf8f3', dark='#e7dfd5', belly='#ffffff', leg='#f6f1ea', paw='#fbe7e3',
         ear='#f3ddd6', inner='#f7b3b2', eye='#241816', ring='#ffffff', nose='#f29aa2',
         tuft='#e4dbd0', line='#4a3a35', whisker='#9c8d86', tick='#e0d6cb', pied=False),
    dict(name='grey',
         back='#8f8b95', dark='#6c6872', belly='#e9e7ec', leg='#c2bec7', paw='#e2dde3',
         ear='#7a7680', inner='#e4aeb2', eye='#1b1618', ring='#c2bec7', nose='#d9939c',
         tuft='#46424b', line='#26212a', whisker='#4b4650', tick='#6a6670', pied=False),
    dict(name='cream',
         back='#f0d39f', dark='#dcb477', belly='#fff7e6', leg='#f8e6c4', paw='#fbe9dc',
         ear='#e3bd89', inner='#f6b6ab', eye='#6e1a2a', ring='#f8e6c4', nose='#ee999c',
         tuft='#cfa166', line='#4a3125', whisker='#9a7a5e', tick='#d7ad72', pied=False),
    dict(name='pied',
         back='#5e4434', dark='#46322a', belly='#fffdf8', leg='#fffdf8', paw='#fbeee8',
         ear='#5e4434', inner='#e8aaa6', eye='#1c1311', ring='#8b6e5c', nose='#e5949c',
         tuft='#fffdf8', line='#2e201a', whisker='#6e5a4e', tick='#4a3529', pied=True),
]
for c in COATS:
    c['hi'] = '#ffffff'
    c['white'] = '#fffdf8'
    c['tooth'] = '#fffaf0'
    c['mouth'] = '#5a2a2a'

GREY_TINT = 0xA6A4A4  # the far limbs' fill tint


def tinted(coat, tint):
    """The coat with every colour multiplied by an RGB tint (as the renderer
    multiplies a sprite's pixels by its tint)."""
    if tint is None:
        return coat
    tr, tg, tb = (tint >> 16) & 255, (tint >> 8) & 255, tint & 255
    out = {}
    for k, v in coat.items():
        if isinstance(v, str) and v.startswith('#'):
            r, g, b = hexrgb(v)
            out[k] = rgbhex(r * tr / 255, g * tg / 255, b * tb / 255)
        else:
            out[k] = v
    return out
