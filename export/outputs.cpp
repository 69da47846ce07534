// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/outputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace korvel {

namespace fs = std::filesystem;

// Decides what format an output name asks for and whether the outputs may be written at all.
// Formats come from the extension, with links and pipes looked up on disk; clashes are found by
// turning each path into a key and comparing keys. The checks only look at names and file status
// and throw OutputRefused, so they belong before the first write.
SoundFormat sound_format_or_refuse(const std::string& path)
{
    if (const std::optional<SoundFormat> f = sound_format_of_name(format_name(path)))
        return *f;
    if (is_unnamed_stream(path))
        return SoundFormat::Wav;
    throw OutputRefused(path + ": a sound file's name must end in " + kSoundExtensions);
}

std::string format_name(const std::string& path)
{
    std::error_code ec;
    // A link with an extension is judged by its own name. If the target cannot be resolved, the
    // path itself is returned.
    if (fs::path(path).has_extension() || !fs::is_symlink(path, ec))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target.string();
}

bool is_unnamed_stream(const std::string& path)
{
    struct stat st {};
    return fs::path(path).extension().empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

std::string file_key(const std::string& path)
{
    struct stat st {};
    // The prefixes "i" and "p" keep the two kinds of key apart, so a path's text cannot match an
    // inode key.
    if (::stat(path.c_str(), &st) == 0)
        return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        p = fs::absolute(path, ec).lexically_normal();
    return "p" + p.string();
}

bool same_file(const std::string& a, const std::string& b) { return file_key(a) == file_key(b); }

void refuse_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    // Both maps point into the caller's vectors, which outlive the call. Empty input names are
    // skipped.
    std::map<std::string, const std::string*> read;
    for (const std::string& in : inputs)
        if (!in.empty())
            read.emplace(file_key(in), &in);
    std::map<std::string, const std::string*> written;
    for (const std::string& out : outputs) {
        const std::string key = file_key(out);
        if (const auto it = read.find(key); it != read.end())
            throw OutputRefused(out + ": is the input " + *it->second + "; choose another output name");
        // emplace leaves an existing entry alone, so `it` is the earlier output with the same key.
        if (const auto [it, fresh] = written.emplace(key, &out); !fresh)
            throw OutputRefused(out + ": written twice (also as " + *it->second + ")");
    }
}

std::array<std::string, 3> stem_paths(const std::string& output)
{
    // Only the last extension is split off: "a/tune.v2.wav" gives "a/tune.v2-A.wav".
    const fs::path p(output);
    const std::string ext = p.extension().string();
    const std::string base = (p.parent_path() / p.stem()).string();
    return {base + "-A" + ext, base + "-B" + ext, base + "-C" + ext};
}

}  // namespace korvel
