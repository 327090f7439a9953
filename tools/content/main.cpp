// tarnwick-content: builds the content folder the game ships, and looks it over.
//
//   tarnwick-content build OUTDIR [--source DIR]   paint, synthesize and gather everything
//   tarnwick-content list [OUTDIR] [--source DIR]  every frame and file, one a line
//   tarnwick-content sheet PATH [PREFIX...]        a labelled contact sheet of the frames
//   tarnwick-content encrypt FILE | decrypt FILE   a model file's cipher text / plain text
//   tarnwick-content models OUTDIR [--source DIR]  the enciphered model files
//
// Each command is one row of the table below; a new command is a new row.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/ContactSheet.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentListing.h"
#include "tools/content/ModelCipherCommands.h"

namespace {

struct Arguments {
    std::vector<std::string> positional;
    std::string source = TARNWICK_CONTENT_SOURCE_DIR;
};

struct Command {
    const char* name;
    const char* usage;
    size_t minArgs, maxArgs;  // positional arguments after the command
    std::function<int(const Arguments&)> run;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "tarnwick-content: %s\n", message.c_str());
    return 1;
}

int runBuild(const Arguments& a) {
    const auto start = std::chrono::steady_clock::now();
    content::ContentBuilder builder(a.source);
    std::string error;
    if (!builder.load(error) || !builder.build(a.positional[0], error)) return fail(error);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("tarnwick-content: %zu frames, %zu files in %s (%.1f s)\n",
                builder.plannedFrames().size(), builder.plannedFiles().size(),
                a.positional[0].c_str(), secs);
    return 0;
}

int runList(const Arguments& a) {
    std::vector<std::string> frames, files;
    std::string error;
    if (!a.positional.empty()) {
        auto listing = content::ContentListing::read(a.positional[0], error);
        if (!listing) return fail(error);
        frames = listing->frames;
        files = listing->files;
    } else {
        content::ContentBuilder builder(a.source);
        if (!builder.load(error)) return fail(error);
        frames = builder.plannedFrames();
        files = builder.plannedFiles();
    }
    for (const auto& f : frames) std::printf("%s\n", f.c_str());
    for (const auto& f : files) std::printf("%s\n", f.c_str());
    return 0;
}

int runSheet(const Arguments& a) {
    content::ContentBuilder builder(a.source);
    std::string error;
    if (!builder.load(error)) return fail(error);
    std::vector<std::string> prefixes(a.positional.begin() + 1, a.positional.end());
    if (!content::ContactSheet::write(builder.catalog(), a.positional[0], prefixes, error))
        return fail(error);
    return 0;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"build", "build OUTDIR [--source DIR]", 1, 1, runBuild},
        {"list", "list [OUTDIR] [--source DIR]", 0, 1, runList},
        {"sheet", "sheet PATH [PREFIX...] [--source DIR]", 1, 1000, runSheet},
        {"encrypt", "encrypt FILE", 1, 1,
         [](const Arguments& a) { return ModelCipherCommands::encrypt(a.positional[0]); }},
        {"decrypt", "decrypt FILE", 1, 1,
         [](const Arguments& a) { return ModelCipherCommands::decrypt(a.positional[0]); }},
        {"models", "models OUTDIR [--source DIR]", 1, 1,
         [](const Arguments& a) {
             return ModelCipherCommands::encryptModels(a.source, a.positional[0]);
         }},
    };
    return table;
}

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& c : commands()) std::fprintf(stderr, "  tarnwick-content %s\n", c.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string name = argv[1];
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--source" && i + 1 < argc) {
            args.source = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            args.positional.push_back(a);
        }
    }
    for (const auto& c : commands()) {
        if (name != c.name) continue;
        if (args.positional.size() < c.minArgs || args.positional.size() > c.maxArgs)
            return usage();
        return c.run(args);
    }
    return usage();
}
