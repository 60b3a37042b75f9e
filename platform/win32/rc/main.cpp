// quorvel-rc-writer: a build tool that writes the program's resources, given as data, as a
// resource script and icon files for the resource compiler. Built for the build machine.
#include "DemoResources.h"
#include "IconFile.h"
#include "ResourceScript.h"
#include "XpmImage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps line ends and icon bytes as given. The flush comes before the test so that a
// failure of buffered output is seen too; a file that did not open also ends in false.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char* argv[])
{
    // Wrong usage exits with 2, a failure while working with 1.
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT.rc ICON_FOLDER IMAGE_PREFIX IMAGE_FOLDER [MANIFEST]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string iconFolder = argv[2];
    const std::string_view imagePrefix = argv[3];
    const std::string imageFolder = argv[4];
    const ResourceModule& module = DemoResources();

    for (const IconResource& icon : module.icons) {
        std::vector<XpmImage> images;
        for (const IconImage& image : icon.images) {
            if (!image.path.starts_with(imagePrefix)) {
                std::fprintf(stderr, "%s: icon image %.*s is not under %s\n", argv[0],
                    static_cast<int>(image.path.size()), image.path.data(), argv[3]);
                return 1;
            }
            // The folder takes the place of the prefix: with prefix "res/" and folder "art",
            // "res/a.xpm" is read from "art/a.xpm".
            const std::string path = imageFolder + "/" + std::string(image.path.substr(imagePrefix.size()));
            std::ifstream file(path, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            XpmImage parsed = ParseXpm(text.str(), error);
            // `error` is new for each image and stays empty when parsing succeeds, so the fallback
            // text below covers an image that parsed but whose width differs from the data.
            if (!file || !error.empty() || parsed.width != image.size) {
                std::fprintf(stderr, "%s: cannot use %s: %s\n", argv[0], path.c_str(),
                    error.empty() ? "missing, or not of the size the data gives" : error.c_str());
                return 1;
            }
            images.push_back(std::move(parsed));
        }
        // The folder must already exist, as opening a file for writing does not create it.
        const std::string iconPath = iconFolder + "/icon-" + std::to_string(icon.id) + ".ico";
        if (!WriteFile(iconPath, IconFileBytes(images))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], iconPath.c_str());
            return 1;
        }
    }
    ResourceFiles files;
    // The name must be built exactly as `iconPath` above, or the script would point to files that
    // were not written. The captured folder outlives `files`, both being locals of main.
    files.iconFile = [&iconFolder](int id) { return iconFolder + "/icon-" + std::to_string(id) + ".ico"; };
    files.manifestFile = argc == 6 ? argv[5] : "";
    // The script comes last, so by then the icon files it names are there; an earlier failure
    // leaves it unwritten.
    if (!WriteFile(output, ResourceScript(module, files))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
        return 1;
    }
    return 0;
}
