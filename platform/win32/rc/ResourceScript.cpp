/*
 * Turns the module's data into the text of a resource script. `ResourceScript` appends dialogs,
 * string tables, icons, the version block and the manifest to one string, in that order. A
 * LANGUAGE statement holds until the next one, so each resource is written with its own in front
 * and none inherits the language of the one before. Texts and file names go through
 * `QuotedScriptText`, which keeps a quote or backslash in the data from breaking the script.
 */
#include "ResourceScript.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string Hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

std::string Language(LANGID language)
{
    // The low ten bits are the primary language, the rest the sublanguage: 0x0409 becomes
    // "LANGUAGE 9, 1".
    return "LANGUAGE " + std::to_string(language & 0x3FFu) + ", " + std::to_string(language >> 10) + "\n";
}

// The predefined classes by their ordinals, as the system's resource compiler stores them; given
// by name, windres would store the name.
const char* ClassName(ControlClass windowClass)
{
    switch (windowClass) {
    case ControlClass::Button:
        return "0x0080";
    case ControlClass::Edit:
        return "0x0081";
    case ControlClass::Static:
        return "0x0082";
    }
    // Reached only by a value outside the cases above, which is then written as a static control.
    return "0x0082";
}

std::string Rectangle(int x, int y, int cx, int cy)
{
    return std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " + std::to_string(cy);
}

void WriteDialog(std::string& out, const DialogResource& resource)
{
    const DialogTemplate& dialog = resource.dialog;
    out += Language(resource.language);
    // Help ids, font weight, italic and character set exist only in the DIALOGEX form, so the
    // later parts of this function ask for `extended` again before writing them.
    out += std::to_string(resource.id) + (dialog.extended ? " DIALOGEX " : " DIALOG ")
        + Rectangle(dialog.x, dialog.y, dialog.cx, dialog.cy);
    if (dialog.extended)
        out += ", " + std::to_string(dialog.helpId);
    out += "\nSTYLE " + Hex(dialog.style) + "\n";
    if (dialog.exStyle != 0)
        out += "EXSTYLE " + Hex(dialog.exStyle) + "\n";
    out += "CAPTION " + QuotedScriptText(dialog.caption) + "\n";
    out += "FONT " + std::to_string(dialog.pointSize) + ", " + QuotedScriptText(dialog.fontName);
    if (dialog.extended)
        out += ", " + std::to_string(dialog.fontWeight) + ", " + (dialog.italic ? "1" : "0") + ", "
            + std::to_string(dialog.charset);
    out += "\nBEGIN\n";
    for (const ControlTemplate& control : dialog.controls) {
        // An ordinal other than 0 wins over the text and is written as a bare number, so that the
        // control refers to a resource instead of showing a caption.
        const std::string text
            = control.text.ordinal != 0 ? std::to_string(control.text.ordinal) : QuotedScriptText(control.text.text);
        out += "    CONTROL " + text + ", " + std::to_string(control.id) + ", " + ClassName(control.windowClass) + ", "
            + Hex(control.style) + ", " + Rectangle(control.x, control.y, control.cx, control.cy);
        // The values are told apart by position. The extended form therefore writes the extended
        // style even when it is 0, because the help id comes after it; in the plain form it is
        // last and can be left out.
        if (dialog.extended)
            out += ", " + Hex(control.exStyle) + ", " + std::to_string(control.helpId);
        else if (control.exStyle != 0)
            out += ", " + Hex(control.exStyle);
        out += "\n";
    }
    out += "END\n\n";
}

void WriteStrings(std::string& out, std::span<const StringResource> strings)
{
    // Strings of one language are gathered into one table, wherever they stand in the input.
    // Tables come out by ascending language number, the entries of each in their given order.
    std::map<LANGID, std::string> tables;
    for (const StringResource& string : strings)
        tables[string.language] += "    " + std::to_string(string.id) + ", " + QuotedScriptText(string.text) + "\n";
    for (const auto& [language, entries] : tables)
        out += Language(language) + "STRINGTABLE\nBEGIN\n" + entries + "END\n\n";
}

void WriteVersion(std::string& out, const VersionInfo& version)
{
    const auto numbers = [](const std::array<std::uint16_t, 4>& parts) {
        return std::to_string(parts[0]) + ", " + std::to_string(parts[1]) + ", " + std::to_string(parts[2]) + ", "
            + std::to_string(parts[3]);
    };
    out += Language(version.translation[0]);
    out += "1 VERSIONINFO\n";
    out += "FILEVERSION " + numbers(version.fileVersion) + "\n";
    out += "PRODUCTVERSION " + numbers(version.productVersion) + "\n";
    out += "FILEFLAGSMASK " + Hex(version.fileFlagsMask) + "\n";
    out += "FILEFLAGS " + Hex(version.fileFlags) + "\n";
    out += "FILEOS " + Hex(version.fileOs) + "\n";
    out += "FILETYPE " + Hex(version.fileType) + "\n";
    out += "FILESUBTYPE " + Hex(version.fileSubtype) + "\n";
    out += "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n";
    out += "        BLOCK " + QuotedScriptText(version.stringTableName) + "\n        BEGIN\n";
    for (const VersionString& entry : version.strings)
        out += "            VALUE " + QuotedScriptText(entry.key) + ", " + QuotedScriptText(entry.value) + "\n";
    out += "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n";
    // A language and a code page. Programs that read the version usually build the name of the
    // string block from this pair, 0x0409 and 0x04B0 giving 040904B0, so `stringTableName` has to
    // agree with it.
    out += "        VALUE \"Translation\", " + Hex(version.translation[0]) + ", " + Hex(version.translation[1]) + "\n";
    out += "    END\nEND\n\n";
}

}  // namespace

std::string QuotedScriptText(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\"\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and would be escaped as control characters; as it is they pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                // The escape has three digits even for small values, so a digit that follows in
                // the text stays apart from it: byte 1 and then "2" give \0012.
                std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::string ResourceScript(const ResourceModule& module, const ResourceFiles& files)
{
    // The code page must be set before the first quoted text, or the compiler would read the UTF-8
    // bytes in another one.
    std::string out = "// Written by quorvel-rc-writer from the program's resource data when it is built.\n"
                      "#pragma code_page(65001)\n\n";
    for (const DialogResource& dialog : module.dialogs)
        WriteDialog(out, dialog);
    WriteStrings(out, module.strings);
    // `iconFile` is called once for each icon, so it must be set whenever the module has icons.
    for (const IconResource& icon : module.icons)
        out += Language(icon.language) + std::to_string(icon.id) + " ICON " + QuotedScriptText(files.iconFile(icon.id))
            + "\n\n";
    if (module.version)
        WriteVersion(out, *module.version);
    // Type 24 is the manifest type, and id 1 is where the system looks for a program's own
    // manifest.
    if (!files.manifestFile.empty())
        out += "LANGUAGE 0, 0\n1 24 " + QuotedScriptText(files.manifestFile) + "\n";
    return out;
}
