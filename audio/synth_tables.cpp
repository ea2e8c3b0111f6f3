// The rows of the synthesizer's recipe tables and per-id lists.
#include "audio/synth.hpp"

namespace zerav::Synth {

namespace {

// Partial sets of the tonal layers.
const std::vector<double> BELL = {1.0, 2.0, 3.0, 4.2};  // struck, mostly harmonic
// These sets have to stay above the tables in this file: the rows copy them during static
// initialisation, which runs in order of definition.
const std::vector<double> METAL = {1.0, 2.71, 4.16};    // blades and anvils
// Partials at or above 19845 Hz are muted, so a tone over 19845 / 4.25 = 4669 Hz would lose the
// top one. The 2900 Hz of atk_sora puts it at 12325 Hz.
const std::vector<double> GLASS = {1.0, 2.32, 4.25};    // crystal and jade
const std::vector<double> WARM = {1.0, 2.0};            // soft swells
// Weighted 1, 1/2 and 1/3 by place, these start as the first three partials of a sawtooth. Their
// sum can pass 1, which pushes tanh() harder in rows that add drive.
const std::vector<double> HARMONIC = {1.0, 2.0, 3.0};   // buzzing, droning

// Builders that read like the table rows: a layer, then the keys it sets.
struct L {
  // The setters return the same object, so a row can chain them on a temporary, and the conversion
  // at the end copies the finished layer out. Keys a row leaves out keep SoundLayer's defaults,
  // such as curve 2.2 and a low-pass with q 0.8. The order of setters matters only where two write
  // the same key, as hp() and bp() do with the mode.
  SoundLayer s;
  // Scales with the layer: 0.04 on a 0.22 s layer is a ramp of 8.8 ms, and lengthening the layer
  // lengthens the ramp.
  L& attack(double v) {
    s.attack = v;
    return *this;
  }
  // Higher values die away sooner: halfway through the layer the decay stands at 0.84 for 0.25,
  // 0.22 for the default 2.2 and 0.09 for 3.5.
  L& curve(double v) {
    s.curve = v;
    return *this;
  }
  // Has to copy: tp_charge passes a braced list, whose temporary vector does not outlive the
  // table's initialisation.
  L& ring(const std::vector<double>& r) {
    s.ring = r;
    return *this;
  }
  // The index is the starting depth and shrinks as (1 - t)^1.5, so the tone grows purer as it
  // fades. In bolt, 1.5 and 4.0 at 2400 Hz start with a 3600 Hz modulator, and the index is down
  // to 1.41 halfway.
  L& fm(double ratio, double index) {
    s.fm = true;
    s.fm_ratio = ratio;
    s.fm_index = index;
    return *this;
  }
  // Adds a second sine beside the tone. The 9 cents of tp_charge are a ratio of 1.0052, so its
  // first partial beats at about 0.6 Hz around 110 Hz and 4.6 Hz near 880 Hz. Zero means no second
  // sine, not one in unison, and noise layers ignore the key.
  L& detune(double cents) {
    s.detune = cents;
    return *this;
  }
  // Works on tones and noise alike, ahead of the envelope and `vol`, so changing `vol` does not
  // change how hard the layer is distorted.
  L& drive(double d) {
    s.drive = d;
    return *this;
  }
  // Leaves q alone because the high-pass branch does not read it. Tones ignore the mode
  // altogether.
  L& hp() {
    s.mode = FilterMode::HP;
    return *this;
  }
  // A higher q narrows the band and also raises its gain, which is 0.6 + 0.5 * q: 1.2 for a q of
  // 1.2, and 1.6 for 2.0.
  L& bp(double q) {
    s.mode = FilterMode::BP;
    s.q = q;
    return *this;
  }
  // The chance that a block of 180 samples drops to a tenth of its level. A 0.3 s layer has 74
  // blocks, of which 0.35 quiets about 26. Only noise layers read it.
  L& crackle(double p) {
    s.crackle = p;
    return *this;
  }
  // Must stay implicit: the rows list L objects where a Recipe takes SoundLayer elements.
  operator SoundLayer() const { return s; }
};

// Takes `at` before `len`, the reverse of SoundLayer's field order. A tone that is to glide needs
// a `from` other than 0, because the glide is a ratio.
L tone(double from, double to, double at, double len, double vol) {
  L l;
  l.s.tonal = true;
  l.s.from_hz = from;
  l.s.to_hz = to;
  l.s.at = at;
  l.s.len = len;
  l.s.vol = vol;
  return l;
}
// The two forms differ only in argument count, so a forgotten number shifts the rest: tone(520,
// 540, 0.55, 0.28) would be a steady 520 Hz starting after 540 s, and its render buffer would hold
// about 24 million samples.
L tone(double hz, double at, double len, double vol) {
  return tone(hz, hz, at, len, vol);
}
// Clearing `tonal` turns the two frequencies into filter cutoffs, which glide linearly: 900 to
// 4800 Hz passes 2850 Hz halfway, where a tone would pass 2078 Hz.
L noise(double from, double to, double at, double len, double vol) {
  L l = tone(from, to, at, len, vol);
  l.s.tonal = false;
  return l;
}
L noise(double hz, double at, double len, double vol) {
  return noise(hz, hz, at, len, vol);
}

// Usual values of the keys a row names without one.
constexpr double CRACKLE = 0.35;
// On the 1.85 s layers of forge_windup_4 this is a ramp of 1.57 s, with the decay already acting
// on it from the start.
constexpr double SWELL = 0.85;  // attack of rising wind-ups

}  // namespace

// clang-format off
const RecipeTable RECIPES = {
  {"atk_kaelen", {noise(900, 4800, 0, 0.22, 0.55).attack(0.04),
                  tone(1850, 1780, 0.07, 0.34, 0.16).ring(METAL),
                  tone(150, 60, 0, 0.16, 0.35)}},
  {"atk_lyra", {tone(520, 540, 0, 0.55, 0.28).attack(0.03).ring(BELL),
                tone(780, 1560, 0, 0.3, 0.14),
                noise(2000, 6000, 0, 0.25, 0.14).attack(0.15)}},
  {"atk_thorne", {noise(300, 2600, 0, 0.26, 0.6).attack(0.05),
                  tone(980, 940, 0.12, 0.25, 0.18).ring(METAL),
                  tone(120, 45, 0.1, 0.2, 0.4)}},
  {"atk_sora", {noise(2500, 7000, 0, 0.11, 0.45).attack(0.1),
                noise(3200, 8000, 0.11, 0.12, 0.4).attack(0.1),
                tone(2900, 2850, 0.13, 0.14, 0.09).ring(GLASS)}},
  {"atk_vael", {tone(210, 165, 0, 0.22, 0.45).ring(HARMONIC),
                noise(5200, 1600, 0.03, 0.32, 0.32).attack(0.08),
                tone(1900, 1200, 0.04, 0.25, 0.08)}},
  {"atk_bram", {noise(6500, 1200, 0, 0.3, 0.5).crackle(CRACKLE),
                tone(110, 40, 0, 0.3, 0.55),
                tone(620, 90, 0, 0.14, 0.18)}},
  {"atk_suyin", {noise(700, 2600, 0, 0.3, 0.45).attack(0.12),
                 tone(140, 70, 0, 0.18, 0.25)}},
  {"atk_mei", {tone(880, 0, 0.6, 0.2).attack(0.05).ring(BELL),
               tone(1320, 0.08, 0.5, 0.14).ring(GLASS),
               noise(700, 2400, 0, 0.3, 0.25).attack(0.15)}},
  {"gold_up", {tone(523, 0, 0.5, 0.22).ring(BELL),
               tone(659, 0.12, 0.5, 0.22).ring(BELL),
               tone(784, 0.24, 0.6, 0.22).ring(BELL),
               tone(1047, 0.36, 0.9, 0.26).ring(BELL),
               noise(4000, 9000, 0.36, 0.7, 0.1).attack(0.2)}},
  {"jade_click", {tone(1240, 1180, 0, 0.13, 0.3).ring(GLASS),
                  noise(3000, 0, 0.015, 0.35)}},
  {"pvp_alarm", {tone(110, 104, 0, 0.7, 0.35).attack(0.2).ring(HARMONIC),
                 tone(116, 110, 0.35, 0.8, 0.35).attack(0.2).ring(HARMONIC)}},
  {"crystal_break", {noise(8000, 2500, 0, 0.35, 0.45).crackle(0.4),
                     tone(1568, 1560, 0, 0.8, 0.2).ring(GLASS),
                     tone(2093, 0.09, 0.7, 0.14).ring(GLASS),
                     tone(140, 60, 0, 0.18, 0.4)}},
  {"crystal_rise", {tone(160, 640, 0, 2.5, 0.16).attack(0.8).ring(WARM),
                    noise(500, 5000, 0, 2.5, 0.07).attack(SWELL)}},
  {"step_grass", {noise(1300, 500, 0, 0.11, 0.22).attack(0.08).crackle(0.3)}},
  {"step_stone", {noise(2600, 900, 0, 0.06, 0.28),
                  tone(230, 140, 0, 0.07, 0.22)}},
  {"double_jump", {noise(500, 3600, 0, 0.3, 0.4).attack(0.3),
                   tone(440, 880, 0, 0.35, 0.18).ring(WARM)}},
};

// A sound lasts until its latest layer ends, plus its tail: in forge_trans the layers at 1.05 and
// 1.25 s both end at 3.75 s, and the 2.6 s tail makes 6.35 s. Within a row `vol` mainly sets the
// balance between layers. The loudness of the four wind-ups comes from PEAKS, which raises it from
// 0.3 to 0.42 as they lengthen from 0.65 to 1.85 s.
const RecipeTable FORGE = {
  {"forge_strike", {noise(6500, 2000, 0, 0.05, 0.5),
                    tone(640, 615, 0, 0.55, 0.3).ring(METAL),
                    tone(130, 55, 0, 0.18, 0.55)}},
  {"forge_windup_1", {tone(110, 260, 0, 0.65, 0.16).attack(SWELL).ring(HARMONIC),
                      noise(400, 1800, 0, 0.65, 0.14).attack(SWELL).crackle(CRACKLE)}},
  {"forge_windup_2", {tone(95, 330, 0, 0.95, 0.18).attack(SWELL).ring(HARMONIC),
                      noise(400, 2600, 0, 0.95, 0.16).attack(SWELL).crackle(CRACKLE)}},
  {"forge_windup_3", {tone(80, 420, 0, 1.35, 0.22).attack(SWELL).ring(HARMONIC),
                      noise(300, 3600, 0, 1.35, 0.18).attack(SWELL).crackle(CRACKLE),
                      tone(41, 82, 0, 1.35, 0.25).attack(SWELL)}},
  {"forge_windup_4", {tone(65, 560, 0, 1.85, 0.24).attack(SWELL).ring(HARMONIC),
                      noise(300, 5200, 0, 1.85, 0.2).attack(SWELL).crackle(CRACKLE),
                      tone(36, 98, 0, 1.85, 0.32).attack(SWELL)}},
  {"forge_ok_1", {tone(784, 0, 0.6, 0.28).ring(BELL),
                  tone(1175, 0.08, 0.5, 0.16).ring(BELL),
                  noise(7000, 3000, 0, 0.12, 0.3)}},
  {"forge_ok_2", {tone(130, 60, 0, 0.25, 0.5),
                  tone(659, 0, 0.9, 0.26).ring(BELL),
                  tone(988, 0.1, 0.8, 0.2).ring(BELL),
                  tone(1319, 0.2, 0.8, 0.16).ring(BELL),
                  noise(8000, 3000, 0, 0.5, 0.2).crackle(CRACKLE)}},
  {"forge_ok_3", {tone(105, 36, 0, 0.55, 0.62),
                  noise(8000, 500, 0, 0.6, 0.3).crackle(CRACKLE),
                  tone(523, 0, 1.5, 0.24).ring(BELL),
                  tone(784, 0.12, 1.4, 0.2).ring(BELL),
                  tone(1047, 0.24, 1.3, 0.18).ring(BELL),
                  tone(1568, 0.36, 1.2, 0.12).ring(BELL)}},
  {"forge_ok_4", {tone(90, 28, 0, 1.1, 0.7),
                  noise(9000, 200, 0, 1.0, 0.36).crackle(CRACKLE),
                  tone(392, 0, 2.4, 0.22).ring(BELL),
                  tone(523, 0.15, 2.3, 0.2).ring(BELL),
                  tone(659, 0.3, 2.2, 0.18).ring(BELL),
                  tone(784, 0.45, 2.1, 0.18).ring(BELL),
                  tone(1568, 0.7, 1.8, 0.12).ring(BELL),
                  noise(3000, 9000, 0.7, 1.6, 0.1).attack(0.3).crackle(CRACKLE)}},
  {"forge_trans", {tone(55, 330, 0, 0.7, 0.3).attack(0.8).ring(HARMONIC),
                   tone(82, 27, 0.6, 1.4, 0.7),
                   tone(440, 0.65, 3.0, 0.2).attack(0.1).ring(BELL),
                   tone(554, 0.85, 2.8, 0.18).ring(BELL),
                   tone(659, 1.05, 2.7, 0.18).ring(BELL),
                   tone(880, 1.25, 2.5, 0.18).ring(BELL),
                   tone(1319, 1.6, 2.0, 0.1).ring(BELL),
                   noise(2000, 9000, 0.6, 2.6, 0.12).attack(0.3).crackle(CRACKLE)}},
  {"forge_fail", {tone(240, 62, 0, 0.75, 0.42).ring(METAL),
                  noise(1800, 150, 0, 0.6, 0.3),
                  tone(233, 58, 0.12, 0.7, 0.2)}},
  {"forge_fracture", {noise(9000, 3000, 0, 0.09, 0.75),
                      noise(7000, 600, 0.07, 0.5, 0.55).crackle(0.4),
                      tone(75, 26, 0, 1.0, 0.75),
                      tone(311, 290, 0.1, 1.1, 0.18).ring(METAL)}},
  {"loot_start", {tone(196, 0, 0.9, 0.3).attack(0.25).ring(WARM),
                  tone(294, 0.35, 1.1, 0.3).attack(0.25).ring(WARM)}},
  {"loot_tick", {tone(392, 390, 0, 0.22, 0.3).ring(GLASS),
                 noise(2500, 0, 0.02, 0.2)}},
  {"loot_urgent", {tone(880, 865, 0, 0.18, 0.34).ring(METAL),
                   tone(110, 80, 0, 0.14, 0.35)}},
  {"loot_claim", {tone(120, 45, 0, 0.4, 0.55),
                  noise(9000, 4000, 0, 1.2, 0.16).crackle(CRACKLE),
                  tone(523, 0, 0.8, 0.22).ring(BELL),
                  tone(659, 0.14, 0.8, 0.22).ring(BELL),
                  tone(784, 0.28, 0.9, 0.22).ring(BELL),
                  tone(1047, 0.42, 1.8, 0.26).ring(BELL),
                  tone(2093, 0.7, 1.2, 0.07).ring(GLASS)}},
};

// The layers of ultimate are timed against each other: the rise from 70 to 420 Hz ends at 0.55 s,
// just after the falling bass and the noise enter at 0.5 s. Moving one start time means moving the
// others to keep that overlap.
const RecipeTable HEAVY = {
  {"boom", {tone(95, 32, 0, 0.55, 0.6),
            noise(3800, 200, 0, 0.45, 0.4).crackle(CRACKLE),
            tone(420, 180, 0, 0.3, 0.14).ring(METAL)}},
  {"ultimate", {tone(70, 420, 0, 0.55, 0.3).attack(SWELL).ring(HARMONIC),
                tone(80, 26, 0.5, 1.3, 0.7),
                noise(7000, 150, 0.5, 1.1, 0.45).crackle(CRACKLE),
                tone(523, 520, 0.55, 1.4, 0.16).ring(BELL),
                tone(784, 780, 0.7, 1.2, 0.12).ring(BELL)}},
  {"residue", {tone(180, 150, 0, 1.8, 0.14).attack(0.4).ring(WARM),
               noise(2600, 900, 0, 1.8, 0.07).attack(0.4).crackle(0.4)}},
};

// The 16 + 3 + 16 + 18 ids of the four tables are all distinct, so nothing is replaced at present;
// reusing an older id here would override its row. A new row works without entries in the lists
// below: it is then capped at a peak of 0.9 and stays mono.
const RecipeTable NEW = {
  {"hit", {noise(4200, 600, 0, 0.13, 0.5).attack(0.02).curve(3.0),
           tone(230, 62, 0, 0.16, 0.6).curve(3.0).drive(1.5),
           noise(6500, 0, 0.035, 0.28).hp()}},
  {"bite", {noise(1400, 300, 0, 0.18, 0.55).bp(1.6).attack(0.05),
            tone(140, 70, 0, 0.2, 0.45).ring(HARMONIC).drive(2.0),
            noise(5200, 0, 0.02, 0.3).hp()}},
  {"mob_die", {tone(210, 38, 0, 0.65, 0.5).ring(HARMONIC).drive(1.8),
               noise(1900, 140, 0, 0.55, 0.4).crackle(0.4),
               noise(6000, 1200, 0, 0.12, 0.2).hp()}},
  {"whirl", {noise(500, 3200, 0, 0.28, 0.55).bp(1.4).attack(0.4),
             noise(3200, 700, 0.26, 0.32, 0.5).bp(1.4).attack(0.3),
             tone(180, 120, 0, 0.55, 0.16)}},
  {"bolt", {noise(7000, 0, 0.06, 0.35).hp(),
            tone(2400, 380, 0, 0.34, 0.3).fm(1.5, 4.0).curve(2.6),
            noise(3800, 700, 0.02, 0.42, 0.42).bp(2.0).crackle(0.5).attack(0.05),
            tone(90, 45, 0, 0.28, 0.42)}},
  {"dash", {noise(700, 4600, 0, 0.24, 0.6).bp(1.2).attack(0.35),
            tone(320, 140, 0, 0.2, 0.12)}},
  {"ui_click", {tone(1900, 1500, 0, 0.05, 0.3).curve(3.5).fm(3.5, 1.5),
                noise(5000, 0, 0.012, 0.2).hp()}},
  {"ui_hover", {tone(2400, 0, 0.035, 0.1).curve(3.0).fm(2.0, 0.8)}},
  {"ui_open", {noise(400, 2200, 0, 0.16, 0.22).bp(1.2).attack(0.3),
               tone(660, 990, 0, 0.18, 0.13).fm(2.0, 1.2)}},
  {"ui_error", {tone(190, 150, 0, 0.16, 0.3).ring(HARMONIC).drive(2.0),
                tone(175, 138, 0.1, 0.2, 0.3).ring(HARMONIC).drive(2.0)}},
  {"notice", {tone(1320, 0, 0.4, 0.17).fm(2.0, 1.2),
              tone(1760, 0.09, 0.42, 0.12).fm(2.0, 1.2)}},
  {"pickup", {tone(1568, 0, 0.25, 0.2).fm(3.0, 1.0),
              tone(2093, 0.06, 0.4, 0.2).fm(3.0, 1.0)}},
  {"reward", {tone(523, 0, 0.7, 0.2).fm(2.0, 1.4),
              tone(659, 0.09, 0.7, 0.2).fm(2.0, 1.4),
              tone(784, 0.18, 0.75, 0.2).fm(2.0, 1.4),
              tone(1047, 0.28, 1.2, 0.24).fm(2.0, 1.4),
              noise(6000, 0.28, 0.9, 0.07).hp().attack(0.2).crackle(0.3)}},
  {"levelup", {tone(80, 32, 0, 0.7, 0.55),
               tone(392, 0, 1.4, 0.2).fm(2.0, 1.4),
               tone(523, 0.1, 1.4, 0.2).fm(2.0, 1.4),
               tone(659, 0.2, 1.4, 0.2).fm(2.0, 1.4),
               tone(784, 0.3, 1.5, 0.22).fm(2.0, 1.4),
               tone(1047, 0.45, 1.8, 0.24).fm(2.0, 1.4),
               noise(7000, 0.3, 1.3, 0.09).hp().attack(0.2).crackle(0.3)}},
  {"tp_charge", {tone(110, 880, 0, 3.0, 0.16).ring({1.0, 2.0, 3.0}).attack(0.9).curve(0.25)
                     .detune(9.0),
                 noise(400, 5200, 0, 3.0, 0.14).bp(1.2).attack(0.92).curve(0.25),
                 tone(55, 110, 0, 3.0, 0.2).attack(0.9).curve(0.25),
                 tone(1760, 3520, 1.0, 2.0, 0.07).fm(2.76, 1.0).attack(0.9).curve(0.25)}},
  {"tp_depart", {noise(500, 6000, 0, 0.35, 0.5).bp(1.2).attack(0.4),
                 tone(300, 1800, 0, 0.3, 0.2).fm(2.0, 2.0),
                 tone(70, 35, 0.25, 0.5, 0.5)}},
  {"tp_arrive", {tone(90, 30, 0, 0.7, 0.55),
                 noise(7000, 400, 0, 0.7, 0.42).bp(1.2).attack(0.02),
                 tone(523, 0.05, 1.2, 0.18).fm(2.0, 1.2),
                 tone(784, 0.12, 1.2, 0.16).fm(2.0, 1.2),
                 tone(1319, 0.2, 1.3, 0.14).fm(2.0, 1.2),
                 noise(7000, 0.1, 0.9, 0.06).hp().attack(0.2).crackle(0.3)}},
  {"tp_cancel", {tone(520, 180, 0, 0.3, 0.3).curve(1.6).ring(WARM),
                 noise(2000, 300, 0, 0.25, 0.2)}},
};

// For a listed sound the target overrides the overall level its `vol` values would give. The
// single layer of ui_hover has vol 0.1 and is scaled up to 0.2, so editing that vol alone would
// not make it louder. The target holds for the dry mono mix; a tail added afterwards can lift the
// peak above it.
const std::map<std::string, double, std::less<>> PEAKS = {
  {"crystal_rise", 0.25}, {"step_grass", 0.32}, {"double_jump", 0.4},
  {"forge_windup_1", 0.3}, {"forge_windup_2", 0.34}, {"forge_windup_3", 0.38},
  {"forge_windup_4", 0.42}, {"residue", 0.22}, {"dash", 0.4}, {"ui_hover", 0.2},
  {"ui_open", 0.3}, {"notice", 0.3},
};

// An entry does more than add echo: it makes the sound stereo and longer. The 0.16 s of hit become
// 0.28 s in two channels, while bite, which has no entry, stays mono. Even an entry of 0 would
// take the stereo path, and values under 0.1 decay as 0.1 does.
const std::map<std::string, double, std::less<>> TAILS = {
  {"atk_kaelen", 0.45}, {"atk_lyra", 0.5}, {"atk_thorne", 0.45}, {"atk_sora", 0.35},
  {"atk_vael", 0.45}, {"atk_bram", 0.55}, {"atk_suyin", 0.45}, {"atk_mei", 0.55},
  {"gold_up", 0.9}, {"crystal_break", 0.5},
  {"forge_strike", 0.25}, {"forge_ok_1", 0.4}, {"forge_ok_2", 0.7}, {"forge_ok_3", 1.3},
  {"forge_ok_4", 2.2}, {"forge_trans", 2.6}, {"forge_fail", 0.35}, {"forge_fracture", 0.6},
  {"loot_start", 0.6}, {"loot_claim", 1.4},
  {"boom", 1.0}, {"ultimate", 2.4}, {"residue", 0.8},
  {"hit", 0.12}, {"mob_die", 0.5}, {"whirl", 0.25}, {"bolt", 0.35}, {"notice", 0.5},
  {"pickup", 0.5}, {"reward", 1.1}, {"levelup", 1.8}, {"tp_depart", 0.8}, {"tp_arrive", 1.6},
};

// Rendering does not consult this set: render() makes any recipe in whichever variant it is asked
// for. Variant 0 is the plain recipe, 1 is shifted up and 2 down in pitch and cutoff, each with
// its own noise and slightly moved layer starts.
const std::set<std::string, std::less<>> REPEATED = {
  "atk_kaelen", "atk_lyra", "atk_thorne", "atk_sora", "atk_vael", "atk_bram", "atk_suyin",
  "atk_mei", "jade_click", "step_grass", "step_stone", "double_jump",
  "hit", "bite", "mob_die", "whirl", "bolt", "dash", "ui_click", "pickup",
};
// clang-format on

const std::array<std::string_view, 2> LOOPS = {"wind_night", "crystal_loop"};

}  // namespace zerav::Synth
