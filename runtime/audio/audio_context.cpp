#include "audio_context.h"

namespace {
AudioContext g_audio;
}

AudioContext& audio_ctx() { return g_audio; }
