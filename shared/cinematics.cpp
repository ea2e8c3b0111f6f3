/*
 * Holds six scenes as constant tables and answers questions about them without keeping any
 * playback state. scene() hands out one scene, and camera_at(), line_at() and actor_at() sample
 * its parts at a time counted in seconds from its start, so a caller may jump to any moment. The
 * chapter functions work on a list of seen chapters that the caller owns: pending() and
 * can_replay() compare it with the quest state, mark() returns an updated list and sanitize()
 * rebuilds one from stored data. problems() measures a scene against the limits in the header.
 */
#include "shared/cinematics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/unicode.hpp"
#include "shared/quest_db.hpp"

namespace zerav::Cinematics {

namespace {

// `until` is the end of the shot on the scene's clock, not its duration; the start is implied by
// the `until` of the shot before. The camera moves between `from` and `to` while the point it
// looks at stays fixed.
Dict shot(double until, glm::vec3 from, glm::vec3 to, glm::vec3 look) {
  return Dict{{"until", until}, {"from", from}, {"to", to}, {"look", look}};
}

// The figure walks during `start` to `end`. actor_at() gives no position before `start` and keeps
// it at `to` after `end`.
Dict hero(glm::vec3 from, glm::vec3 to, double start, double end) {
  return Dict{{"who", "hero"}, {"from", from}, {"to", to}, {"start", start}, {"end", end}};
}

// Here `look` is the name of a figure, while in a shot the same key holds a point.
Dict beast(std::string_view look, glm::vec3 from, glm::vec3 to, double start, double end) {
  return Dict{{"who", "beast"}, {"look", look},   {"from", from},
              {"to", to},       {"start", start}, {"end", end}};
}

// Shown from `at` up to but not including `until`, both on the scene's clock.
Dict line(double at, double until, std::string_view who, std::string_view text) {
  return Dict{{"at", at}, {"until", until}, {"who", who}, {"text", text}};
}

Dict make(double length, List shots, List cast, List lines) {
  return Dict{{"length", length},
              {"shots", std::move(shots)},
              {"cast", std::move(cast)},
              {"lines", std::move(lines)}};
}

// The position in the array is the chapter minus FIRST, so the order here is the order of the
// chapters. In each scene the last shot ends exactly at the length, and each line starts and ends
// within one shot, with a short pause before the next line. When a time is changed, keep these in
// step; problems() reports a camera that stops short and lines that overlap.
std::array<Dict, 6> build() {
  using v = glm::vec3;
  return {
      make(15.0,
           {shot(5.0, v(-2.5, 9.0, 12.0), v(-2.5, 5.0, 6.0), v(-2.5, 1.0, -3.0)),
            shot(10.0, v(1.5, 1.8, -1.5), v(0.5, 1.7, -2.2), v(-2.5, 1.5, -5.0)),
            shot(15.0, v(-5.5, 2.0, -1.0), v(-4.0, 2.4, 0.5), v(-1.5, 1.3, -3.5))},
           {hero(v(-1.0, 0, 4.0), v(-1.5, 0, -3.0), 0.0, 9.0)},
           {line(1.0, 4.8, "",
                 "Bajo el Refugio de Paz, el cristal del valle empezó a latir como una herida."),
            line(5.2, 9.8, "Maestro Shen Yun",
                 "Llegás en mala hora, viajero. La grieta se abrió anoche y el valle entero lo "
                 "siente."),
            line(10.2, 14.8, "Maestro Shen Yun",
                 "Si vas a quedarte, primero aprendé a moverte. Lo demás vendrá con el viento.")}),
      make(
          14.0,
          {shot(5.0, v(14.0, 6.0, -2.0), v(13.0, 4.0, -6.0), v(10.5, 1.0, -10.5)),
           shot(9.5, v(8.0, 1.7, -7.5), v(8.6, 1.7, -8.2), v(10.5, 1.5, -10.5)),
           shot(14.0, v(10.0, 2.5, -4.0), v(9.0, 3.0, -1.0), v(6.5, 1.2, -2.0))},
          {beast("wolf", v(16.0, 0, -15.0), v(13.0, 0, -13.0), 0.0, 5.0),
           hero(v(7.0, 0, -5.0), v(9.0, 0, -8.5), 4.0, 9.0)},
          {line(0.8, 4.8, "", "Las manadas bajaron de los cerros con los ojos teñidos de cristal."),
           line(5.2, 9.3, "Vane el Rastreador",
                "Huelen la grieta. Si no las frenamos, llegan al Refugio."),
           line(9.7, 13.8, "Vane el Rastreador",
                "Cazá en los senderos y traé su hierro a Drakkon.")}),
      make(13.0,
           {shot(4.5, v(-10.0, 5.0, 4.0), v(-9.0, 3.5, 2.5), v(-6.5, 1.0, -1.0)),
            shot(9.0, v(-4.2, 1.6, 0.8), v(-4.6, 1.7, 1.3), v(-6.5, 1.5, -1.0)),
            shot(13.0, v(-2.0, 2.8, 4.5), v(-1.5, 3.4, 6.0), v(-5.5, 1.2, 0.0))},
           {hero(v(-3.0, 0, 3.0), v(-5.0, 0, 0.5), 0.0, 6.0)},
           {line(0.8, 4.3, "", "Cada golpe deja un nudo, y los nudos ahogan el chi del guerrero."),
            line(4.7, 8.8, "Dama Lin Yue",
                 "Tus canales están enredados como hilo mojado. Así no vas a llegar lejos."),
            line(9.2, 12.8, "Dama Lin Yue",
                 "Sentate, respirá y dejá que el flujo vuelva a su cauce.")}),
      make(
          16.0,
          {shot(5.5, v(12.0, 10.0, 6.0), v(14.0, 8.0, -2.0), v(14.0, 1.0, -14.0)),
           shot(10.5, v(8.5, 1.8, -8.0), v(9.0, 1.8, -8.8), v(10.5, 1.5, -10.5)),
           shot(16.0, v(11.0, 3.5, -6.0), v(12.0, 5.0, -4.0), v(15.0, 1.5, -15.0))},
          {beast("golem", v(17.0, 0, -18.0), v(15.5, 0, -16.0), 10.0, 16.0),
           hero(v(8.0, 0, -6.0), v(9.5, 0, -9.0), 0.0, 8.0)},
          {line(1.0, 5.3, "",
                "En la frontera, los clanes se disputan cada veta y la codicia despierta piedras."),
           line(5.7, 10.3, "Vane el Rastreador",
                "Donde hay cristal hay sangre. Los clanes ya no respetan ni a los guardianes."),
           line(
               10.7, 15.8, "Vane el Rastreador",
               "Mirá allá: un Guardián de Cristal se levantó. Si avanza, no queda nadie en pie.")}),
      make(15.0,
           {shot(5.0, v(-6.0, 7.0, -4.0), v(-8.0, 5.0, -6.0), v(-13.0, 1.0, -13.0)),
            shot(10.0, v(-9.0, 1.7, -8.6), v(-9.4, 1.7, -9.0), v(-11.0, 1.5, -10.5)),
            shot(15.0, v(-7.5, 2.2, -13.0), v(-7.0, 3.0, -14.0), v(-10.4, 1.4, -9.9))},
           {hero(v(-7.0, 0, -6.0), v(-9.8, 0, -9.2), 0.0, 7.0)},
           {line(0.8, 4.8, "",
                 "Cuatro pilares sostienen el sello del valle desde antes de que existiera el "
                 "Refugio."),
            line(5.2, 9.8, "Anciano Corvo",
                 "Los pilares tiemblan, discípulo. Siento su cansancio en estos huesos viejos."),
            line(10.2, 14.8, "Anciano Corvo",
                 "Fortalecelos y cruzá el umbral. Allá abajo el sello toca la tierra.")}),
      make(17.0,
           {shot(5.5, v(0.0, 14.0, 14.0), v(0.0, 10.0, 8.0), v(0.0, 0.0, -4.0)),
            shot(11.0, v(0.0, 1.8, -2.5), v(-0.6, 1.7, -3.0), v(-2.5, 1.5, -5.0)),
            shot(17.0, v(3.0, 3.0, 2.0), v(4.0, 5.5, 6.0), v(-1.5, 1.2, -3.0))},
           {hero(v(2.0, 0, 3.0), v(-1.0, 0, -3.0), 0.0, 9.0)},
           {line(1.0, 5.3, "", "El sello se quebró y los guardianes se volvieron contra el valle."),
            line(5.7, 10.8, "Maestro Shen Yun",
                 "Lo que los antiguos sellaron ya despierta. Los guardianes no distinguen amigo de "
                 "enemigo."),
            line(11.2, 16.8, "Maestro Shen Yun",
                 "Derribá a los corrompidos y volvé. Vas a saber quién sostiene de verdad este "
                 "valle.")}),
  };
}

constexpr std::array<std::string_view, 7> NUMERALS = {"", "I", "II", "III", "IV", "V", "VI"};

bool in_list(const List& seen, int chapter) {
  return std::any_of(seen.begin(), seen.end(),
                     [&](const Value& v) { return v.as_int() == chapter; });
}

// Eases in and out: 0, 0.5 and 1 map to themselves and the slope is zero at both ends, so a shot
// starts and stops softly. A p of 0.25 gives 0.0625 * 2.5 = 0.15625. Expects p within 0 to 1,
// which progress() ensures.
double smoothstep(double p) {
  return p * p * (3.0 - 2.0 * p);
}

// Calculated in double and narrowed to float once at the end, so the steps between do not add
// float rounding.
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, double p) {
  return glm::vec3(glm::dvec3(a) + (glm::dvec3(b) - glm::dvec3(a)) * p);
}

// Share of a span that has passed, held within 0 to 1. The floor of 0.01 keeps an empty or
// reversed span from dividing by zero or running backwards: with start and end both 4, a t of
// 4.005 gives 0.5. A NaN or infinite t counts as 0, the beginning of the span.
double progress(double t, double start, double end) {
  const double p = (t - start) / std::max(0.01, end - start);
  return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
}

// Enough of a subtitle to recognise it in a message from problems().
std::string first_chars(const std::string& text) {
  return text::cut(text, 20);
}

}  // namespace

// The tables are built on the first call and live until the program ends, so the returned
// reference stays valid. A chapter outside FIRST to LAST gives the empty record, which camera_at()
// and line_at() answer with an empty result.
const Dict& scene(int chapter) {
  static const std::array<Dict, 6> SCENES = build();
  if (chapter < FIRST || chapter > LAST) return empty_dict();
  return SCENES[static_cast<size_t>(chapter - FIRST)];
}

std::string title(int chapter) {
  // Clamped before it is used as an index, so chapter 9 gets the title of chapter 6 and a negative
  // one uses entry 0.
  const auto c = static_cast<size_t>(std::clamp(chapter, 0, LAST));
  return fmt::format("Capítulo {} · {}", NUMERALS[c], QuestDb::CHAPTERS[c]);
}

int reached(const Dict& quest_state) {
  const Dict& quest = QuestDb::current(quest_state);
  // No current quest is read as a finished story, so the last chapter counts as reached.
  return quest.empty() ? LAST : static_cast<int>(quest.get_int("chapter"));
}

// Looks at the chapter of the current quest alone: an earlier chapter that was never seen is not
// due, though can_replay() allows it. The result is 0 when nothing is due, either because the
// scene was seen or because no quest is left.
int pending(const List& seen, const Dict& quest_state) {
  const Dict& quest = QuestDb::current(quest_state);
  if (quest.empty()) return 0;
  const int chapter = static_cast<int>(quest.get_int("chapter"));
  return in_list(seen, chapter) ? 0 : chapter;
}

// On refusal the list comes back unchanged with a text for the player. Marking a chapter that is
// already in the list succeeds without adding it again, so a repeated call does no harm.
Marked mark(const List& seen, int chapter, const Dict& quest_state) {
  if (chapter < FIRST || chapter > LAST) return {seen, "Esa escena no existe"};
  if (chapter > reached(quest_state)) return {seen, "Todavía no llegaste a ese capítulo"};
  if (in_list(seen, chapter)) return {seen, ""};
  List out = seen;
  out.emplace_back(int64_t{chapter});
  // Keeps the list ascending, the same form that sanitize() produces.
  std::sort(out.begin(), out.end(),
            [](const Value& a, const Value& b) { return a.as_int() < b.as_int(); });
  return {std::move(out), ""};
}

bool can_replay(const List& seen, int chapter, const Dict& quest_state) {
  if (chapter < FIRST || chapter > LAST) return false;
  // A chapter in the list stays available even when the quest state stands at an earlier one.
  return in_list(seen, chapter) || chapter <= reached(quest_state);
}

// Keeps whole chapter numbers in range, once each and in ascending order. For example [3, "2", 3,
// 9, 1] becomes [1, 3]: the text counts as 0 and falls below FIRST, the second 3 is a duplicate
// and 9 lies above LAST.
List sanitize(const Value& raw) {
  List out;
  if (!raw.is_list()) return out;
  for (const Value& v : raw.list()) {
    const int64_t c = v.is_number() ? v.as_int() : 0;
    if (c >= FIRST && c <= LAST && !in_list(out, static_cast<int>(c))) out.emplace_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Value& a, const Value& b) { return a.as_int() < b.as_int(); });
  return out;
}

// Finds the first shot that ends at or after t and eases along it, so a boundary time still
// belongs to the shot that ends there. In the first scene a t of 7.5 passes the shot ending at 5
// and lands halfway through the one ending at 10, giving shot 1 and a camera at (1.0, 1.75,
// -1.85). A scene without shots gives an empty record.
Dict camera_at(const Dict& data, double t) {
  const Value& shots = data.get("shots");
  if (!shots.is_list() || shots.list().empty()) return Dict{};
  const List& list = shots.list();
  double start = 0.0;
  // Stands when no shot reaches t, so after the end the camera rests on the last shot.
  size_t used = list.size() - 1;
  for (size_t i = 0; i < list.size(); ++i) {
    const double until = list[i].is_dict() ? list[i].dict().get_float("until") : 0.0;
    if (until >= t) {
      used = i;
      break;
    }
    // The last shot must not move the start to its own end. Past the end of the scene the span
    // would then be empty, and the camera would jump back to `from` and rush through the move
    // again.
    if (i + 1 < list.size()) start = until;
  }
  const Dict& s = list[used].is_dict() ? list[used].dict() : empty_dict();
  const double p = smoothstep(progress(t, start, s.get_float("until")));
  return Dict{{"from", lerp(s.get_vec3("from"), s.get_vec3("to"), p)},
              {"look", s.get_vec3("look")},
              {"shot", static_cast<int64_t>(used)}};
}

Dict line_at(const Dict& data, double t) {
  const Value& lines = data.get("lines");
  if (!lines.is_list()) return Dict{};
  for (const Value& l : lines.list()) {
    if (!l.is_dict()) continue;
    const Dict& d = l.dict();
    // The end is exclusive, so two lines that touch never both match at the shared moment. In the
    // pauses between lines nothing matches and the result is empty.
    if (d.get_float("at") <= t && d.get_float("until") > t) return d;
  }
  return Dict{};
}

std::optional<glm::vec3> actor_at(const Dict& actor, double t) {
  const double start = actor.get_float("start");
  if (t < start) return std::nullopt;
  // Walking is linear, without the easing of the camera, so the pace is even. The hero of the
  // first scene, walking from 0 to 9, is at (-1.25, 0, 0.5) when t is 4.5.
  return lerp(actor.get_vec3("from"), actor.get_vec3("to"),
              progress(t, start, actor.get_float("end")));
}

// Collects each broken rule as a text rather than stopping at the first; an empty list means none
// was found.
List problems(const Dict& data) {
  List out;
  if (data.empty()) return List{Value("no existe")};
  const double length = data.get_float("length");
  // Written as a negated range so that NaN is reported too; a plain comparison with either limit
  // would let it through.
  if (!(length >= MIN_LENGTH && length <= MAX_LENGTH)) {
    out.emplace_back(fmt::format("dura {:.1f} s", length));
  }
  double last_end = 0.0;
  for (const Value& s : data.get_list("shots")) {
    const double until = s.is_dict() ? s.dict().get_float("until") : 0.0;
    // Each shot must end later than the one before, the first later than 0. An element that is not
    // a record counts as ending at 0 and is reported as well.
    if (!(until > last_end)) out.emplace_back("tramos de cámara desordenados");
    last_end = until;
  }
  // The tolerance absorbs rounding. Without shots the end is still 0, so the scene is reported as
  // uncovered.
  if (!(std::fabs(last_end - length) <= 1e-6))
    out.emplace_back("la cámara no cubre toda la escena");
  double previous_end = 0.0;
  for (const Value& l : data.get_list("lines")) {
    const Dict& d = l.is_dict() ? l.dict() : empty_dict();
    const double at = d.get_float("at");
    const double until = d.get_float("until");
    const std::string text = d.get_text("text");
    // A line may start exactly when the previous one ends, but may not overlap it, end at or
    // before its own start, or outlast the scene.
    if (at < previous_end || !(until > at) || until > length) {
      out.emplace_back("subtítulo fuera de tiempo: " + first_chars(text));
    }
    if (text::length(text) > SUBTITLE_MAX)
      out.emplace_back("subtítulo muy largo: " + first_chars(text));
    previous_end = until;
  }
  return out;
}

}  // namespace zerav::Cinematics
