/*
 * Turns the program's arguments into a CommandLine in one left-to-right pass and holds the usage
 * text. Parsing prints nothing and never exits: the first problem goes into `error` and ends the
 * pass, leaving earlier options set. The caller therefore checks `error` before anything else, so
 * `--help` followed by an unknown option is still an error.
 */
#include "app/command_line.h"

#include <charconv>

#include "lang/language.h"

namespace {

constexpr const char* kUsage =
    "usage: shooting3d [options]\n"
    "  --fullscreen        start fullscreen (this run only)\n"
    "  --windowed          start in a window (this run only)\n"
    "  --scale N           a window N times 640x480, N from 1 to 8 (this run only)\n"
    "  --mute              start with the sound off\n"
    "  --lang CODE         texts in this language, e.g. ja or en (this run only)\n"
    "  --stats             at exit, print step intervals and frame times\n"
    "  --config-dir DIR    keep settings, records and replays in DIR\n"
    "  --replay FILE       watch a replay first (Space pauses, Right speeds up,\n"
    "                      Esc ends it)\n"
    "  --version           print the version and exit\n"
    "  --help              print this text and exit\n";

}  // namespace

const char* CommandLineUsage() { return kUsage; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue = option == "--scale" || option == "--config-dir" || option == "--replay" ||
                                 option == "--lang";
        // Each branch that reads `args[++i]` relies on this check to stay in range, so a new
        // option with a value must join `takesValue`. The next argument is taken whatever it looks
        // like: `--replay --mute` names a file called `--mute`.
        if (takesValue && i + 1 == args.size()) {
            line.error = option + " needs a value";
            return line;
        }
        if (option == "--help") {
            line.help = true;
        } else if (option == "--version") {
            line.version = true;
        } else if (option == "--fullscreen" || option == "--windowed") {
            const int wanted = option == "--fullscreen" ? 1 : 0;
            // -1 means neither was given yet, so repeating the same option passes and only the
            // opposite one stops the parse.
            if (line.fullscreen != -1 && line.fullscreen != wanted) {
                line.error = "--fullscreen and --windowed cannot both be given";
                return line;
            }
            line.fullscreen = wanted;
        } else if (option == "--mute") {
            line.mute = true;
        } else if (option == "--stats") {
            line.stats = true;
        } else if (option == "--scale") {
            const std::string& value = args[++i];
            int scale = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
            // The end check refuses trailing characters: "2x" parses as 2 but stops before the x.
            // "abc" and a number too big for int fail through `ec`, 0 and 9 by range. The message
            // and the usage text spell out 8, so they must change along with kMaxWindowScale.
            if (ec != std::errc{} || end != value.data() + value.size() || scale < 1 || scale > kMaxWindowScale) {
                line.error = "--scale '" + value + "' is not a whole number from 1 to 8";
                return line;
            }
            line.scale = scale;
        } else if (option == "--lang") {
            line.language = args[++i];
            bool spoken = false;
            std::string known;
            // Goes through the whole list even after a match, since `known` is built for the
            // message: codes ja and en give "ja, en".
            for (const std::string& code : GameLanguages()) {
                spoken = spoken || code == line.language;
                known += (known.empty() ? "" : ", ") + code;
            }
            if (!spoken) {
                line.error = "--lang '" + line.language + "' is not one of the game's languages: " + known;
                return line;
            }
        } else if (option == "--replay") {
            line.replayPath = args[++i];
            if (line.replayPath.empty()) {
                line.error = "--replay needs a file";
                return line;
            }
        } else if (option == "--config-dir") {
            line.configDir = args[++i];
            if (line.configDir.empty()) {
                line.error = "--config-dir needs a folder";
                return line;
            }
        } else {
            line.error = (option.starts_with("-") ? "unknown option '" : "unexpected argument '") + option + "'";
            return line;
        }
    }
    return line;
}
