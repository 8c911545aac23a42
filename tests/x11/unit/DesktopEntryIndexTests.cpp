// Desktop entries without a display: parsing, the Exec line, ids and the folder rules.

#include "Platform/X11/DesktopEntryIndex.h"
#include "Platform/X11/ProcessLauncher.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform::x11;
namespace fs = std::filesystem;

namespace {

TEST(DesktopEntry, ParsesTheMainGroupOnlyWithStringEscapes) {
    // The input opens with a comment line, has a localized Name[de], and ends with a second group
    // that has its own Name and Exec. Only unlocalized keys of [Desktop Entry] are kept.
    auto e = parseDesktopEntry("# comment\n[Desktop Entry]\nType=Application\nName=Calc\\sulator\n"
                               "Name[de]=Rechner\nExec=calc --x\nIcon=calc\nStartupWMClass=Calc\nPath=/tmp\n"
                               "Hidden=false\n[Desktop Action New]\nName=Other\nExec=other\n");
    EXPECT_TRUE(e.isApplication);
    EXPECT_EQ(e.name, "Calc ulator") << "localized keys are skipped, \\s is a space";
    EXPECT_EQ(e.exec, "calc --x") << "a later group does not override";
    EXPECT_EQ(e.icon, "calc");
    EXPECT_EQ(e.startupWMClass, "Calc");
    EXPECT_EQ(e.workingDirectory, "/tmp");
    EXPECT_FALSE(e.hidden);
    // A Type other than Application clears isApplication, and Hidden is read even without a Type
    // key.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nType=Link\n").isApplication);
    EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nHidden=true\n").hidden);
}

TEST(DesktopEntry, SplitsExecWithoutAShellAndDropsFieldCodes) {
    using V = std::vector<std::string>;
    // Each case pairs an Exec value, already free of the file's string escapes, with the argument
    // vector splitExec should give, or nullopt when no command remains.
    struct Case {
        const char* exec;
        std::optional<V> args;
    } cases[] = {
        {"app", V{"app"}},
        {"app %U", V{"app"}},
        {"app --file=%f --x", V{"app", "--file=", "--x"}},
        {"app %i %c %k", V{"app"}},
        {"app 100%%", V{"app", "100%"}},
        {"\"/opt/my app/bin\" --title \"a \\\"quoted\\\" \\$HOME\"",
         V{"/opt/my app/bin", "--title", "a \"quoted\" $HOME"}},
        {"sh -c \"echo hi; rm -rf ~\"", V{"sh", "-c", "echo hi; rm -rf ~"}},
        {"app ; reboot", V{"app", ";", "reboot"}}, // a separate argument, never a command
        {"app `id` $(id)", V{"app", "`id`", "$(id)"}},
        {"  app   two  ", V{"app", "two"}},
        {"app \"\"", V{"app", ""}},
        {"\"unterminated", std::nullopt},
        {"", std::nullopt},
        {"%U", std::nullopt},
    };
    // Field codes vanish even inside an argument ("--file=%f" leaves "--file="), and %% yields one
    // %. Shell characters such as ;, ` and $( stay plain argument text. A line that is empty,
    // unterminated or holds only field codes gives nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(splitExec(c.exec), c.args) << c.exec;
}

TEST(DesktopEntry, EscapedTabsAndLineBreaksStayInsideTheirArgument) {
    using V = std::vector<std::string>;
    // Each line passes two unescaping steps: parseDesktopEntry resolves \s, \n, \t and \\, then
    // splitExec resolves quoting. For example, eight backslashes in the C++ source are four in the
    // file, two after the first step and one after the second.
    struct Case {
        const char* line; // as written in the file
        V args;
    } cases[] = {
        {"Exec=prog \"a\\nb\" c", V{"prog", "a\nb", "c"}},
        {"Exec=prog \"a\\tb\"", V{"prog", "a\tb"}},
        {"Exec=prog a\\tb", V{"prog", "a\tb"}},
        {"Exec=prog a\\nb --x", V{"prog", "a\nb", "--x"}},
        {"Exec=prog \"a\\\\nb\"", V{"prog", "a\\nb"}},   // an escaped backslash, then a plain n
        {"Exec=prog \"x\\\\\\\\y\"", V{"prog", "x\\y"}}, // four backslashes: one literal backslash
        {"Exec=prog \"a\\sb\"", V{"prog", "a b"}},
        {"Exec=prog a\\sb", V{"prog", "a", "b"}}, // \s is a space, and a space separates
    };
    // Because \s becomes a space before splitting, it separates arguments when unquoted but stays
    // inside a quoted argument.
    for (const auto& c : cases) {
        const auto entry = parseDesktopEntry(std::string("[Desktop Entry]\n") + c.line + "\n");
        EXPECT_EQ(splitExec(entry.exec), c.args) << c.line;
    }
}

TEST(DesktopEntry, ProgramsAreAbsoluteOrFoundInAbsolutePathFolders) {
    char tmpl[] = "/tmp/tilary-path.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path root = tmpl;
    // Writes a shell script stub and gives it exactly the permissions passed in.
    auto program = [&](const fs::path& file, fs::perms perms) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, perms);
    };
    const auto exec = fs::perms::owner_all;
    program(root / "plain" / "tool", fs::perms::owner_read); // not executable: skipped
    program(root / "bin" / "tool", exec);
    fs::create_directories(root / "dir" / "tool"); // a folder by that name: skipped
    // In this search path plain/tool is not executable and dir/tool is a folder. That leaves
    // bin/tool, in the third entry, as the only match for "tool".
    const std::string path =
        (root / "plain").string() + ":" + (root / "dir").string() + ":" + (root / "bin").string();

    struct Case {
        std::string program, searchPath;
        std::optional<std::string> expected;
    } cases[] = {
        {"tool", path, (root / "bin" / "tool").string()},
        {"/usr/bin/env", path, "/usr/bin/env"},
        {"./tool", path, std::nullopt},
        {"bin/tool", path, std::nullopt},
        {"../bin/tool", path, std::nullopt},
        {"missing", path, std::nullopt},
        {"", path, std::nullopt},
        // Empty, "." and relative entries name the working folder: never searched.
        {"tool", ":.:bin:" + (root / "plain").string(), std::nullopt},
    };
    const auto cwd = fs::current_path();
    // The working folder becomes bin, where tool exists, so a search through "." or an empty entry
    // would find it; the expected nullopt shows neither is used. The folder is restored before the
    // default PATH check.
    fs::current_path(root / "bin"); // "tool" here must not be found through "." or ""
    for (const auto& c : cases)
        EXPECT_EQ(resolveProgram(c.program, c.searchPath.c_str()), c.expected)
            << c.program << " in " << c.searchPath;
    fs::current_path(cwd);
    // A null search path falls back to a default in which sh must resolve to an absolute path.
    const auto sh = resolveProgram("sh", nullptr);
    ASSERT_TRUE(sh) << "the default PATH when none is set";
    EXPECT_EQ(sh->front(), '/');
    fs::remove_all(root);
}

// Valid ids are file names, with or without .desktop. Empty strings, dot names and anything
// containing a slash are refused.
TEST(DesktopEntry, IdsNameFilesNotPaths) {
    for (const char* good : {"firefox", "org.gnome.Terminal", "kde-foo", "x.desktop"})
        EXPECT_TRUE(isValidApplicationId(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "../x", "/usr/bin/x"})
        EXPECT_FALSE(isValidApplicationId(bad)) << bad;
}

// Two application folders under a temporary root, with high listed before low in every index built
// here.
class DesktopEntryFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tilary-entries.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        high = root + "/high/applications";
        low = root + "/low/applications";
        fs::create_directories(high);
        fs::create_directories(low);
    }
    void TearDown() override { fs::remove_all(root); }
    // Adds the group header and Type=Application, and creates any missing parent folders first.
    static void write(const std::string& path, const std::string& body) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "[Desktop Entry]\nType=Application\n" << body;
    }
    std::string root, high, low;
};

TEST_F(DesktopEntryFolders, EarlierFoldersWinAndHiddenEntriesHideLaterOnes) {
    write(high + "/editor.desktop", "Name=High Editor\nExec=editor\n");
    write(low + "/editor.desktop", "Name=Low Editor\nExec=editor\n");
    write(high + "/gone.desktop", "Hidden=true\n");
    write(low + "/gone.desktop", "Name=Gone\nExec=gone\n");
    write(low + "/vendor/tool.desktop", "Name=Tool\nExec=tool\n");
    // Here editor exists in both folders and high's wins, while high's Hidden entry for gone hides
    // low's visible one.
    DesktopEntryIndex index({high, low});
    ASSERT_TRUE(index.find("editor"));
    EXPECT_EQ(index.find("editor")->name, "High Editor");
    // find accepts the .desktop suffix and gives the same entry, compared here by pointer.
    EXPECT_EQ(index.find("editor.desktop"), index.find("editor"));
    EXPECT_EQ(index.find("gone"), nullptr);
    ASSERT_TRUE(index.find("vendor-tool")) << "subfolders join the id with a dash";
    EXPECT_EQ(index.find("vendor/tool"), nullptr);
    // atPath maps a file back to its entry only when that file is the one the id resolves to.
    // low's editor.desktop is shadowed by high's, so it gives nullptr.
    EXPECT_EQ(index.atPath(low + "/vendor/tool.desktop"), index.find("vendor-tool"));
    EXPECT_EQ(index.atPath(low + "/editor.desktop"), nullptr) << "hidden behind the earlier folder";
}

TEST_F(DesktopEntryFolders, EntriesLinkedFromOutsideAreNotTrusted) {
    write(root + "/elsewhere/evil.desktop", "Name=Evil\nExec=evil\n");
    // evil.desktop links out of both folders and is dropped. alias.desktop links from high to a
    // file in low and is kept.
    fs::create_symlink(root + "/elsewhere/evil.desktop", high + "/evil.desktop");
    write(low + "/real.desktop", "Name=Real\nExec=real\n");
    fs::create_symlink(low + "/real.desktop", high + "/alias.desktop");
    DesktopEntryIndex index({high, low});
    EXPECT_EQ(index.find("evil"), nullptr);
    EXPECT_NE(index.find("alias"), nullptr) << "a link between application folders is fine";
}

TEST_F(DesktopEntryFolders, LinkedFoldersAreNotFollowedIntoLoops) {
    write(high + "/app.desktop", "Name=App\nExec=app\n");
    write(high + "/vendor/tool.desktop", "Name=Tool\nExec=tool\n");
    // Six links back to the folder itself, and one from a subfolder to its parent: without loop
    // detection the walk multiplies by six at every level.
    for (int i = 0; i < 6; ++i)
        fs::create_directory_symlink(".", high + "/loop" + std::to_string(i));
    // up points from the vendor subfolder back to high, and alias below points by absolute path at
    // high/vendor.
    fs::create_directory_symlink("..", high + "/vendor/up");
    fs::create_directory_symlink(high + "/vendor", high + "/alias"); // not a loop: an alias
    DesktopEntryIndex index({high, low});
    EXPECT_NE(index.find("app"), nullptr);
    EXPECT_NE(index.find("vendor-tool"), nullptr);
    EXPECT_NE(index.find("alias-tool"), nullptr) << "a linked folder that is no loop is still read";
    // Ids reached through a loop link are absent: loop0-app would find high/app.desktop again, and
    // vendor-up-app would reach it from vendor.
    EXPECT_EQ(index.find("loop0-app"), nullptr);
    EXPECT_EQ(index.find("loop3-vendor-tool"), nullptr);
    EXPECT_EQ(index.find("vendor-up-app"), nullptr);
}

TEST_F(DesktopEntryFolders, WindowClassesMatchByStartupClassThenByFileName) {
    write(high + "/org.example.Writer.desktop", "Name=Writer\nExec=w\nStartupWMClass=WriterMain\n");
    write(high + "/paint.desktop", "Name=Paint\nExec=p\n");
    write(high + "/decoy.desktop", "Name=Decoy\nExec=d\nStartupWMClass=paint\n");
    DesktopEntryIndex index({high, low});
    // forWindowClass takes the instance and the class. Here writer is found because its class
    // WriterMain equals the entry's StartupWMClass.
    EXPECT_EQ(index.forWindowClass("writer", "WriterMain")->id, "org.example.Writer");
    // decoy declares StartupWMClass=paint, which matches the instance, so it wins over
    // paint.desktop, whose file name matches only the class.
    EXPECT_EQ(index.forWindowClass("paint", "Paint")->id, "decoy")
        << "StartupWMClass (instance) before file names";
    // With no StartupWMClass match, "PAINT" still finds paint.desktop because file names compare
    // without case.
    EXPECT_EQ(index.forWindowClass("x", "PAINT")->id, "paint") << "file names ignore case";
    EXPECT_EQ(index.forWindowClass("nothing", "Nothing"), nullptr);
}

TEST_F(DesktopEntryFolders, ANewEntryIsPickedUpOnRefresh) {
    DesktopEntryIndex index({high, low});
    EXPECT_EQ(index.find("late"), nullptr);
    // The folder's time is recorded before the write and then set one second later, so
    // refreshIfChanged sees a changed folder.
    auto before = fs::last_write_time(high);
    write(high + "/late.desktop", "Name=Late\nExec=late\n");
    // On a file system with coarse time stamps the folder's time may not have moved yet.
    fs::last_write_time(high, before + std::chrono::seconds(1));
    index.refreshIfChanged();
    EXPECT_NE(index.find("late"), nullptr);
}

} // namespace
