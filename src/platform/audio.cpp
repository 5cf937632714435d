#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

constexpr int kSampleRate = 48000;
// Sample frames per device buffer: 21 ms at 48 kHz, the most a sound waits
// for the device once the game has started it.
constexpr int kBufferFrames = 1024;
constexpr int kVoices = 32;
// Voices 0..3 carry interface sounds, which a pause leaves running; the
// rest, grouped apart, carry the game's.
constexpr int kUiVoices = 4;
constexpr int kUiGroup = 1;
constexpr int kGameGroup = 2;
// A voice handle is its channel plus a serial number times this, so that a
// handle kept after its sound ended cannot touch the channel's next sound.
constexpr int kVoiceStride = 64;
constexpr int kSerialWrap = 1 << 24;

enum class Mode { Off, Mixer, Recorder };

Mode mode = Mode::Off;
std::vector<Mix_Chunk*> chunks;
std::vector<Mix_Music*> tunes;
// File stems by handle, for the recorder and for nothing else.
std::vector<std::string> soundNames;
std::vector<std::string> musicNames;
int serials[kVoices] = {};
int nextSerial = 1;

int master = 255;
int musicLevel = 255;
int effectsLevel = 255;
bool muted = false;

// Music that waits for the current one to fade out.
bool musicPending = false;
int pendingMusic = -1;
bool pendingLoop = false;
int pendingFadeMs = 0;

std::vector<KitSoundEvent> events;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

void Note(const char* what, std::string_view name, int volume, int pan, int fadeMs) {
    if (mode == Mode::Recorder) {
        events.push_back(KitSoundEvent{what, std::string(name), volume, pan, fadeMs, ClockTicks()});
    }
}

std::string Stem(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = stem.rfind('.');
    return std::string(dot == std::string_view::npos ? stem : stem.substr(0, dot));
}

// SDL_mixer levels run 0..128.
int MixLevel(int a, int b) { return a * b * MIX_MAX_VOLUME / (255 * 255); }

void ApplyVolumes() {
    if (mode != Mode::Mixer) {
        return;
    }
    Mix_MasterVolume(muted ? 0 : MixLevel(master, effectsLevel));
    Mix_VolumeMusic(muted ? 0 : MixLevel(master, musicLevel));
}

bool LoadedSound(int sound) { return sound >= 0 && sound < static_cast<int>(soundNames.size()); }

int Channel(int voice) { return voice % kVoiceStride; }

// The channel still carries the sound this handle started.
bool Current(int voice) {
    return voice >= 0 && Channel(voice) < kVoices && serials[Channel(voice)] == voice / kVoiceStride;
}

void SetPan(int channel, int pan) {
    pan = std::clamp(pan, -255, 255);
    // The far side fades out as the sound moves over; the near side stays
    // whole, so a centred sound is as loud as ever.
    const Uint8 left = static_cast<Uint8>(pan > 0 ? 255 - pan : 255);
    const Uint8 right = static_cast<Uint8>(pan < 0 ? 255 + pan : 255);
    Mix_SetPanning(channel, left, right);
}

int Start(int sound, int volume, int pan, int loops, int group, const char* what) {
    if (!LoadedSound(sound)) {
        return -1;
    }
    volume = Clamp255(volume);
    pan = std::clamp(pan, -255, 255);
    int channel = 0;
    if (mode == Mode::Recorder) {
        Note(what, soundNames[static_cast<std::size_t>(sound)], volume, pan, 0);
        channel = group == kUiGroup ? 0 : kUiVoices;
    } else {
        channel = Mix_GroupAvailable(group);
        if (channel < 0) {
            return -1;
        }
        // Level and pan first, so the first samples mixed already have them.
        Mix_Volume(channel, volume * MIX_MAX_VOLUME / 255);
        SetPan(channel, pan);
        if (Mix_PlayChannel(channel, chunks[static_cast<std::size_t>(sound)], loops) < 0) {
            return -1;
        }
    }
    const int serial = nextSerial;
    nextSerial = nextSerial % kSerialWrap + 1;
    serials[channel] = serial;
    return serial * kVoiceStride + channel;
}

// Ogg's page checksum: CRC-32 of polynomial 0x04C11DB7, most significant
// bit first, from 0 and not inverted at the end.
constexpr std::array<std::uint32_t, 256> kOggCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        }
        table[i] = crc;
    }
    return table;
}();

// The fixed part of a page header, up to its segment count; the checksum
// sits at bytes 22..25 and is computed with them as 0.
constexpr std::size_t kOggHeaderBytes = 27;
constexpr std::size_t kOggCrcAt = 22;
constexpr std::uint8_t kOggEndOfStream = 0x04;

// Why an Ogg file does not hold whole, undamaged pages up to a page that
// ends its stream; empty when it does. SDL_mixer streams music: a damaged
// page is skipped and a cut file simply ends, so it plays on with a gap or
// stops early without an error, and only this walk over the pages finds
// either before the music is needed. It holds one page at a time, at most
// 27 + 255 + 255 x 255 bytes, whatever the file's size.
std::string OggDamage(const std::string& file) {
    std::ifstream in(FilePath(file), std::ios::binary);
    std::vector<std::uint8_t> page;
    std::uint64_t at = 0;
    bool ended = false;
    const auto read = [&](std::size_t bytes) {
        const std::size_t had = page.size();
        page.resize(had + bytes);
        in.read(reinterpret_cast<char*>(page.data() + had), static_cast<std::streamsize>(bytes));
        return static_cast<std::size_t>(in.gcount()) == bytes;
    };
    for (;;) {
        page.clear();
        const bool wholeHeader = read(kOggHeaderBytes);
        if (in.gcount() == 0 && at > 0) {
            break;
        }
        if (in.gcount() < 4 || std::memcmp(page.data(), "OggS", 4) != 0) {
            return "no Ogg page at byte " + std::to_string(at);
        }
        if (!wholeHeader || !read(page[kOggHeaderBytes - 1])) {
            return "cut short inside the page at byte " + std::to_string(at);
        }
        std::size_t body = 0;
        for (std::size_t i = kOggHeaderBytes; i < page.size(); ++i) {
            body += page[i];
        }
        if (!read(body)) {
            return "cut short inside the page at byte " + std::to_string(at);
        }
        std::uint32_t stored = 0;
        for (std::size_t i = 4; i-- > 0;) {
            stored = stored << 8 | page[kOggCrcAt + i];
            page[kOggCrcAt + i] = 0;
        }
        std::uint32_t crc = 0;
        for (const std::uint8_t byte : page) {
            crc = crc << 8 ^ kOggCrcTable[(crc >> 24 ^ byte) & 0xFF];
        }
        if (crc != stored) {
            return "the page at byte " + std::to_string(at) + " fails its checksum";
        }
        ended = (page[5] & kOggEndOfStream) != 0;
        at += page.size();
    }
    return ended ? std::string() : "cut short: no page ends the stream";
}

Mix_Chunk* DecodeSound(const std::string& file, std::string& why) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (chunk == nullptr) {
        why = Mix_GetError();
    } else if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
        why = "no samples";
    }
    return chunk;
}

Mix_Music* DecodeMusic(const std::string& file, std::string& why) {
    why = OggDamage(file);
    if (!why.empty()) {
        return nullptr;
    }
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (music == nullptr) {
        why = Mix_GetError();
    }
    return music;
}

// A sound or a piece of music: resolved like every media file, decoded by
// SDL_mixer, named by its file's stem; -1 after one line on stderr. The
// recorder keeps the name alone and reads no file.
template <typename Clip>
int Load(const char* path, std::vector<Clip*>& clips, std::vector<std::string>& names,
         Clip* (*decode)(const std::string&, std::string&), const char* unreadable) {
    if (mode == Mode::Off || path == nullptr) {
        return -1;
    }
    if (mode == Mode::Mixer) {
        const std::string file = ResolveMediaPath(path);
        if (file.empty()) {
            return ReportMediaFailure(path, kMediaNotFound);
        }
        std::string why;
        Clip* clip = decode(file, why);
        if (clip == nullptr) {
            return ReportMediaFailure(path, (std::string(unreadable) + " (" + why + ")").c_str());
        }
        clips.push_back(clip);
    }
    names.push_back(Stem(path));
    return static_cast<int>(names.size()) - 1;
}

void StartMusicNow(int music, bool loop, int fadeMs) {
    Note("music", music >= 0 ? musicNames[static_cast<std::size_t>(music)] : std::string_view{}, 0, 0, fadeMs);
    if (mode != Mode::Mixer || music < 0) {
        return;
    }
    Mix_FadeInMusic(tunes[static_cast<std::size_t>(music)], loop ? -1 : 1, fadeMs);
}

}  // namespace

void AudioStart(bool recorded) {
    events.clear();
    musicPending = false;
    nextSerial = 1;
    std::fill(std::begin(serials), std::end(serials), 0);
    if (recorded) {
        mode = Mode::Recorder;
        return;
    }
    mode = Mode::Off;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "shooting3d: no sound: %s\n", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        std::fprintf(stderr, "shooting3d: no sound: %s\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Without the OGG decoder the effects still play; music fails to load,
    // one line a file.
    Mix_Init(MIX_INIT_OGG);
    // SDL's default plays a WAV cut short up to the cut without a word;
    // strict refuses it, so the line on stderr names it. The RIFF size, which
    // nothing reads, is still not checked.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    Mix_AllocateChannels(kVoices);
    Mix_ReserveChannels(kUiVoices);
    Mix_GroupChannels(0, kUiVoices - 1, kUiGroup);
    Mix_GroupChannels(kUiVoices, kVoices - 1, kGameGroup);
    mode = Mode::Mixer;
    ApplyVolumes();
}

void AudioStop() {
    if (mode == Mode::Mixer) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (Mix_Chunk* chunk : chunks) {
            Mix_FreeChunk(chunk);
        }
        for (Mix_Music* tune : tunes) {
            Mix_FreeMusic(tune);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    chunks.clear();
    tunes.clear();
    soundNames.clear();
    musicNames.clear();
    mode = Mode::Off;
    master = musicLevel = effectsLevel = 255;
    muted = false;
    musicPending = false;
}

void AudioPump() {
    if (!musicPending) {
        return;
    }
    if (mode == Mode::Mixer && Mix_PlayingMusic() != 0) {
        return;
    }
    musicPending = false;
    StartMusicNow(pendingMusic, pendingLoop, pendingFadeMs);
}

}  // namespace kit

int KitLoadSound(const char* path) {
    return kit::Load(path, kit::chunks, kit::soundNames, kit::DecodeSound, "not a WAV sound this game can play");
}

int KitPlaySound(int sound, int volume, int pan) { return kit::Start(sound, volume, pan, 0, kit::kGameGroup, "play"); }

int KitLoopSound(int sound, int volume, int pan) { return kit::Start(sound, volume, pan, -1, kit::kGameGroup, "loop"); }

int KitPlayUiSound(int sound, int volume) { return kit::Start(sound, volume, 0, 0, kit::kUiGroup, "ui"); }

void KitSetVoice(int voice, int volume, int pan) {
    using namespace kit;
    if (mode != Mode::Mixer || !Current(voice) || Mix_Playing(Channel(voice)) == 0) {
        return;
    }
    Mix_Volume(Channel(voice), Clamp255(volume) * MIX_MAX_VOLUME / 255);
    SetPan(Channel(voice), pan);
}

void KitStopVoice(int voice) {
    using namespace kit;
    if (mode == Mode::Off || !Current(voice)) {
        return;
    }
    serials[Channel(voice)] = 0;
    Note("stop", {}, 0, 0, 0);
    if (mode == Mode::Mixer) {
        Mix_HaltChannel(Channel(voice));
    }
}

void KitPauseSounds(int flag) {
    using namespace kit;
    Note("pause", {}, flag != 0 ? 1 : 0, 0, 0);
    if (mode != Mode::Mixer) {
        return;
    }
    for (int channel = kUiVoices; channel < kVoices; ++channel) {
        if (flag != 0) {
            Mix_Pause(channel);
        } else {
            Mix_Resume(channel);
        }
    }
}

int KitLoadMusic(const char* path) {
    return kit::Load(path, kit::tunes, kit::musicNames, kit::DecodeMusic, "not an OGG Vorbis file this game can play");
}

void KitPlayMusic(int music, int loop, int fadeMs) {
    using namespace kit;
    if (mode == Mode::Off) {
        return;
    }
    if (music >= static_cast<int>(musicNames.size())) {
        music = -1;
    }
    fadeMs = std::max(fadeMs, 0);
    // The new music starts from AudioPump once the old one has faded out:
    // SDL_mixer streams one piece of music at a time.
    musicPending = true;
    pendingMusic = music;
    pendingLoop = loop != 0;
    pendingFadeMs = fadeMs;
    if (mode == Mode::Mixer && Mix_PlayingMusic() != 0 && Mix_FadingMusic() != MIX_FADING_OUT) {
        if (fadeMs > 0) {
            Mix_FadeOutMusic(fadeMs);
        } else {
            Mix_HaltMusic();
        }
    }
    AudioPump();
}

void KitSetVolumes(int masterVolume, int musicVolume, int effectsVolume) {
    using namespace kit;
    master = Clamp255(masterVolume);
    musicLevel = Clamp255(musicVolume);
    effectsLevel = Clamp255(effectsVolume);
    Note("volumes", {}, master, musicLevel, effectsLevel);
    ApplyVolumes();
}

void KitSetMute(int flag) {
    using namespace kit;
    muted = flag != 0;
    Note("mute", {}, muted ? 1 : 0, 0, 0);
    ApplyVolumes();
}

int KitMuted() { return kit::muted ? 1 : 0; }

const std::vector<KitSoundEvent>& KitTestSoundEvents() { return kit::events; }

void KitTestClearSoundEvents() { kit::events.clear(); }
