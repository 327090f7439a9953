/*
 * Turns the source recipes into the output folder in two stages. load() fills the members: it
 * reads the font list, registers the painters in the catalog and records the shader, animation,
 * particle and sound names. build(), plannedFrames() and plannedFiles() work from those members,
 * so load() must succeed before them. build() empties the owned folders, starts buildSounds() on a
 * thread of its own and runs the other steps in order until one fails. The checks on animations
 * and particles ask the same catalog the atlases are painted from.
 */
#include "tools/content/ContentBuilder.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/particles/ParticleConfig.h"
#include "tools/content/AtlasPacker.h"
#include "tools/content/FontBook.h"
#include "tools/content/GuideCharacter.h"
#include "tools/content/LabelFrames.h"
#include "tools/content/Painters.h"
#include "tools/content/Parallel.h"
#include "tools/content/SoundSynthesizer.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// An empty file gives an empty string and a file that cannot be opened gives nullopt, so a caller
// that needs content has to test both. Binary mode keeps the bytes as they are, line ends
// included.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file if it exists but does not create folders. A failed open leaves the stream in a
// failed state, so the write does nothing and the test after it reports the problem.
bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Looks only at the folder itself, not below it, and compares extensions exactly, with dot and
// case. A missing folder sets ec and yields no entries, so the result is empty rather than an
// exception; load() turns that into an error.
std::vector<std::string> filesWithExtension(const fs::path& dir,
                                            std::initializer_list<const char*> extensions) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        for (const char* e : extensions)
            if (ext == e) names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the order of the build steps and their first
    // error the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Each call paints on a canvas of its own, so jobs running side by side share no drawing state
// through it.
engine::Image paintFrame(int width, int height, const FrameCatalog::Painter& paint) {
    Canvas canvas(width, height);
    paint(canvas);
    return canvas.toImage();
}

}  // namespace

// build() deletes these folders with everything in them before writing. A folder added here is
// therefore wiped on each build, and the steps below write into these folders without creating
// them, apart from buildPictures() and the licence folder.
const std::vector<std::string>& ContentBuilder::ownedFolders() {
    static const std::vector<std::string> folders = {"res", "img", "fonts", "sound", "objects"};
    return folders;
}

// ContentListing recognizes atlas descriptions by this same prefix, so the two must change
// together.
std::string ContentBuilder::atlasName(int index) {
    return "tarnwick_texture_" + std::to_string(index);
}

ContentBuilder::ContentBuilder(std::string sourceDir) : sourceDir_(std::move(sourceDir)) {}

// Meant to run once per builder: a second run would register the guide's picture again and end at
// the duplicate check.
bool ContentBuilder::load(std::string& error) {
    const fs::path src(sourceDir_);
    auto fonts = FontList::load((src / "fonts" / "fonts.txt").string(), error);
    if (!fonts) return false;
    fonts_ = *fonts;
    // The painters letter with these fonts too: stop before painting when one is missing.
    if (const FontList::Entry* missing = fonts_.firstMissing()) {
        error = "font " + missing->source + " for " + missing->name +
                " is missing: install the Debian package " + missing->package;
        return false;
    }
    // Has to come before the first lettering, because FontBook remembers a name it could not find
    // and setFonts() does not clear that memory.
    FontBook::instance().setFonts(fonts_);

    addStoneFrames(catalog_);
    addPlayFrames(catalog_);
    addCommonFrames(catalog_);
    addMenuFrames(catalog_);
    addWorldFrames(catalog_);
    addParticleFrames(catalog_);
    addPictures(catalog_);
    addPagePictures(catalog_);
    addMapPictures(catalog_);
    GuideCharacter::addPicture(catalog_);
    if (!LabelFrames::add((src / "frames" / "labels.txt").string(), catalog_, error)) return false;
    // Adding to the catalog does not reject a repeated name, so the check waits until the last
    // source of frames, the label list, has been read.
    if (std::string dup = catalog_.firstDuplicate(); !dup.empty()) {
        error = "two painters for " + dup;
        return false;
    }

    shaderFiles_ = filesWithExtension(src / "shaders", {".vsh", ".fsh"});
    animationFiles_ = filesWithExtension(src / "objects", {".json"});
    // The output keeps the stem and changes the extension: halo.json is recorded as halo.plist.
    // buildParticles() reverses this to find the source.
    for (const auto& name : filesWithExtension(src / "particles", {".json"}))
        particleNames_.push_back(fs::path(name).stem().string() + ".plist");
    auto sounds = SoundSynthesizer::load((src / "sounds" / "sounds.json").string(), error);
    if (!sounds) return false;
    // Only the names are kept, for plannedFiles(); buildSounds() loads the description again for
    // itself.
    soundNames_ = sounds->names();
    if (shaderFiles_.empty() || animationFiles_.empty() || particleNames_.empty()) {
        error = "content/shaders, content/objects and content/particles must not be empty";
        return false;
    }
    return true;
}

std::vector<std::string> ContentBuilder::plannedFrames() const {
    std::vector<std::string> names;
    for (const auto& f : catalog_.frames()) names.push_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Mirrors by hand what the build steps write, so a new kind of output needs a line here as well.
// Catalog pictures and the guide's text files already carry their folder in the path; the other
// names get theirs added here.
std::vector<std::string> ContentBuilder::plannedFiles() const {
    std::vector<std::string> files;
    for (int i = 0; i < kAtlasCount; ++i) {
        files.push_back("res/" + atlasName(i) + ".plist");
        files.push_back("res/" + atlasName(i) + ".png");
    }
    for (const auto& p : catalog_.pictures()) files.push_back(p.path);
    for (const auto& e : fonts_.entries()) files.push_back("fonts/" + e.name);
    // One licence per package, as FontList::install() copies them: three fonts from two packages
    // give three font paths and two licence paths.
    std::vector<std::string> packages;
    for (const auto& e : fonts_.entries())
        if (std::find(packages.begin(), packages.end(), e.package) == packages.end())
            packages.push_back(e.package);
    for (const auto& p : packages) files.push_back("fonts/LICENSES/" + p + ".txt");
    for (const auto& s : shaderFiles_) files.push_back("res/" + s);
    for (const auto& p : particleNames_) files.push_back("res/" + p);
    for (const auto& a : animationFiles_) files.push_back("objects/" + a);
    for (const auto& t : GuideCharacter::textFiles()) files.push_back(t);
    for (const auto& s : soundNames_) files.push_back("sound/" + s + ".ogg");
    std::sort(files.begin(), files.end());
    return files;
}

// Needs a successful load() first, since the folders are cleared before anything is checked. After
// a failure the output may be partly filled.
bool ContentBuilder::build(const std::string& outDir, std::string& error) {
    const fs::path out(outDir);
    std::error_code ec;
    for (const auto& folder : ownedFolders()) {
        fs::remove_all(out / folder, ec);
        // Creates outDir too when it does not exist yet.
        fs::create_directories(out / folder, ec);
        if (ec) {
            error = "cannot create " + (out / folder).string() + ": " + ec.message();
            return false;
        }
    }
    // Sounds run sox in other processes; start them first and paint meanwhile.
    std::string soundError;
    bool soundsOk = true;
    std::thread sounds([&] { soundsOk = buildSounds(outDir, soundError); });
    // The && chain stops at the first failure and leaves its message in `error`. It must not
    // return early, because the thread still refers to local variables and has to be joined first.
    bool ok = buildAtlases(outDir, error) && buildPictures(outDir, error) &&
              fonts_.install((out / "fonts").string(),
                             (fs::path(sourceDir_) / "fonts" / "LICENSES").string(), error) &&
              copyTexts(outDir, error) && buildAnimations(outDir, error) &&
              GuideCharacter::writeTexts(outDir, error) && buildParticles(outDir, error);
    sounds.join();
    // A failure of the steps above wins; the sound error is reported only when they all succeeded.
    if (ok && !soundsOk) {
        error = soundError;
        ok = false;
    }
    return ok;
}

// Paints the frames of all atlases first, then packs and writes one atlas at a time, so a sheet
// that does not fit is found only after the painting.
bool ContentBuilder::buildAtlases(const std::string& outDir, std::string& error) const {
    const auto& frames = catalog_.frames();
    // Sized in advance and indexed like the catalog's frames, so each job fills its own element
    // and the vector never moves while jobs run.
    std::vector<engine::Image> images(frames.size());
    bool painted = Parallel::forEach(
        frames.size(),
        [&](size_t i, std::string&) {
            images[i] = paintFrame(frames[i].width, frames[i].height, frames[i].paint);
            return true;
        },
        error);
    if (!painted) return false;

    for (int atlas = 0; atlas < kAtlasCount; ++atlas) {
        // members and sizes grow together: if frames 0, 2 and 5 belong to this atlas, members is
        // {0, 2, 5}, and sizes[1] and placements[1] both speak of frame 2.
        std::vector<size_t> members;
        std::vector<AtlasPacker::Size> sizes;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].atlas != atlas) continue;
            members.push_back(i);
            sizes.push_back({frames[i].width, frames[i].height});
        }
        auto packed = AtlasPacker::pack(sizes);
        if (!packed) {
            // The share is cut to a whole percent: a fill of 1.257 is reported as 125 %.
            error = "the frames of " + atlasName(atlas) + " do not fit on one 2048 x 2048 sheet (" +
                    std::to_string(static_cast<int>(AtlasPacker::fill(sizes) * 100)) + " % of one)";
            return false;
        }
        engine::Image sheet(packed->width, packed->height);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("atlas");
        w.Int(1);
        w.Key("texture");
        w.String((atlasName(atlas) + ".png").c_str());
        w.Key("frames");
        w.StartObject();
        for (size_t m = 0; m < members.size(); ++m) {
            const engine::Image& img = images[members[m]];
            const auto& at = packed->placements[m];
            // Copies row by row because the sheet is wider than the frame. A pixel takes four
            // values, so a row of a 100 pixel wide frame is 400 values long.
            for (int y = 0; y < img.height; ++y)
                std::copy(img.pixel(0, y), img.pixel(0, y) + img.width * 4,
                          sheet.pixel(at.x, at.y + y));
            // A frame is stored as [x, y, width, height]: one of 64 x 48 placed at (10, 20)
            // becomes [10, 20, 64, 48].
            w.Key(frames[members[m]].name.c_str());
            w.StartArray();
            w.Int(at.x);
            w.Int(at.y);
            w.Int(img.width);
            w.Int(img.height);
            w.EndArray();
        }
        w.EndObject();
        w.EndObject();
        const fs::path res = fs::path(outDir) / "res";
        if (!sheet.savePng((res / (atlasName(atlas) + ".png")).string())) {
            error = "cannot write " + atlasName(atlas) + ".png";
            return false;
        }
        // The file holds JSON despite its extension; ContentListing reads the frame names back
        // from its "frames" object.
        if (!writeText(res / (atlasName(atlas) + ".plist"), std::string(buffer.GetString()) + "\n",
                       error))
            return false;
    }
    return true;
}

// Paints and saves each picture inside one job, so its pixels can be released as soon as it is
// written instead of being kept for a later step as the atlas frames are.
bool ContentBuilder::buildPictures(const std::string& outDir, std::string& error) const {
    const auto& pictures = catalog_.pictures();
    return Parallel::forEach(
        pictures.size(),
        [&](size_t i, std::string& err) {
            const auto& p = pictures[i];
            engine::Image img = paintFrame(p.width, p.height, p.paint);
            const fs::path path = fs::path(outDir) / p.path;
            std::error_code ec;
            // A picture path may name a deeper folder than the ones build() created. The result is
            // not tested here because a missing folder makes the save below fail.
            fs::create_directories(path.parent_path(), ec);
            if (!img.savePng(path.string())) {
                err = "cannot write " + path.string();
                return false;
            }
            return true;
        },
        error);
}

// Copies the shaders byte for byte into res/. An empty shader counts as an error, not only an
// unreadable one.
bool ContentBuilder::copyTexts(const std::string& outDir, std::string& error) const {
    for (const auto& name : shaderFiles_) {
        auto text = readText(fs::path(sourceDir_) / "shaders" / name);
        if (!text || text->empty()) {
            error = "shader " + name + " is empty or unreadable";
            return false;
        }
        if (!writeText(fs::path(outDir) / "res" / name, *text, error)) return false;
    }
    return true;
}

// Checks each description against the catalog and then writes the source text itself, not a
// re-serialized document, so formatting survives. The start frame is optional, the "animate" array
// is not, though it may be empty.
bool ContentBuilder::buildAnimations(const std::string& outDir, std::string& error) const {
    for (const auto& name : animationFiles_) {
        const fs::path src = fs::path(sourceDir_) / "objects" / name;
        auto text = readText(src);
        rapidjson::Document doc;
        // The order of the tests matters: the text is only dereferenced once it is known to exist,
        // and members are only looked up once the root is known to be an object.
        if (!text || doc.Parse(text->c_str()).HasParseError() || !doc.IsObject()) {
            error = src.string() + " is not a JSON object";
            return false;
        }
        // Every frame an animation names must be painted, or it would silently drop out.
        auto known = [&](const rapidjson::Value& v) {
            return v.IsString() && catalog_.findFrame(v.GetString()) != nullptr;
        };
        if (doc.HasMember("startFrame") && !known(doc["startFrame"])) {
            error = name + ": its start frame is not painted";
            return false;
        }
        if (!doc.HasMember("animate") || !doc["animate"].IsArray()) {
            error = name + ": no \"animate\" array";
            return false;
        }
        for (const auto& anim : doc["animate"].GetArray()) {
            if (!anim.IsObject() || !anim.HasMember("frames") || !anim["frames"].IsArray()) {
                error = name + ": an animation without frames";
                return false;
            }
            for (const auto& f : anim["frames"].GetArray()) {
                if (!known(f)) {
                    error = name + ": frame " +
                            std::string(f.IsString() ? f.GetString() : "(not a string)") +
                            " is not painted";
                    return false;
                }
            }
        }
        if (!writeText(fs::path(outDir) / "objects" / name, *text, error)) return false;
    }
    return true;
}

bool ContentBuilder::buildParticles(const std::string& outDir, std::string& error) const {
    for (const auto& plist : particleNames_) {
        // Back from the shipped name to the recipe: halo.plist is read from particles/halo.json.
        const std::string stem = fs::path(plist).stem().string();
        const fs::path src = fs::path(sourceDir_) / "particles" / (stem + ".json");
        auto text = readText(src);
        if (!text) {
            error = "cannot read " + src.string();
            return false;
        }
        // The engine's own reader judges the description, so what we ship is what it plays.
        auto config = engine::ParticleConfig::parse(*text, plist);
        if (!config) {
            error = src.string() + " is not a particle description";
            return false;
        }
        // A description may leave its texture empty; a name that is given must be a frame, since a
        // catalog picture does not count here.
        if (!config->texture.empty() && !catalog_.findFrame(config->texture)) {
            error = src.string() + ": texture " + config->texture + " is not a painted frame";
            return false;
        }
        if (!writeText(fs::path(outDir) / "res" / plist, *text, error)) return false;
    }
    return true;
}

// Runs on the thread build() starts, beside the painting. It only reads sourceDir_ and reports
// through the string it was given, so it shares no changing state with the other steps.
bool ContentBuilder::buildSounds(const std::string& outDir, std::string& error) const {
    auto sounds =
        SoundSynthesizer::load((fs::path(sourceDir_) / "sounds" / "sounds.json").string(), error);
    if (!sounds) return false;
    return sounds->build((fs::path(outDir) / "sound").string(), error);
}

}  // namespace content
