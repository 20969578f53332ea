// One writer a terminal's theme file, each in that terminal's documented
// syntax. The 16 colours are in ANSI order already (Theme).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "front/pc/settings_line.h"
#include "front/pc/theme.h"
#include "pc/emu/machine.h"

namespace pigmento::front {

namespace {

constexpr const char* kName = "Pigmento";
constexpr const char* kAnsiNames[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
// Starts with a blank and has no comment mark, so each writer that uses it puts its own format's
// mark in front. It ends the line itself, which css() has to undo.
constexpr const char* kHeader = " colours from Pigmento: the 16 colours, the default pair and the cursor\n";

// foot takes its colours without the leading '#'.
std::string bare_hex(Rgb c) { return hex_colour(c).substr(1); }
std::string quoted(Rgb c) { return "\"" + hex_colour(c) + "\""; }

std::string kitty(const Theme& t) {
  std::string s = std::string("#") + kHeader;
  s += "foreground " + hex_colour(t.foreground) + "\n";
  s += "background " + hex_colour(t.background) + "\n";
  s += "cursor " + hex_colour(t.cursor) + "\n";
  // The character under the cursor takes the background colour, since the cursor itself has the
  // foreground's and would hide it. The other writers with a setting for this do the same.
  s += "cursor_text_color " + hex_colour(t.background) + "\n";
  for (int i = 0; i < 16; ++i) s += "color" + std::to_string(i) + " " + hex_colour(t.colour[i]) + "\n";
  return s;
}

std::string alacritty(const Theme& t) {
  std::string s = std::string("#") + kHeader;
  s += "\n[colors.primary]\nforeground = " + quoted(t.foreground) + "\nbackground = " + quoted(t.background) + "\n";
  s += "\n[colors.cursor]\ncursor = " + quoted(t.cursor) + "\ntext = " + quoted(t.background) + "\n";
  // The first pass writes colours 0-7 and the second 8-15 under the same eight names, so "red" is
  // colour 1 in the normal table and 9 in the bright one.
  for (int half = 0; half < 2; ++half) {
    s += half == 0 ? "\n[colors.normal]\n" : "\n[colors.bright]\n";
    for (int i = 0; i < 8; ++i) s += std::string(kAnsiNames[i]) + " = " + quoted(t.colour[half * 8 + i]) + "\n";
  }
  return s;
}

std::string foot(const Theme& t) {
  std::string s = std::string("#") + kHeader;
  // foot reads two colours here: first the text under the cursor, then the cursor.
  s += "\n[cursor]\ncolor=" + bare_hex(t.background) + " " + bare_hex(t.cursor) + "\n";
  s += "\n[colors]\nforeground=" + bare_hex(t.foreground) + "\nbackground=" + bare_hex(t.background) + "\n";
  for (int i = 0; i < 8; ++i) s += "regular" + std::to_string(i) + "=" + bare_hex(t.colour[i]) + "\n";
  for (int i = 0; i < 8; ++i) s += "bright" + std::to_string(i) + "=" + bare_hex(t.colour[8 + i]) + "\n";
  return s;
}

// Writes the eight colours from `first` on as one TOML array. `first` may be at most 8, or the
// loop would run past the theme's 16 colours.
std::string toml_list(const Theme& t, int first) {
  std::string s = "[";
  for (int i = 0; i < 8; ++i) s += (i ? ", " : "") + quoted(t.colour[first + i]);
  return s + "]\n";
}

std::string wezterm(const Theme& t) {
  std::string s = std::string("#") + kHeader;
  s += "\n[colors]\nforeground = " + quoted(t.foreground) + "\nbackground = " + quoted(t.background) + "\n";
  s += "cursor_bg = " + quoted(t.cursor) + "\ncursor_fg = " + quoted(t.background) + "\ncursor_border = " +
       quoted(t.cursor) + "\n";
  s += "ansi = " + toml_list(t, 0) + "brights = " + toml_list(t, 8);
  // This name is the one the list of formats tells the user to give as color_scheme, so the two
  // must change together.
  s += std::string("\n[metadata]\nname = \"") + kName + "\"\n";
  return s;
}

std::string xresources(const Theme& t) {
  // X resource files mark a comment with '!', where the formats above use '#'.
  std::string s = std::string("!") + kHeader;
  s += "*foreground: " + hex_colour(t.foreground) + "\n*background: " + hex_colour(t.background) + "\n";
  s += "*cursorColor: " + hex_colour(t.cursor) + "\n";
  for (int i = 0; i < 16; ++i) s += "*color" + std::to_string(i) + ": " + hex_colour(t.colour[i]) + "\n";
  return s;
}

std::string windows_terminal(const Theme& t) {
  // This format says purple where kAnsiNames says magenta, so it needs a list of its own. JSON has
  // no comments, which is why kHeader is not written here.
  static constexpr const char* kNames[8] = {"black", "red", "green", "yellow", "blue", "purple", "cyan", "white"};
  std::string s = std::string("{\n  \"name\": \"") + kName + "\",\n";
  for (int i = 0; i < 16; ++i) {
    std::string name = kNames[i & 7];
    // Raises the first letter behind the prefix: colour 9 is "red" from the list and becomes
    // "brightRed".
    if (i >= 8) name = "bright" + std::string(1, char(name[0] - 'a' + 'A')) + name.substr(1);
    s += "  \"" + name + "\": " + quoted(t.colour[i]) + ",\n";
  }
  s += "  \"foreground\": " + quoted(t.foreground) + ",\n  \"background\": " + quoted(t.background) + ",\n";
  // The last entry has no comma after it, as JSON requires; a new entry belongs before it, with a
  // comma of its own.
  s += "  \"cursorColor\": " + quoted(t.cursor) + ",\n  \"selectionBackground\": " + quoted(t.foreground) + "\n}\n";
  return s;
}

// One colour as a property-list key and its dictionary, indented to sit directly inside the
// dictionary that iterm2() opens.
std::string plist_colour(const std::string& key, Rgb c) {
  std::string s = "\t<key>" + key + "</key>\n\t<dict>\n";
  s += "\t\t<key>Alpha Component</key>\n\t\t<real>1</real>\n";
  s += "\t\t<key>Color Space</key>\n\t\t<string>sRGB</string>\n";
  const char* names[3] = {"Red", "Green", "Blue"};
  const uint8_t values[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    char real[32];
    // Each primary becomes a fraction of 1: 170 is written as 0.666667 and 255 as 1.000000, which
    // fits the buffer easily.
    std::snprintf(real, sizeof real, "%.6f", values[i] / 255.0);
    s += std::string("\t\t<key>") + names[i] + " Component</key>\n\t\t<real>" + real + "</real>\n";
  }
  return s + "\t</dict>\n";
}

std::string iterm2(const Theme& t) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (int i = 0; i < 16; ++i) s += plist_colour("Ansi " + std::to_string(i) + " Color", t.colour[i]);
  s += plist_colour("Background Color", t.background);
  // The theme has no colours of its own for bold or selected text, so bold takes the foreground
  // and a selection swaps the default pair.
  s += plist_colour("Bold Color", t.foreground);
  s += plist_colour("Cursor Color", t.cursor);
  s += plist_colour("Cursor Text Color", t.background);
  s += plist_colour("Foreground Color", t.foreground);
  s += plist_colour("Selected Text Color", t.background);
  s += plist_colour("Selection Color", t.foreground);
  return s + "</dict>\n</plist>\n";
}

// Turns the table on its side: the first line holds the red values of all 16 colours, the second
// the green and the third the blue, in decimal with commas between them. The default pair and the
// cursor are not written.
std::string linux_vt(const Theme& t) {
  std::string lines[3];
  for (int i = 0; i < 16; ++i) {
    const uint8_t v[3] = {t.colour[i].r, t.colour[i].g, t.colour[i].b};
    for (int p = 0; p < 3; ++p) lines[p] += (i ? "," : "") + std::to_string(v[p]);
  }
  return lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
}

std::string css(const Theme& t) {
  // Drops the newline at the end of kHeader so that the comment closes on the same line.
  std::string s = std::string("/*") + std::string(kHeader).substr(0, std::string(kHeader).size() - 1) + " */\n:root {\n";
  for (int i = 0; i < 16; ++i) s += "  --pigmento-color" + std::to_string(i) + ": " + hex_colour(t.colour[i]) + ";\n";
  s += "  --pigmento-foreground: " + hex_colour(t.foreground) + ";\n";
  s += "  --pigmento-background: " + hex_colour(t.background) + ";\n";
  s += "  --pigmento-cursor: " + hex_colour(t.cursor) + ";\n}\n";
  return s;
}

// The settings line as the chart's save writes it (front/pc/settings_line.h),
// carriage return and all: a batch file on DOS, `sh FILE` on Linux (the
// program takes a CR at the tail's end, and sh does not take !1 for
// history).
std::string pigmento(const Theme& t) {
  // Only the palette, border and blink are filled in, because settings_parameters reads nothing
  // else of the machine. The registers are copied in the adapter's order, not in ANSI order like
  // the colours.
  emu::MachineConfig machine;
  std::copy(std::begin(t.palette), std::end(t.palette), machine.palette.begin());
  machine.border = t.border;
  machine.blink = t.blink;
  return settings_line(machine, t.attribute) + "\r\n";
}


// A script that makes a new GNOME Terminal profile with these colours; the
// profiles there are kept as they are, the new one added to their list (an
// unset list holds the default profile, which stays in it).
std::string gnome_terminal_script(const Theme& t) {
  std::string palette = "[";
  // The entries are in single quotes because key() puts the whole list between double quotes in
  // the script.
  for (int i = 0; i < 16; ++i) palette += (i ? ", '" : "'") + hex_colour(t.colour[i]) + "'";
  palette += "]";
  // Makes one dconf command. ${profile} is left for the shell to expand when the script runs. The
  // value stands in double quotes there, so it must hold none itself; a text value brings its own
  // single quotes, which dconf needs to read it as a string, while true and false go without.
  const auto key = [](const char* name, const std::string& value) {
    return std::string("dconf write \"${profile}") + name + "\" \"" + value + "\"\n";
  };
  // `set -e` ends the script at the first command that fails, so a profile whose settings could
  // not be written is not added to the list further down.
  std::string s =
      "#!/bin/sh\n"
      "# A new GNOME Terminal profile, Pigmento, in the colours from Pigmento;\n"
      "# the profiles there already are left as they are. Run: sh FILE\n"
      "set -e\n"
      "base=/org/gnome/terminal/legacy/profiles:\n"
      "id=$(cat /proc/sys/kernel/random/uuid)\n"
      "profile=\"$base/:$id/\"\n";
  s += key("visible-name", std::string("'") + kName + "'");
  // With the theme's colours in use, GNOME Terminal would ignore the foreground and background
  // written below.
  s += key("use-theme-colors", "false");
  s += key("palette", palette);
  s += key("foreground-color", "'" + hex_colour(t.foreground) + "'");
  s += key("background-color", "'" + hex_colour(t.background) + "'");
  // The two cursor colours that follow take effect only with this switch on.
  s += key("cursor-colors-set", "true");
  s += key("cursor-background-color", "'" + hex_colour(t.cursor) + "'");
  s += key("cursor-foreground-color", "'" + hex_colour(t.background) + "'");
  // An empty read means the list is unset; gsettings is then asked for the default, and a fixed
  // list serves if that fails too. The || chain keeps `set -e` from ending the script there. An
  // empty list is replaced; otherwise ${list%]} cuts the closing bracket, so "['a']" grows to
  // "['a', 'ID']", with the new profile's id last. Writing the list comes after all the keys, so
  // the profile is complete once it is listed.
  s +=
      "list=$(dconf read \"$base/list\")\n"
      "[ -n \"$list\" ] || list=$(gsettings get org.gnome.Terminal.ProfilesList list 2>/dev/null) ||\n"
      "  list=\"['b1dcc9dd-5262-4d8d-a863-c897e6d979b9']\"\n"
      "case \"$list\" in\n"
      "  '@as []' | '[]') list=\"['$id']\" ;;\n"
      "  *) list=\"${list%]}, '$id']\" ;;\n"
      "esac\n"
      "dconf write \"$base/list\" \"$list\"\n"
      "echo \"GNOME Terminal has a new profile, Pigmento: choose it in its menu or preferences\"\n";
  return s;
}

}  // namespace

// The table is static, so the span and pointers into it stay valid after the return. Its order is
// the order in which the names and the list of formats are shown. A new format needs a row here,
// with a name that no other row has, as find_theme_format returns the first match.
std::span<const ThemeFormat> theme_formats() {
  static constexpr ThemeFormat kFormats[] = {
      {"kitty", "~/.config/kitty/pigmento.conf (include pigmento.conf in kitty.conf)", "pigmento.conf", kitty},
      {"alacritty", "~/.config/alacritty/pigmento.toml (import it in alacritty.toml)", "pigmento.toml", alacritty},
      {"foot", "~/.config/foot/pigmento.ini (include= it in foot.ini)", "pigmento.ini", foot},
      {"wezterm", "~/.config/wezterm/colors/Pigmento.toml (color_scheme = 'Pigmento')", "Pigmento.toml", wezterm},
      {"xresources", "~/.Xresources (xrdb -merge ~/.Xresources)", "pigmento.Xresources", xresources},
      {"windows-terminal", "settings.json, into \"schemes\"", "pigmento.json", windows_terminal},
      {"iterm2", "Pigmento.itermcolors (Settings > Profiles > Colors > Import)", "Pigmento.itermcolors", iterm2},
      {"gnome-terminal", "a script: sh FILE makes the profile Pigmento", "pigmento-gnome-terminal.sh",
       gnome_terminal_script},
      {"linux-vt", "/etc/vtrgb, or any file for setvtrgb FILE", "pigmento.vtrgb", linux_vt},
      {"css", "a style sheet: var(--pigmento-color4) ...", "pigmento.css", css},
      {"pigmento", "a settings line: sh FILE, or a batch file on DOS", "pigmento-settings.sh", pigmento},
  };
  return kFormats;
}

}  // namespace pigmento::front
