// The resources compiled into quorvel-demo.exe, read back through Windows' own resource functions,
// against the data that the Qt backend shows: every dialog with its controls, ids, texts, styles
// and dialog-unit rectangles, every string, the icon group, the version block and the manifest.
#include "DemoResources.h"
#include "ResourceReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program, beside this test in the build tree.
std::wstring DemoProgram()
{
    // Starts from the running test's own path, so the result does not depend on the current
    // directory.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    // The + 1 keeps the separator: "C:\build\tests\t.exe" becomes "C:\build\tests\". Without any
    // separator, npos + 1 wraps to 0 and the path becomes empty.
    path.resize(path.find_last_of(L"\\/") + 1);
    // The macro holds a path relative to the test's directory. Each char is widened by itself,
    // which is right for ASCII only.
    for (const char c : std::string_view(QUORVEL_DEMO_PROGRAM_FROM_TEST))
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// The words have to match those that ResourceReader gives for the predefined classes' ordinals, as
// the two are compared as text.
const char* ClassName(ControlClass windowClass)
{
    switch (windowClass) {
    case ControlClass::Button:
        return "Button";
    case ControlClass::Edit:
        return "Edit";
    case ControlClass::Static:
        return "Static";
    }
    return "";
}

// GoogleTest builds a new fixture for each test, so the program is loaded afresh each time and
// freed when the test ends.
class DemoResourcesInProgram : public ::testing::Test {
protected:
    ResourceReader program{DemoProgram()};
    const ResourceModule& data = DemoResources();
};

TEST_F(DemoResourcesInProgram, ProgramLoadsAsData)
{
    ASSERT_TRUE(program.IsLoaded()) << "cannot load the program's resources";
}

TEST_F(DemoResourcesInProgram, EveryDialogIsTheData)
{
    ASSERT_TRUE(program.IsLoaded());
    // Type 5 is RT_DIALOG. The count shows dialogs that the data lacks; the loop below shows those
    // that the program lacks.
    EXPECT_EQ(program.Names(MAKEINTRESOURCEW(5)).size(), data.dialogs.size()) << "dialogs in the program";
    for (const DialogResource& resource : data.dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(resource.id));
        const DialogTemplate& expected = resource.dialog;
        const std::optional<ReadDialog> dialog = program.Dialog(resource.id, resource.language);
        // The value is dereferenced from here on, so a missing dialog ends the whole test instead
        // of only this round.
        ASSERT_TRUE(dialog.has_value()) << "missing in its language";
        EXPECT_EQ(dialog->extended, expected.extended);
        EXPECT_EQ(dialog->style, expected.style);
        EXPECT_EQ(dialog->exStyle, expected.exStyle);
        // A standard template stores no help id and the reader leaves 0, so the data has to hold 0
        // there as well.
        EXPECT_EQ(dialog->helpId, expected.helpId);
        EXPECT_EQ(dialog->x, expected.x);
        EXPECT_EQ(dialog->y, expected.y);
        EXPECT_EQ(dialog->cx, expected.cx);
        EXPECT_EQ(dialog->cy, expected.cy);
        EXPECT_EQ(dialog->caption, expected.caption);
        EXPECT_EQ(dialog->fontName, expected.fontName);
        // Without DS_SETFONT the reader leaves the size at 0 and the font name empty, and the data
        // has to agree.
        EXPECT_EQ(dialog->pointSize, expected.pointSize);
        // Only an extended template stores these three. For a standard one the reader's zeros say
        // nothing about the data.
        if (expected.extended) {
            EXPECT_EQ(dialog->fontWeight, expected.fontWeight);
            EXPECT_EQ(dialog->italic != 0, expected.italic);
            EXPECT_EQ(dialog->charset, expected.charset);
        }
        // The controls are compared by position, so their order counts, and equal sizes are needed
        // before indexing both lists.
        ASSERT_EQ(dialog->controls.size(), expected.controls.size());
        for (std::size_t index = 0; index < expected.controls.size(); ++index) {
            SCOPED_TRACE("control " + std::to_string(index));
            const ControlTemplate& want = expected.controls[index];
            const ReadControl& got = dialog->controls[index];
            EXPECT_EQ(got.windowClass, ClassName(want.windowClass));
            // A standard template keeps the id in 16 bits.
            EXPECT_EQ(got.id, expected.extended ? want.id : static_cast<std::uint16_t>(want.id));
            EXPECT_EQ(got.text, want.text.text);
            // When the text is an ordinal, the reader leaves the text itself empty, so the data
            // has to keep the two apart in the same way.
            EXPECT_EQ(got.textOrdinal, want.text.ordinal);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.style, want.style);
            EXPECT_EQ(got.exStyle, want.exStyle);
            // Controls of a standard template have no help id field.
            if (expected.extended) {
                EXPECT_EQ(got.helpId, want.helpId);
            }
        }
    }
}

TEST_F(DemoResourcesInProgram, EveryStringIsTheData)
{
    ASSERT_TRUE(program.IsLoaded());
    for (const StringResource& string : data.strings) {
        SCOPED_TRACE("string " + std::to_string(string.id));
        const std::optional<std::string> text = program.String(string.id, string.language);
        // The reader reports a string of length 0 as missing, so an empty text in the data would
        // stop here.
        ASSERT_TRUE(text.has_value()) << "missing in its language";
        EXPECT_EQ(*text, string.text);
    }
}

TEST_F(DemoResourcesInProgram, IconGroupsAreTheData)
{
    ASSERT_TRUE(program.IsLoaded());
    // Type 14 is RT_GROUP_ICON.
    EXPECT_EQ(program.Names(MAKEINTRESOURCEW(14)).size(), data.icons.size()) << "icon groups in the program";
    for (const IconResource& icon : data.icons) {
        SCOPED_TRACE("icon " + std::to_string(icon.id));
        const std::optional<std::vector<ReadIconImage>> group = program.IconGroup(icon.id, icon.language);
        ASSERT_TRUE(group.has_value()) << "missing in its language";
        ASSERT_EQ(group->size(), icon.images.size());
        for (std::size_t index = 0; index < icon.images.size(); ++index) {
            SCOPED_TRACE("image " + std::to_string(index));
            // The data has one size for each image, so width and height are both held against it:
            // the images are square.
            EXPECT_EQ((*group)[index].width, icon.images[index].size);
            EXPECT_EQ((*group)[index].height, icon.images[index].size);
            // Every image is expected to have 16 colours, which is what 4 bits for each pixel
            // give.
            EXPECT_EQ((*group)[index].colours, 16);
            EXPECT_EQ((*group)[index].bitsPerPixel, 4);
            EXPECT_EQ((*group)[index].id, icon.images[index].id);
            // The group only lists its images. The pixels are in a resource of their own, type 3
            // (RT_ICON), under the id from the entry.
            const std::optional<std::string> image
                = program.Bytes(MAKEINTRESOURCEW(3), (*group)[index].id, icon.language);
            ASSERT_TRUE(image.has_value()) << "the image itself is missing";
            // Letting Windows build the icon checks the image's bytes, not just their presence.
            // TRUE asks for an icon rather than a cursor, and 0x00030000 is the format version
            // that the function expects. The cast is there because the parameter is not const.
            HICON made = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image->data())),
                static_cast<DWORD>(image->size()), TRUE, 0x00030000, icon.images[index].size, icon.images[index].size,
                LR_DEFAULTCOLOR);
            EXPECT_NE(made, nullptr) << "Windows cannot make an icon of it";
            if (made)
                DestroyIcon(made);
        }
    }
}

// Reads through the system's version functions, which take the file's path, so the fixture's
// loaded module is not used.
TEST_F(DemoResourcesInProgram, VersionBlockIsTheData)
{
    ASSERT_NE(data.version, nullptr);
    const VersionInfo& expected = *data.version;
    const std::wstring path = DemoProgram();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version block";
    // VerQueryValueW hands out pointers into this block, so it has to stay alive and unchanged
    // until the last comparison.
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(expected.fileVersion[0] << 16 | expected.fileVersion[1]));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(expected.fileVersion[2] << 16 | expected.fileVersion[3]));
    EXPECT_EQ(
        fixed->dwProductVersionMS, static_cast<DWORD>(expected.productVersion[0] << 16 | expected.productVersion[1]));
    EXPECT_EQ(
        fixed->dwProductVersionLS, static_cast<DWORD>(expected.productVersion[2] << 16 | expected.productVersion[3]));
    EXPECT_EQ(fixed->dwFileFlagsMask, expected.fileFlagsMask);
    EXPECT_EQ(fixed->dwFileFlags, expected.fileFlags);
    EXPECT_EQ(fixed->dwFileOS, expected.fileOs);
    EXPECT_EQ(fixed->dwFileType, expected.fileType);
    EXPECT_EQ(fixed->dwFileSubtype, expected.fileSubtype);

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // The length is in bytes here, and a translation is two WORDs, so 4 means exactly one language
    // and code page pair.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], expected.translation[0]);
    EXPECT_EQ(translation[1], expected.translation[1]);

    for (const VersionString& entry : expected.strings) {
        SCOPED_TRACE(std::string(entry.key));
        // Widened char by char, which is right for ASCII names and keys.
        const std::wstring table(expected.stringTableName.begin(), expected.stringTableName.end());
        const std::wstring key(entry.key.begin(), entry.key.end());
        const std::wstring query = L"\\StringFileInfo\\" + table + L"\\" + key;
        // Cleared so that a result from the query before cannot pass for this one.
        value = nullptr;
        length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), &value, &length)) << "the key is missing";
        // For strings the length counts characters and can include the terminator: "1.0" may come
        // with length 4. The zeros at the end are therefore taken off before comparing.
        std::wstring text = length > 0 && value ? std::wstring(static_cast<const wchar_t*>(value), length) : L"";
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        EXPECT_EQ(Utf8Of(text), entry.value);
    }
}

TEST_F(DemoResourcesInProgram, ManifestAsksForStylesDpiCodePageAndLongPaths)
{
    ASSERT_TRUE(program.IsLoaded());
    // An executable's own manifest has the number 1.
    const std::optional<std::string> manifest = program.Bytes(MAKEINTRESOURCEW(24), 1, 0);  // RT_MANIFEST
    ASSERT_TRUE(manifest.has_value()) << "no application manifest";
    struct Case {
        const char* what;
        const char* text;
    };
    // These are plain pieces of text, so spacing, quotes and the order of attributes in the
    // manifest count. The one for PerMonitorV2 has no closing bracket and so also matches a list
    // that goes on after it.
    const Case cases[] = {
        {"common controls 6", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
        {"per-monitor DPI awareness", ">PerMonitorV2"},
        {"per-monitor DPI awareness before Windows 10", ">true/pm<"},
        {"UTF-8 code page", ">UTF-8</activeCodePage>"},
        {"long paths", ">true</longPathAware>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(manifest->find(c.text), std::string::npos);
    }
}

}  // namespace
