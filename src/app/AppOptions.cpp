/*
 * Turns the command line into one AppOptions value through CLI11. Each option is bound to a field
 * or a local string, parsing fills those in, and the seed and window texts are then converted by
 * hand. The exit code tells the caller how it went: -1 to carry on, 0 or more to stop with that
 * code. After a stop, the returned options may be only partly filled.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>

#include "economy/RewardDialogs.h"

namespace App {

AppOptions ParseOptions(int argc, char** argv, int& exitCode) {
  AppOptions o;
  // Set before parsing, so whatever the caller passed in does not matter, and a run with no error
  // keeps -1.
  exitCode = -1;
  CLI::App cli{"Brightvale - a match-3 puzzle game.", "brightvale"};
  cli.get_formatter()->column_width(34);
  cli.footer(
      "Keys: the mouse is the touch. Arrow keys move a cursor over the board, Enter or Space picks a piece and an "
      "arrow swaps it (Enter or Space again double-taps it); on the map and in dialogs the arrows move between the "
      "buttons and Enter or Space presses one. Escape is the back key, F11 switches fullscreen, F3 shows the frame "
      "statistics. A gamepad plays too: the stick or d-pad moves as the arrows do, A picks and presses, B is back, "
      "Start pauses.");
  std::string window;
  // Options are bound by reference: nothing is written to the fields until parse runs, and an
  // option that is not given leaves the default from AppOptions in place.
  cli.add_option("--profile", o.profileDir, "Directory for player data (default $XDG_DATA_HOME/brightvale)");
  cli.add_option("--lang", o.lang,
                 "Language of the texts: de fr es pt ja ru th zh-cn zh-tw (also jp, cn_sc, cn_tr, zh-hans, zh-hant); "
                 "any other code reads English (default: from the locale)");
  cli.add_option("--window", window,
                 "Window size in pixels, WxH, for this run (default: the size last chosen, else 450x800)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in borderless fullscreen (F11 switches; the mode is remembered)");
  // Read as text and checked here: the option library wraps a negative or oversized number.
  std::string seedText;
  // The option handle is kept so that its count can tell an absent --seed from one given with an
  // empty text, which is rejected.
  auto* seed = cli.add_option(
      "--seed", seedText, "Seed of the shared random generator, 0 to 18446744073709551615 (default: from the clock)");
  cli.add_flag("--headless", o.headless, "No window; run on a virtual clock (scripted runs)");
  cli.add_option("--frames", o.frames, "Stop after N frames");
  cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time");
  cli.add_option("--screenshot", o.screenshot, "Save a PNG of the last frame before exit");
  cli.add_flag("--stats", o.stats, "Print frame statistics at exit");
  cli.add_flag("--software", o.softwareRenderer, "Use the software renderer (identical screenshots everywhere)");
  cli.add_option("--renderer", o.renderer,
                 "auto (OpenGL when the machine has a graphics device, else the software renderer), gl or software")
      ->check(CLI::IsMember({"auto", "gl", "software"}));
  // The range applies only to a value that was given, so the default 0 can still mean that no
  // level was asked for.
  cli.add_option("--level", o.level, "Open level N directly")->check(CLI::Range(1, 100000));
  cli.add_option("--level-file", o.levelFile, "Open a level file from anywhere (level design)");
  cli.add_option("--record", o.record, "Record the seed, the level and every input event to FILE");
  cli.add_option("--replay", o.replay, "Play back a recording made with --record");
  cli.add_option("--start-booster", o.startBooster,
                 "Start the level with a start booster: AddMoves, ReplaceWithSpecial, ReplaceWithColorBomb or None");
  cli.add_flag("--gallery", o.gallery, "Open the view gallery (arrow keys step through the UI kit, Escape quits)");
  cli.add_flag("--daily", o.daily, "Open the daily check-in calendar once the server time is known (testers)");
  cli.add_flag("--map", o.map, "Open the level map directly");
  cli.add_flag("--autopilot", o.autopilot,
               "Let the bot play the whole game through its real screens (with --headless: as fast as possible)");
  cli.add_option("--autopilot-hand", o.autopilotHand,
                 "How the autopilot presses: touch (default) or gamepad (synthetic gamepad buttons through the "
                 "focus ring and the board cursor)")
      ->check(CLI::IsMember({"touch", "gamepad"}));
  // The file name may be left out: a bare --editor is accepted and editorFile stays empty.
  auto* editor = cli.add_option("--editor", o.editorFile,
                                "Open the level editor on FILE (default level.json; a new level when missing)")
                     ->expected(0, 1)
                     ->type_name("FILE");
  cli.add_option("--ab", o.abFile, "A/B data override file for the desktop host");
  cli.add_option("--ads", o.ads, "Ads of the desktop host: normal, instant or fail")
      ->check(CLI::IsMember({"normal", "instant", "fail"}));
  cli.add_option("--giftcard", o.giftcard,
                 "Switch the gift-card feature on or off for this run (overrides the A/B data)")
      ->check(CLI::IsMember({"on", "off"}));
  // The accepted names come from the reward dialogs themselves, so this option needs no list of
  // its own to keep in step.
  cli.add_option("--view", o.view, "Open a reward view over the first scene (screenshots)")
      ->check(CLI::IsMember(Brightvale::RewardViewNames()));
  cli.add_option("--services", o.servicesUrl,
                 "Base URL of the game's services (default: the local stand-in; env BRIGHTVALE_SERVICES_URL)");
  cli.add_option("--log-level", o.logLevel,
                 "Lowest level of the log lines printed: debug (also the remote configuration and every button "
                 "press), info, warning or error (default info)")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help arrives here as an exception too. exit prints the help or the error and returns the
    // code: 0 for help, nonzero for a bad option or a value refused by a check above.
    exitCode = cli.exit(e);
    return o;
  }
  // Asks whether the option appeared, not whether a file was named, since a bare --editor names
  // none.
  o.editor = editor->count() > 0;
  if (seed->count() > 0) {
    uint64_t value = 0;
    const char* end = seedText.data() + seedText.size();
    auto [ptr, ec] = std::from_chars(seedText.data(), end, value);
    // from_chars stops at the first character it cannot use and still reports success: "12ab"
    // yields 12 with ptr at the "a". Requiring digits throughout refuses that, along with signs,
    // spaces and an empty text. 18446744073709551616 is all digits but one too large, and is
    // caught by ec instead.
    const bool digits = !seedText.empty() && seedText.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || ec != std::errc() || ptr != end) {
      std::fprintf(stderr, "brightvale: --seed wants a whole number from 0 to 18446744073709551615 (got \"%s\")\n",
                   seedText.c_str());
      exitCode = 2;
      return o;
    }
    // Set only here, so --seed 0 stays distinct from no seed at all.
    o.seed = value;
  }
  if (!window.empty()) {
    int w = 0, h = 0;
    // Both numbers must be read and lie within 100 to 8192, ends included: "450x800" passes, "450"
    // converts only one number, and "50x800" is too narrow.
    if (std::sscanf(window.c_str(), "%dx%d", &w, &h) != 2 || w < 100 || h < 100 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "brightvale: --window wants WxH, for example 450x800 (got \"%s\")\n", window.c_str());
      exitCode = 2;
      return o;
    }
    o.windowWidth = w;
    o.windowHeight = h;
    // Tells an explicit 450x800 from the same size left as the default.
    o.windowGiven = true;
  }
  return o;
}

}  // namespace App
